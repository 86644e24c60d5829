// The link's hooks in the program: Esc from the keyboard, the status clock
// redrawn while it waits, and the session's count of characters online.

#include "bplus/link.h"
#include "platform/screen/keyboard.h"
#include "session/session_context.h"
#include "shared/ui/statusclock.h"

namespace kv::bplus {

LinkHooks LinkHooks::Program() {
  LinkHooks h;
  h.keyPressed = [] { return TheKeyboard().KeyPressed(); };
  h.readKey = [] { return TheKeyboard().ReadKey(); };
  h.refreshClock = [] { kv::RefreshClock(); };
  h.countOnline = [] {
    SessionContext& session = TheSession();
    if (session.charCountOn) ++session.charsReceived;
  };
  return h;
}

}  // namespace kv::bplus
