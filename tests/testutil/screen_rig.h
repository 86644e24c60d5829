#pragma once
// A headless screen, a key script and the test clock for one test: the
// program's screen, keyboard and clock while the rig lives.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/dos/clock.h"
#include "platform/kit/command_processor.h"
#include "platform/kit/window.h"
#include "platform/screen/key_script.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"

namespace kv::testutil {

class ScreenRig {
 public:
  explicit ScreenRig(int rows = 25) : screen_(rows, 80) {
    SetScreen(&screen_);
    SetClock(&clock_);
    TheKeyboard().Reset();
    TheKeyboard().SetSource(nullptr);
    // A wait that would never end fails the test instead of hanging it.
    TheKeyboard().SetExhaustedHandler([this] {
      if (!stuck_) ADD_FAILURE() << "the program waits for a key after the key script ran out";
      stuck_ = true;
      throw OutOfKeys{};
    });
  }
  ~ScreenRig() {
    TheWindowStack().EraseAll();
    TheKeyboard().SetExhaustedHandler(nullptr);
    TheKeyboard().SetSource(nullptr);
    TheKeyboard().Reset();
    SetDefaultKeyTest(nullptr);
    SetClock(nullptr);
    SetScreen(nullptr);
  }
  ScreenRig(const ScreenRig&) = delete;
  ScreenRig& operator=(const ScreenRig&) = delete;

  struct OutOfKeys {};

  // The keys of the key-script syntax (README): "abc<Enter><Esc>".
  void Keys(const std::string& script) {
    KeyScript parsed = ParseKeyScript(script);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    TheKeyboard().SetSource(std::make_unique<ScriptKeySource>(parsed.steps));
  }

  Screen& screen() { return screen_; }
  TestClock& clock() { return clock_; }
  std::string Row(int row) const { return screen_.RowText(row); }
  // The characters of a row as code page 437 bytes, blanks kept.
  std::string Chars(int row, int col, int count) const {
    std::string out;
    for (int c = col; c < col + count; ++c) out += static_cast<char>(screen_.At(row, c).ch);
    return out;
  }
  uint8_t Attr(int row, int col) const { return screen_.At(row, col).attr; }

 private:
  Screen screen_;
  TestClock clock_;
  bool stuck_ = false;
};

}  // namespace kv::testutil
