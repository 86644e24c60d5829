// The link's hooks in the program: Esc from the keyboard, the status clock
// redrawn while it waits, and the session's count of characters online.

#include "bplus/link.h"
#include "platform/screen/keyboard.h"
#include "session/char_count.h"
#include "shared/ui/statusclock.h"

namespace kv::bplus {

LinkHooks LinkHooks::Program() {
  LinkHooks h;
  h.keyPressed = [] { return TheKeyboard().KeyPressed(); };
  h.readKey = [] { return TheKeyboard().ReadKey(); };
  h.refreshClock = [] { kv::RefreshClock(); };
  h.countOnline = [] {
    if (CharCountOn) ++CharsReceived;
  };
  return h;
}

}  // namespace kv::bplus
