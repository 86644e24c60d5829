#include "session/prompt_match.h"

namespace kv {

bool PromptMatches(std::string_view buffer, std::string_view prompt) {
  if (prompt.empty() || buffer.empty()) return false;
  if (buffer.back() != prompt.back()) return false;
  return buffer.find(prompt) != std::string_view::npos;
}

const PromptNode* FirstMatch(std::string_view buffer, const std::vector<PromptNode>& prompts) {
  for (const PromptNode& p : prompts)
    if (PromptMatches(buffer, p.text)) return &p;
  return nullptr;
}

}  // namespace kv
