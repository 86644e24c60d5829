// The swap space. On DOS it was expanded memory or a swap file big enough for
// the caller's image; on Linux the child has its own memory, so there is no
// image to park and no file to make. What remains is the rule that one run
// at a time holds it, from its start to its release.
#include "platform/dos/files.h"
#include "shared/swap/swap.h"

namespace kv {

namespace {
bool g_held = false;
}  // namespace

bool PrepareSwap() {
  if (g_held) return false;
  g_held = true;
  return true;
}

void ReleaseSwap() { g_held = false; }

bool SwapHeld() { return g_held; }

void SwapInit() {
  g_held = false;
  AddExitProc(SwapExitProc);
}

void SwapExitProc() { ReleaseSwap(); }

}  // namespace kv
