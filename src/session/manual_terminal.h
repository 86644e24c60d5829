#pragma once
// The manual terminal: the user talks to the service directly through the
// session window. Typed characters go to the service and received text is
// shown; the menu bar and Alt keys give capture, external programs, the
// scrollback review, scripts, the address book, log-on and log-off, forum
// entry, GO and conference mode. It runs as the whole session (no pass
// switch, /N), after a pass when the user asked for it (Alt-T, Alt-S), from
// the abort question's Terminal answer and at the passes' forum boundaries.

#include <cstdint>
#include <string>

#include "platform/kit/key_table.h"

namespace kv {

class SessionWindow;

// The terminal's own commands, beside the session's (session_window.h) and
// those its menu items stand for (terminal_level.h).
inline constexpr uint16_t kCmdOtherMenu = 216;  // Alt-O: the menu bar on its Other item

// Key table B, the keys of the manual terminal, in packed form (132 bytes).
KeyTable KeyTableB();

// The terminal loop; returns when the user leaves it (Esc, Alt-X, eXit).
void ManualTerminal(SessionWindow& w);
// The menu bar, and the submenu behind its Other item: a chosen item
// becomes the window's last command.
void MenuBarChoice(SessionWindow& w);
void OtherSubmenu(SessionWindow& w);

// The terminal (the session's manualTerminal part) on the step timer, and its
// "@ManualTerminal" line in the activity log.
void RunTimedTerminal(SessionWindow& w);
// Where a pass stops between two forums: when the user asked for the
// terminal after this forum (Alt-T), the timed terminal.
void TerminalAtForumBoundary(SessionWindow& w);

// The capture file name the Capture command offers (kept between uses, in
// the session's context).
std::string& OfferedCaptureName();

// The bottom row while the terminal runs, before the switching write.
std::string TerminalBottomLine(int screenCols);

}  // namespace kv
