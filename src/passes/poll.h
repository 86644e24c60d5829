#pragma once
// The polling loops of the steps that read what arrives as it comes (up to
// a line end, a listing up to its prompt): they honour Esc and the wait
// time-out as every wait does. (The waits themselves number their prompts
// with an enum class each: SessionWindow::AddPrompt and WaitForPrompt.)

#include <functional>
#include <string>

#include "session/session_window.h"

namespace kv {

// Polls the session until done() holds (tested first, then after each
// poll). Esc goes to the abort hook and the wait time-out to the time-out
// hook, as in the window's own waits; the receive buffers are not emptied.
void PollUntil(SessionWindow& w, const std::function<bool()>& done);

// The buffer's last character is c.
inline bool EndsWith(const std::string& buffer, char c) { return !buffer.empty() && buffer.back() == c; }

}  // namespace kv
