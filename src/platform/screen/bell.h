#pragma once
// The terminal's bell: the nearest thing to the PC speaker a text terminal
// has.

namespace kv {

// Rings the bell of the terminal the program runs in; a standard error
// that is not a terminal (redirected, headless) stays clean.
void RingTerminalBell();

}  // namespace kv
