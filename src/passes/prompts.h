#pragma once
// The steps' waits with named prompt indexes: each wait numbers its prompts
// with an enum class of its own, so a step's many waits cannot mix them up.
//
//   enum class JoinAnswer : uint8_t { Error = 1, Name = 2 };
//   AddPrompt(w, "% ", JoinAnswer::Error);
//   AddPrompt(w, "ame", JoinAnswer::Name);
//   if (WaitPrompt<JoinAnswer>(w) == JoinAnswer::Name) ...
//
// And the polling loops of the steps that read what arrives as it comes
// (up to a line end, a listing up to its prompt): they honour Esc and the
// wait time-out as every wait does.

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "session/session_window.h"

namespace kv {

template <typename Prompt>
  requires std::is_enum_v<Prompt>
void AddPrompt(SessionWindow& w, std::string_view text, Prompt prompt) {
  w.AddPrompt(text, static_cast<uint8_t>(prompt));
}

template <typename Prompt>
  requires std::is_enum_v<Prompt>
Prompt WaitPrompt(SessionWindow& w) {
  uint16_t index = 0;
  w.WaitForPrompt(index);
  return static_cast<Prompt>(index);
}

// Polls the session until done() holds (tested first, then after each
// poll). Esc goes to the abort hook and the wait time-out to the time-out
// hook, as in the window's own waits; the receive buffers are not emptied.
void PollUntil(SessionWindow& w, const std::function<bool()>& done);

// The buffer's last character is c.
inline bool EndsWith(const std::string& buffer, char c) { return !buffer.empty() && buffer.back() == c; }

}  // namespace kv
