// Draws a few framed windows and shows the keys it reads: run it in a
// terminal, or headless with KV_SCREEN=headless, KV_KEYS and KV_SCREEN_DUMP.
#include <cstdio>

#include <cstdlib>

#include "kit_demo_scene.h"
#include "platform/dos/handoff.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/open_screen.h"

int main() {
  auto screen = kv::OpenScreen(25);
  if (!screen) {
    std::fprintf(stderr, "kit_demo: %s\n", kv::OpenScreenError().c_str());
    return 1;
  }
  {
    kv::KitDemo demo;
    // Alt-D runs a child program with the terminal handed over to it.
    constexpr uint16_t kCmdChild = 230;
    demo.Processor().Bind(kv::kKeyAltD, kCmdChild);
    demo.SetOtherCommand([](uint16_t command) {
      if (command != kCmdChild) return;
      kv::ReleaseTerminal();
      int rc = std::system("sh -c 'echo A child program has the terminal. Press Enter.; read line'");
      (void)rc;
      kv::RetakeTerminal();
    });
    demo.Draw();
    demo.Run();
  }
  return 0;
}
