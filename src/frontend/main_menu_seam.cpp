// The main menu is not built yet: this stands where it will run, says so in
// one line, and lets the user see the start-up screen until a key is pressed.
#include <cstdio>

#include "frontend/main_menu.h"
#include "shared/ui/messages.h"

namespace kv {

void RunFrontEnd() {
  std::fputs("kivra: the main menu is not built yet; nothing was done\n", stderr);
  ShowMessage("The main menu is not built yet");
}

}  // namespace kv
