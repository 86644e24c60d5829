#pragma once
// What the passes keep for the run, in the session context (so a new
// session, a test rig's among them, starts from a clean state): the current
// forum visit, whether the next GO is the run's first, the table of steps
// the drivers and scripts call, and what the script's error hook counts.

#include "passes/pass_steps.h"
#include "passes/script_hooks.h"
#include "passes/step.h"
#include "session/session_context.h"

namespace kv {

struct PassState : LayerState {
  ForumVisit visit;
  bool firstGo = true;
  PassSteps steps;
  ErrorHookCount errorHookCount;
};

PassState& ThePassState();

}  // namespace kv
