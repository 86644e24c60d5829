#pragma once
// What the passes know of the script that runs: the scripts' in-forum flag
// (the commands that work inside a forum do nothing while it is clear) and
// the two things the error hook needs of the running script. The
// interpreter, a layer above, fills these in; a pass driver or step reaches
// them here without knowing the interpreter.

#include <functional>

namespace kv {

class SessionWindow;

struct ScriptLink {
  // Set by the script's EN from its entry result and by the 2nd pass's
  // forum entry, cleared by GO; a run does not reset it.
  bool inForum = false;
  // GOSUB of the script that installed the error hook to its error label:
  // the line being run gets the return mark and the label becomes the
  // next line. False when it failed (no such label, 255 calls open) or no
  // script runs.
  std::function<bool(SessionWindow&)> errorGosub;
  // The time-out hook that was in force before that script's run (the
  // session's own question, normally): where time-outs go once the error
  // hook gives up. None when no script runs.
  std::function<bool(SessionWindow&)> outerTimeoutHook;
};

// The link of the session context's run.
ScriptLink& TheScriptLink();

// The error label's GOSUB of the running script (false when none runs).
bool ScriptErrorGosub(SessionWindow& w);
// The time-out as the session's own hook takes it; true: abort. With no
// hook outside the script, the time-out aborts.
bool OuterTimeout(SessionWindow& w);

}  // namespace kv
