#pragma once
// The screen services under test: a headless screen with keys and the test
// clock, the built-in colour sets, a recording speaker with sound on, and a
// pinned free-memory figure.

#include "shared/config/colour_sets.h"
#include "shared/config/config.h"
#include "shared/ui/freemem.h"
#include "shared/ui/messages.h"
#include "shared/ui/sound.h"
#include "shared/ui/ui_state.h"
#include "testutil/screen_rig.h"

namespace kv::testutil {

class UiRig : public ScreenRig {
 public:
  explicit UiRig(UiProgram program = UiProgram::kFrontEnd, int rows = 25) : ScreenRig(rows) {
    ResetLiveColourSets();
    SetMonochrome(false);
    SetUiProgram(program);
    ResetMessageBoxes();
    SetSpeaker(&speaker);
    SetSoundSwitch([this] { return soundOn; });
    SetFreeMemoryProbe([this] { return freeMemory; });
  }
  ~UiRig() {
    ResetMessageBoxes();
    SetFreeMemoryProbe(nullptr);
    SetSoundSwitch(nullptr);
    SetSpeaker(nullptr);
    SetUiProgram(UiProgram::kFrontEnd);
  }

  RecordingSpeaker speaker;
  bool soundOn = true;
  uint64_t freeMemory = 400000;
};

}  // namespace kv::testutil
