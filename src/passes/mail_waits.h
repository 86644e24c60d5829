#pragma once
// The waits of the mail exchange beyond the window's own: a prompt counts
// only when it ends what the service sent (nothing more arrives within a
// short linger), so a letter whose text holds a prompt's words cannot
// steer the exchange; and a poll whose time-out counts from the last
// character received, so a long retrieval never times out while text flows.

#include <functional>
#include <string_view>

namespace kv {

class SessionWindow;

inline constexpr std::string_view kMailPrompt = "\nMail!";
inline constexpr std::string_view kActionPrompt = "\n  Action!";
// How long the line must stay quiet after a prompt (about half a second).
inline constexpr uint32_t kPromptLingerTicks = 9;

// The wait buffer ends with the prompt (or the prompt and the prompt
// character), and the line stays quiet for the linger.
bool PromptEndsText(SessionWindow& w, std::string_view prompt);

// Polls until done() holds (tested after each character received). Esc
// goes to the abort hook; the wait time-out runs from the last character.
void PollWhileFlowing(SessionWindow& w, const std::function<bool()>& done);

// Polls until one of the prompts ends what the service sent; its index in
// the list.
size_t WaitForFinalPrompt(SessionWindow& w, std::initializer_list<std::string_view> prompts);

}  // namespace kv
