#pragma once
// The script interpreter: RunScript, the session's runScript part, through
// which the log-on script, custom pass files, the passes' scripts and the
// scripts started from the manual terminal all run.
//
// A run is re-entrant: a script started while another runs (from the
// manual terminal inside a script) gets a script, variables and error label
// of its own, and the outer run's state (its lines, the time-out hook, the
// stop mark, the session flags) comes back when it ends, however it ends.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "scripts/language.h"

namespace kv {

class SessionWindow;

// Runs the script file; true when it ended at its end at depth 0 or by
// END; false when it could not be loaded, FAIL ran, a jump or return
// failed, or the run was stopped.
bool RunScript(SessionWindow& w, std::string_view fileName);

// What a traced run reports (kvscript --trace): each line before its
// command runs, where the flow went after it, and the variables at the end.
struct ScriptTraceLine {
  size_t line = 0;        // the line's place among the script's lines, from 1
  std::string text;       // the command line (for the command of an IF, that command)
  ScriptCommand code = ScriptCommand::Unknown;
  std::string argument;   // as the command takes it: expanded, or raw
  bool skipped = false;   // an in-forum command outside a forum
  int depth = 0;
};
struct ScriptTracer {
  std::function<void(const ScriptTraceLine&)> line;
  std::function<void(const std::string&)> flow;
  std::function<void(bool result, const ScriptVariables&)> end;
};
// Installs a tracer for the runs of the session context's run (not owned;
// nullptr: none).
void SetScriptTracer(ScriptTracer* tracer);

// The argument as the command of this code takes it: mode 0 for the
// commands that send, wait for or write text, mode 1 for service names and
// lists, otherwise raw (EN upper-cased).
std::string ScriptArgument(ScriptCommand code, std::string_view raw, const ScriptVariables& vars);
// The commands that do nothing outside a forum.
bool InForumCommand(ScriptCommand code);

// The message for a word that is no command, and for the codes that have
// no action.
std::string UnknownCommandText(std::string_view line);

}  // namespace kv
