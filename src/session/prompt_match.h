#pragma once
// Prompts registered for a wait, and the rule that decides when one has
// arrived.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct PromptNode {
  std::string text;   // at most 79 characters
  uint16_t index = 0;
};

inline constexpr size_t kPromptTextLimit = 79;

// A prompt has arrived when the newest character of the buffer is the
// prompt's last character and the prompt stands anywhere in the buffer. An
// empty prompt never matches.
// Inline: a wait asks after every character, and the last character
// rules out nearly every one.
inline bool PromptMatches(std::string_view buffer, std::string_view prompt) {
  if (prompt.empty() || buffer.empty() || buffer.back() != prompt.back()) return false;
  return buffer.find(prompt) != std::string_view::npos;
}

// The first prompt in registration order that matches, or nullptr.
const PromptNode* FirstMatch(std::string_view buffer, const std::vector<PromptNode>& prompts);

}  // namespace kv
