#pragma once
// The terminal level of the session window: building the whole window, the
// manual terminal's menu bar and submenus, the capture item's label, and
// the status line on the bottom row that every step writes its progress to.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/kit/menu.h"
#include "session/session_window.h"

namespace kv {

// The window options the terminal level adds to the caller's.
inline constexpr uint32_t kSessionWindowOption = 0x0200;

// Builds the whole session window: the engine level with the rectangle, the
// live colour set, the options (with 200h added), the initial flags and
// the port, then the menu bar. Nothing when either fails; `status` then
// holds the kit's code.
std::unique_ptr<SessionWindow> InitSessionWindow(int left, int top, int right, int bottom, int colourSet,
                                                 uint32_t options, SessionFlags initialFlags, ComPort& port,
                                                 int& status);

// The menu bar on screen row 1 from column 1 to (screen width - 8) in the
// live colour set 2, with the capture item's label hook, and the two
// submenus behind its "Other" item (the conference one while conference
// mode is on). 0 when built, else the kit's code.
int BuildTerminalMenu(std::unique_ptr<Menu>& menu);
int BuildOnlineSubmenu(std::unique_ptr<Menu>& menu);
int BuildConferenceSubmenu(std::unique_ptr<Menu>& menu);

// Item keys of the menus, and the command each one stands for in the manual
// terminal (0 for "Other", which opens its submenu).
inline constexpr int kItemCapture = 0, kItemExternals = 1, kItemExit = 2, kItemScripts = 3, kItemAddresses = 4,
                     kItemReview = 5, kItemOther = 6, kItemLogOn = 7, kItemLogOff = 8, kItemEnterForum = 9,
                     kItemGo = 10, kItemConference = 11;
uint16_t TerminalMenuCommand(int itemKey);

// The menu bar's item-text hook: for the capture item, the five characters
// from the first "[" become "[ON] " while a capture file is open and
// "[Off]" otherwise.
void CaptureLabelHook(int itemKey, std::string& text);

// The status line as written: the forum label right-aligned in 8 columns
// (when there is one), the text cut or padded to (screen width - 9)
// characters, the "FINAL Term" or "Forum Term" mark at 48 to 59 between two
// 03h switches, and free memory at 62 to 67.
std::string StatusLineText(std::string_view text, std::string_view forumLabel, int screenWidth, bool finalTerm,
                           bool forumTerm, int64_t freeBytes);
// Writes it on the bottom row with the switching write.
void ShowStatus(std::string_view text, SessionWindow& window);

}  // namespace kv
