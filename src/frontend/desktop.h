#pragma once
// The screen behind the front end's menu, the switch of its line count and
// attributes, and the About box.

#include <string>
#include <vector>

namespace kv {

// Rows 1 and 2 blank in pair 0 of colour set 2 (the status row with the
// clock, and the row of the menu bar), the desktop pattern from row 3 down
// to the row above the last, the banner on the last row and the free
// memory figure. At start and after a change of colours; the menu is drawn
// over it.
void PrepareDesktop();

// Switches the screen to its line count (25; with extendedLines 50 or 43,
// as many as the terminal shows) and its attributes (the monochrome member
// of every pair with monoDisplay, and always on a display without colours),
// then lays the screen out again: every window taken off, the banner's
// attributes taken anew, the desktop prepared, and the Mail indicator made
// again for the new last rows and shown when it was. The caller draws its
// own windows again (the main menu, with a forum window for the new rows).
void ApplyScreenMode(bool extendedLines, bool monoDisplay);

// The About box until a key or a click.
void ShowAbout();
// Its lines: the product and its notice, the configuration file in use and
// the free memory.
std::vector<std::string> AboutLines();

}  // namespace kv
