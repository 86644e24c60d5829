#pragma once
// Waiting for "any key": a key press or a mouse click, consumed.

#include <cstdint>

namespace kv {

// Waits through the default key test (the idle routine) until a key is
// pressed or a mouse button clicked, and consumes it: a press takes its
// release with it when that is waiting. Drags do not count. Returns the key
// code, or 0 at once when no key will ever come (a key script ran out).
uint16_t WaitForKeyOrClick();

}  // namespace kv
