/*
 * Passes the teletype display's beep, clear and cursor calls to the kit.
 */
#include "session/window_teletype.h"

#include <string_view>

#include "shared/ui/sound.h"

namespace kv {

// The kv:: qualifier picks the free function; without it the member would call itself.
void WindowTeletype::ErrorBeep() { kv::ErrorBeep(); }

void WindowTeletype::ClearWindow() {
  window_.Clear();
  window_.GotoXY(1, 1);
}

void WindowTeletype::GetCursor(int& column, int& row) const {
  column = window_.CursorCol();
  row = window_.CursorRow();
}

}  // namespace kv
