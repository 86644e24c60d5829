// The main menu is not built yet: this stands where it will run, says so in
// one line, and lets the user see the start-up screen until a key is pressed.
#include <cstdio>

#include "frontend/main_menu.h"
#include "platform/dos/handoff.h"
#include "shared/ui/messages.h"

namespace kv {

void RunFrontEnd() {
  // On the terminal's own screen, where it stays in sight after the end,
  // not over ours.
  ReleaseTerminal();
  std::fputs("kivra: the main menu is not built yet; nothing was done\n", stderr);
  RetakeTerminal();
  ShowMessage("The main menu is not built yet");
}

}  // namespace kv
