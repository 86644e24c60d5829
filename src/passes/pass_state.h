#pragma once
// What the passes keep for the run, in the session context (so a new
// session, a test rig's among them, starts from a clean state): the current
// forum visit, whether the next GO is the run's first, whether scripts are
// in a forum, the table of steps the drivers and scripts call, and what the
// script's error hook counts.

#include "passes/pass_steps.h"
#include "passes/script_hooks.h"
#include "passes/step.h"
#include "session/session_context.h"

namespace kv {

struct PassState : LayerState {
  ForumVisit visit;
  bool firstGo = true;
  // The scripts' in-forum mark: the forum commands of a script work only
  // while it is set. A script's EN and both forum passes set it from their
  // entry's result; a script's GO clears it. A script run does not reset it.
  bool scriptInForum = false;
  PassSteps steps;
  ErrorHookCount errorHookCount;
};

PassState& ThePassState();

}  // namespace kv
