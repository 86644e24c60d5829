#pragma once
// One run of a script, as the interpreter's files share it.

#include <functional>
#include <string>
#include <string_view>

#include "scripts/language.h"
#include "scripts/script.h"
#include "session/session_window.h"

namespace kv {

struct ScriptTracer;

struct ScriptRun {
  Script script;
  ScriptVariables vars;
  // The time-out hook in force when the run began; it comes back at the end.
  SessionWindow::TimeoutHook outerHook;
  ScriptTracer* tracer = nullptr;
};

// How a command leaves the run.
enum class CommandResult { Next, EndTrue, EndFalse };

// Runs one command line of the run (the current line, or an IF's command).
CommandResult RunScriptCommand(SessionWindow& w, ScriptRun& run, const std::string& line);
// Notes where the flow went, for a traced run.
void TraceFlow(ScriptRun& run, std::string_view text);
// Where a jump took the script, as its trace says it: "to line N, depth D".
std::string Where(const Script& s);
// The error label's GOSUB of this run: false when it failed.
bool ErrorGosub(ScriptRun& run);
// The time-out hook that ONE installs: the scripts' error hook, working on
// this run.
bool RunErrorHook(SessionWindow& w, ScriptRun& run);
// Shows the message for an unknown word: the box closes at a key or after
// 30 seconds, and the activity log keeps the line.
void ShowUnknownCommand(ScriptRun& run, std::string_view line);

}  // namespace kv
