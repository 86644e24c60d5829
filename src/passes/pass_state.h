#pragma once
// What the passes keep for the run, in the session context (so a new
// session, a test rig's among them, starts from a clean state): the current
// forum visit and whether the next GO is the run's first.

#include "passes/step.h"
#include "session/session_context.h"

namespace kv {

struct PassState : LayerState {
  ForumVisit visit;
  bool firstGo = true;
};

PassState& ThePassState();

}  // namespace kv
