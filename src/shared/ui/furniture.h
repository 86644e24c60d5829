#pragma once
// The fixed furniture of the screen: the banner attributes and the bottom
// line, the free-memory figure, the desktop pattern, the Mail indicator,
// and the idle routine that runs while a key is awaited.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kit/window.h"
#include "platform/screen/screen.h"

namespace kv {

// The four attributes of the switching write on the bottom and status
// lines: pair 0, pair 7, pair 7 blinking and pair 30 of live set 2.
SwitchAttrs& BannerAttributes();
void SetBannerColours();

// The front end's banner (product, version, notice); the online processor
// sets its own at start.
const std::string& BannerText();
void SetBannerText(std::string text);
std::string DefaultBannerText();

// The banner text: the last row in attribute [0] with the banner centred by
// its printed width. Any other text: centred in a line of W blanks in pair
// 0 of set 2 (a text of W or more from column 1, cut at the edge).
void DrawBottomLine(std::string_view text);
inline void DrawBanner() { DrawBottomLine(BannerText()); }

// A blank, the free bytes right-aligned in 7 and a blank at row H from
// column W - 8, characters only. Larger figures show as 9999999.
void ShowFreeMemory();
// The free bytes right-aligned in width characters (at most all nines).
std::string FreeMemoryText(int width);

// The desktop pattern character (B0h), kept behind the marker "BGCHAR".
uint8_t DesktopPattern();
// Rows 3 (or 2) to H - 1 filled with the pattern in 70h.
void FillDesktop(bool fromRow3);
// Rows 3 to H - 1 blank in pair 0 of set 1.
void ClearDesktop();

// The Mail indicator: the one-row window the front end's start-up makes
// (columns W - 9 to W - 3 on row H - 3, colour set 3) and registers here.
Window* MakeMailIndicatorWindow();
void SetMailIndicatorWindow(Window* window);
Window* MailIndicatorWindow();
void ShowMailIndicator();
void HideMailIndicator();

// The key test of every command processor: true at once when a key is
// waiting, else the status clock and timers are brought up to date and
// the keyboard is asked again.
bool KeyWaitIdle();
// Installs KeyWaitIdle as the default key test.
void InstallKeyWaitIdle();

}  // namespace kv
