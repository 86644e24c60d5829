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

// The items of the manual terminal's menus; the value is the item's key in
// the menu. The conference submenu's two items share the keys of Enter
// Forum and ConF. Mode.
enum class TerminalItem : int {
  Capture = 0,
  Externals = 1,
  Exit = 2,
  Scripts = 3,
  Addresses = 4,
  Review = 5,
  Other = 6,
  LogOn = 7,
  LogOff = 8,
  EnterForum = 9,
  WrapWidth = 9,
  Go = 10,
  Conference = 11,
  StandardMode = 11,
};
constexpr int ItemKey(TerminalItem item) { return static_cast<int>(item); }

// The manual terminal's own commands, which its menu items stand for.
inline constexpr uint16_t kCmdCapture = 211;
inline constexpr uint16_t kCmdExternals = 212;
inline constexpr uint16_t kCmdReview = 213;
inline constexpr uint16_t kCmdScripts = 214;
inline constexpr uint16_t kCmdAddresses = 215;
inline constexpr uint16_t kCmdEnterForum = 217;
inline constexpr uint16_t kCmdLogOn = 221;
inline constexpr uint16_t kCmdLogOff = 222;
inline constexpr uint16_t kCmdGo = 223;

// The command a menu item (by its key) stands for in the manual terminal;
// 0 for "Other", which opens its submenu.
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
