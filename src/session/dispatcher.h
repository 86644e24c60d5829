#pragma once
// The spine of the online program: the online main procedure, which opens
// the current host's port, builds the session window, runs one pass through
// the session dispatcher and tears everything down again; and the two hooks
// through which the session engine asks the user what to do after Esc, a
// lost carrier or an expired wait.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "session/command_line.h"

namespace kv {

class SessionWindow;

// The online main procedure; returns when the run is over and torn down.
void RunOnline(PassMode mode, const std::string& argument);
// Custom pass file check, the hooks, the dispatcher; the current forum is
// found again by its id afterwards.
void RunPass(PassMode mode, const std::string& argument, SessionWindow& w);
// The dispatcher: connect and log on unless online, the session-start line,
// mail first, the pass, the manual terminal when asked for, log-off and the
// session-end line. An agreed abort comes back here and only hangs up.
void RunSession(PassMode mode, const std::string& argument, SessionWindow& w);

// The abort question after Esc, and the carrier message; true: abort.
bool AbortHook(SessionWindow& w);
// The question after an expired wait; true: abort.
bool WaitTimeoutHook(SessionWindow& w);

// The 30-second wait of the online questions: the upper-cased key that
// accept took, or nothing when the time ran out (kEndedBySignal when a
// signal asked the program to end meanwhile). With attention set the
// success cue sounds every 2 seconds while it waits.
inline constexpr char kEndedBySignal = '\0';
std::optional<char> AwaitAnswer(bool attention, const std::function<bool(char)>& accept);

// Mail to exchange on either side: the log-on saw the mail notice, or
// CISMAIL.REP (the outbox) lies in the current directory.
bool HasOutboxMail(SessionWindow& w);

// The status-row texts.
std::string ConnectingLine(int screenCols);
std::string AutomaticLine(int screenCols);

}  // namespace kv
