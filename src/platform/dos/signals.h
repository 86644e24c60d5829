#pragma once
// The signals that end a program from outside: SIGHUP (the terminal or the
// line went away), SIGINT and SIGQUIT (Ctrl-C, Ctrl-\) and SIGTERM (a
// shutdown, kill). They stand where Ctrl-Break stood on DOS.
//
// By default such a signal ends the program at once, as it would have, after
// the restorers have put back what the program changed outside itself (a
// serial line's settings and lock file, the terminal's modes). A restorer is
// a plain function that only does what is safe in a signal handler.
//
// A program that can end cleanly holds the signals instead (HoldEndSignals):
// the first one is only noted. Its loops look at EndSignal() and end the run
// as they would when the user gives up; the blocking wait of the program
// (platform/dos/wake.h) wakes for it. After the clean end EndBySignal
// hands the signal on, so the exit status tells what ended the program. A
// second signal while it ends ends it at once, except a repeated SIGHUP: a
// hang-up comes from the kernel and then again from the shell.
//
// A signal that was ignored when the handlers were put in (nohup) stays
// ignored.

#include <atomic>

namespace kv {

using SignalRestorer = void (*)();
// At most a handful; adding one twice keeps one.
void AddSignalRestorer(SignalRestorer restorer);
void RemoveSignalRestorer(SignalRestorer restorer);

// From now on the first ending signal is noted instead of ending the program.
void HoldEndSignals();
namespace detail {
// Set by the handler (lock-free, as everything it touches).
inline std::atomic<int> gNotedEndSignal{0};
}  // namespace detail
// The ending signal noted, 0 when none. Inline: the event step asks at
// every received character.
inline int EndSignal() { return detail::gNotedEndSignal.load(std::memory_order_relaxed); }
// Readable once an ending signal is noted, until the blocking wait has
// woken for it; -1 while signals are not held.
int EndSignalFd();
// Ends the program as `sig` does by default (the restorers run first).
[[noreturn]] void EndBySignal(int sig);

// For tests of code that acts on a noted signal: notes one as the handler
// does (0 forgets it).
void NoteEndSignalForTest(int sig);

}  // namespace kv
