#include "session/window_teletype.h"

#include <string_view>

namespace kv {

void WindowTeletype::Put(char c) { window_.WriteTty(std::string_view(&c, 1)); }

void WindowTeletype::ClearWindow() {
  window_.Clear();
  window_.GotoXY(1, 1);
}

void WindowTeletype::GetCursor(int& column, int& row) const {
  column = window_.CursorCol();
  row = window_.CursorRow();
}

}  // namespace kv
