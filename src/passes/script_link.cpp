#include "passes/script_link.h"

#include "passes/pass_state.h"

namespace kv {

ScriptLink& TheScriptLink() { return ThePassState().script; }

bool ScriptErrorGosub(SessionWindow& w) {
  ScriptLink& link = TheScriptLink();
  return link.errorGosub && link.errorGosub(w);
}

bool OuterTimeout(SessionWindow& w) {
  ScriptLink& link = TheScriptLink();
  return !link.outerTimeoutHook || link.outerTimeoutHook(w);
}

}  // namespace kv
