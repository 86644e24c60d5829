#pragma once
// The kit's beep: what a widget sounds when it refuses a key (a full
// buffer, a number out of range). The kit has no speaker of its own; the
// program installs one (the screen services install their error beep).

#include <functional>

namespace kv {

// nullptr: the kit stays silent.
void SetKitBeep(std::function<void()> beep);
void KitBeep();

}  // namespace kv
