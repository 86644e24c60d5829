#pragma once
// The steps' waits beyond the window's own: a wait's prompts registered
// from a table (each wait numbers its prompts with an enum class of its
// own), and the polling loops of the steps that read what arrives as it
// comes (up to a line end, a listing up to its prompt), which honour Esc
// and the wait time-out as every wait does.

#include <functional>
#include <span>
#include <string_view>

#include "session/session_window.h"

namespace kv {

template <typename Prompt>
struct PromptRow {
  std::string_view text;
  Prompt prompt;
};

// Registers the rows' prompts, in their order, for the next wait.
template <typename Prompt>
void AddPrompts(SessionWindow& w, std::span<const PromptRow<Prompt>> rows) {
  for (const PromptRow<Prompt>& row : rows) w.AddPrompt(row.text, row.prompt);
}

// Polls the session until done() holds (tested first, then after each
// poll). Esc goes to the abort hook and the wait time-out to the time-out
// hook, as in the window's own waits; the receive buffers are not emptied.
void PollUntil(SessionWindow& w, const std::function<bool()>& done);

// The buffer's last character is c.
inline bool EndsWith(std::string_view buffer, char c) { return !buffer.empty() && buffer.back() == c; }

}  // namespace kv
