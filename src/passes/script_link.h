#pragma once
// What the passes know of the scripts: the in-forum flag, which the
// commands that work inside a forum need set. The script's EN sets it from
// its entry result and GO clears it (the interpreter, a layer above); the
// pass drivers set it from their own forum entries. A run does not reset it.

namespace kv {

struct ScriptLink {
  bool inForum = false;
};

// The link of the session context's run.
ScriptLink& TheScriptLink();

}  // namespace kv
