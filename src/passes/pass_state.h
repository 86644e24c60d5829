#pragma once
// What the passes keep for the run, in the session context (so a new
// session, a test rig's among them, starts from a clean state): the current
// forum visit, whether the next GO is the run's first, the table of steps
// the drivers and scripts call, what the script's error hook counts, and
// the scripts' in-forum flag.

#include "passes/pass_steps.h"
#include "passes/script_hooks.h"
#include "passes/script_link.h"
#include "passes/step.h"
#include "session/session_context.h"

namespace kv {

struct PassState : LayerState {
  ForumVisit visit;
  bool firstGo = true;
  PassSteps steps;
  ErrorHookCount errorHookCount;
  ScriptLink script;
};

PassState& ThePassState();

}  // namespace kv
