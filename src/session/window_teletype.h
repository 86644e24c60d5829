#pragma once
// The teletype display's output into a window of the kit: the kit's plain
// text output at the window's cursor, in its text attribute.

#include <functional>

#include "platform/kit/window.h"
#include "session/teletype.h"

namespace kv {

class WindowTeletype : public TeletypeScreen {
 public:
  explicit WindowTeletype(Window& window, std::function<void()> beep = {})
      : window_(window), beep_(std::move(beep)) {}

  void Put(char c) override;
  void ClearWindow() override;
  void ErrorBeep() override {
    if (beep_) beep_();
  }
  void GetCursor(int& column, int& row) const override;
  void SetCursor(int column, int row) override { window_.GotoXY(row, column); }
  int Rows() const override { return window_.Height(); }
  int Columns() const override { return window_.Width(); }
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

 private:
  Window& window_;
  std::function<void()> beep_;
};

}  // namespace kv
