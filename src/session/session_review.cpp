// The scrollback review: the manual terminal's Review command pages through
// the finished lines in the session window until the user leaves or the
// host sends something.

#include <algorithm>
#include <string>

#include "platform/dos/clock.h"
#include "platform/kit/command_processor.h"
#include "platform/screen/keyboard.h"
#include "session/scrollback.h"
#include "session/session_window.h"
#include "shared/config/colour_sets.h"
#include "shared/config/config.h"

namespace kv {

namespace {

constexpr uint16_t kKeyAltR = 0x1300;
constexpr int kReturnFirstCol = 2, kReturnLastCol = 7;  // "Return" on the bar

ColourPairs SecondColourSet() { return ColourPairs::FromBytes(LiveColourSet(2).Span()); }

bool OnReturnItem(const KeyEvent& key) {
  return key.row == 1 && key.col >= kReturnFirstCol && key.col <= kReturnLastCol;
}

}  // namespace

void SessionWindow::ShowScrollback() {
  if (!Config().ScrollbackOn() || port_.CharReady()) return;
  if (scrollback_.Empty()) {
    // On the error line: the window's error procedure is the error line.
    ReportError(0, "Nothing to display");
    return;
  }
  Window& area = *this;
  Screen& screen = TheScreen();
  // The review bar: one row at the top of the screen with its one item.
  Menu bar(true, {1, 1, screen.Cols() - 8, 1}, SecondColourSet());
  bar.AddItem(0, "Return", kReturnFirstCol, 1, 0);
  bar.SetErrorProc([this](uint16_t code, const std::string& text) { ReportError(code, text); });
  if (bar.Status() != 0) {
    ReportError(10008, "Not enough memory to display scrollback");
    return;
  }
  CellBlock saved = screen.Save(area.Outer());
  int cursorRow = screen.CursorRow(), cursorCol = screen.CursorCol();
  bar.Draw();

  const int height = area.Height(), width = area.Width();
  ScrollbackPager pager(scrollback_.Size(), static_cast<size_t>(height));
  for (;;) {
    for (int row = 1; row <= height; ++row) {
      size_t i = pager.Top() + static_cast<size_t>(row - 1);
      std::string text = i < scrollback_.Size() ? scrollback_.Line(i) : std::string();
      text.resize(static_cast<size_t>(width), ' ');
      area.WriteChars(row, 1, text);
    }
    // A key or a mouse button; a character from the host ends the review.
    bool leave = false;
    while (!leave) {
      if (port_.CharReady()) {
        leave = true;
        break;
      }
      if (DefaultKeyTest()) break;
      if (TheKeyboard().Exhausted()) TheKeyboard().NoteExhaustedWait();
      TheClock().Idle();
    }
    if (leave) break;
    KeyEvent key = TheKeyboard().ReadEvent();
    switch (key.code) {
      case kKeyUp: pager.Up(); continue;
      case kKeyDown: pager.Down(); continue;
      case kKeyPgUp: pager.PageUp(); continue;
      case kKeyPgDn: pager.PageDown(); continue;
      case kKeyHome: pager.Home(); continue;
      case kKeyEnd: pager.End(); continue;
      case kKeyEsc:
      case kKeyAltR:
      case kKeyMouseRightRelease:
        leave = true;
        break;
      case kKeyMousePress:
      case kKeyMouseRelease:
        leave = OnReturnItem(key);
        break;
      default:
        break;
    }
    if (leave) break;
  }
  bar.Erase();
  screen.Restore(saved);
  screen.SetCursor(cursorRow, cursorCol);
}

}  // namespace kv
