#pragma once
// The online processor's DOS shell and external programs: the program runs
// on a cleared screen with the session stepped aside, and everything comes
// back afterwards (screen, current directory, the elapsed-time timers, which
// leave the time away out).

#include <string_view>

#include "shared/ui/away.h"

namespace kv {

class SessionWindow;

inline constexpr std::string_view kNoShellText = "Unable to locate Shell";
inline constexpr std::string_view kShellWindowError = " attempting DOS shell";
inline constexpr std::string_view kShellBanner = ">>> DOS Shell - \"EXIT\" to return to Kivra. <<<";

// Runs command (empty: the bare command shell) through the run-program hook,
// through the command shell when throughShell is set. With waitForKey the
// program's last output stays in sight until a key is pressed. A program
// that could not be started is reported on the error line as "Error <n> on
// <command>" once the session's screen is back.
void RunExternal(std::string_view command, bool throughShell, bool waitForKey);

// An external program run from the session (the Externals item of the manual
// terminal, the script's DOS command).
void RunExternalProgram(SessionWindow& window, std::string_view command, bool throughShell,
                        bool waitForKey);

}  // namespace kv
