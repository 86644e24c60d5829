#pragma once
// The commands the main menu's items run, by item key: the window and
// program commands, mail, forums, services and configuration (the online
// commands are online_runs.h). A key whose command is not available runs
// nothing.

#include <string>

namespace kv {

inline constexpr std::string_view kExitQuestion = "Exit Kivra?";
inline constexpr std::string_view kNoScriptText = "You must define a script for this option";
inline constexpr std::string_view kMenuErrorText = "Error initializing menu: ";

void RunCommand(int key);

// After the current host may have changed: its directory made current, its
// forums loaded, the current forum found again by its work files (or none
// and no work files), and every item tested again.
void FollowCurrentHost();
// The host's directory (StartDir when it has none) made current; a failure
// is ignored.
void EnterHostDirectory();

// The menu's hooks, its key bindings (Alt-1 only when bindAlt1), its first
// drawing with the status area, the free memory and the Mail indicator.
void AttachMenu(bool bindAlt1);
void DrawMenuScreen();
// The screen switched to the configuration's line count and attributes
// (when that module is built), and the menu's screen drawn again on it.
void ApplyConfiguredScreenMode();

}  // namespace kv
