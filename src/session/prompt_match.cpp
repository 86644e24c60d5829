/*
 * Finds the arrived prompt; the result points into the caller's vector, so changing that can
 * invalidate it.
 */
#include "session/prompt_match.h"

namespace kv {

const PromptNode* FirstMatch(std::string_view buffer, const std::vector<PromptNode>& prompts) {
  for (const PromptNode& p : prompts)
    if (PromptMatches(buffer, p.text)) return &p;
  return nullptr;
}

}  // namespace kv
