#pragma once
// The teletype display's output into a window of the kit: the kit's plain
// text output at the window's cursor, in its text attribute.

#include <string_view>

#include "platform/kit/window.h"
#include "session/teletype.h"

namespace kv {

class WindowTeletype final : public TeletypeScreen {
 public:
  explicit WindowTeletype(Window& window) : window_(window) {}

  // Inline: the receive path calls it directly for every character.
  void Put(char c) override {
    if (!window_.PutTtyChar(c)) window_.WriteTty(std::string_view(&c, 1));
  }
  void ClearWindow() override;
  void ErrorBeep() override;
  void GetCursor(int& column, int& row) const override;
  void SetCursor(int column, int row) override { window_.GotoXY(row, column); }
  int Rows() const override { return window_.Height(); }
  int Columns() const override { return window_.Width(); }

 private:
  Window& window_;
};

}  // namespace kv
