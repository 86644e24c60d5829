// Draws a few framed windows and shows the keys it reads: run it in a
// terminal, or headless with KV_SCREEN=headless, KV_KEYS and KV_SCREEN_DUMP.
#include <cstdio>

#include "kit_demo_scene.h"
#include "platform/screen/open_screen.h"

int main() {
  auto screen = kv::OpenScreen(25);
  if (!screen) {
    std::fprintf(stderr, "kit_demo: %s\n", kv::OpenScreenError().c_str());
    return 1;
  }
  {
    kv::KitDemo demo;
    demo.Draw();
    demo.Run();
  }
  return 0;
}
