#pragma once
// What the screen services need to know about the program they run in,
// and the colour pairs they read from the live colour sets.

#include <cstdint>

#include "platform/kit/colours.h"

namespace kv {

// The two programs lay out the error line a little differently: the front
// end pads it to W - 7 columns and keeps the first W - 7 of a saved row,
// the online processor pads it to W - 8 and keeps the whole row.
enum class UiProgram { kFrontEnd, kOnline };

void SetUiProgram(UiProgram program);
UiProgram TheUiProgram();

// Live colour set 1, 2 or 3 as the kit's colour pairs.
ColourPairs SetColours(int set);
// Pair k of a live set, colour or monochrome as the display needs.
uint8_t PairAttr(int set, int pair);

// Start-up of the screen services in either program: the program kind, no
// message or progress box open, the data files' failures shown in the
// message box, KeyWaitIdle as the key test of every command processor, and
// the error beep as the kit's beep.
void InitScreenServices(UiProgram program);

}  // namespace kv
