/*
 * Hands out the script link held in the shared pass state.
 */
#include "passes/script_link.h"

#include "passes/pass_state.h"

namespace kv {

ScriptLink& TheScriptLink() { return ThePassState().script; }

}  // namespace kv
