#include "platform/kit/keywait.h"

#include <vector>

#include "platform/dos/clock.h"
#include "platform/kit/command_processor.h"
#include "platform/screen/keyboard.h"

namespace kv {

namespace {

// After a press: drops the drags and the release that follow it at once,
// keeping every other waiting key in its order.
void ConsumeRelease(Keyboard& kb) {
  if (!kb.KeyPressed()) return;
  std::vector<KeyEvent> waiting;
  for (size_t n = kb.Queued(); n > 0; --n) waiting.push_back(kb.ReadEvent());
  bool inClick = true;
  for (const KeyEvent& k : waiting) {
    if (inClick && k.code == kKeyMouseDrag) continue;
    if (inClick && (k.code == kKeyMouseRelease || k.code == kKeyMouseRightRelease)) {
      inClick = false;
      continue;
    }
    inClick = false;
    kb.StuffKey(k);
  }
}

}  // namespace

uint16_t WaitForKeyOrClick() {
  Keyboard& kb = TheKeyboard();
  for (;;) {
    while (!DefaultKeyTest()) {
      if (kb.Exhausted()) return 0;
      TheClock().Idle();
    }
    KeyEvent ev = kb.ReadEvent();
    if (ev.code == kKeyMouseDrag) continue;
    if (ev.code == kKeyMousePress) ConsumeRelease(kb);
    return ev.code;
  }
}

}  // namespace kv
