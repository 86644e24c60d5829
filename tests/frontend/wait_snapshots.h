#pragma once
// The screen as the user sees it each time the program waits for a key:
// a snapshot (the headless dump's form) at every key test that finds the
// screen changed, and a hook to act on what is shown.

#include <functional>
#include <string>
#include <vector>

#include "platform/kit/command_processor.h"
#include "platform/screen/headless.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"

namespace kv::testutil {

class WaitSnapshots {
 public:
  // onChange runs with each new snapshot's number (from 0).
  explicit WaitSnapshots(std::function<void(size_t)> onChange = nullptr) : onChange_(std::move(onChange)) {
    SetDefaultKeyTest([this] {
      if (TheScreen().Generation() != seen_) {
        seen_ = TheScreen().Generation();
        shots.push_back(ScreenSnapshot(TheScreen()));
        if (onChange_) onChange_(shots.size() - 1);
        seen_ = TheScreen().Generation();
      }
      return TheKeyboard().KeyPressed();
    });
  }
  ~WaitSnapshots() { SetDefaultKeyTest(nullptr); }
  WaitSnapshots(const WaitSnapshots&) = delete;
  WaitSnapshots& operator=(const WaitSnapshots&) = delete;

  // The screen's row (1-based) in a snapshot, as UTF-8 without trailing blanks.
  std::string Row(size_t shot, int row) const {
    const std::string& s = shots.at(shot);
    size_t from = 0;
    for (int r = 1; r < row; ++r) from = s.find('\n', from) + 1;
    return s.substr(from, s.find('\n', from) - from);
  }

  std::vector<std::string> shots;

 private:
  std::function<void(size_t)> onChange_;
  uint64_t seen_ = static_cast<uint64_t>(-1);
};

// Where a text (code page 437) stands on the screen: its row and column,
// or (0, 0).
inline std::pair<int, int> FindOnScreen(const std::string& text) {
  const Screen& s = TheScreen();
  for (int row = 1; row <= s.Rows(); ++row) {
    std::string chars;
    for (int col = 1; col <= s.Cols(); ++col) chars += static_cast<char>(s.At(row, col).ch);
    const size_t at = chars.find(text);
    if (at != std::string::npos) return {row, static_cast<int>(at) + 1};
  }
  return {0, 0};
}

}  // namespace kv::testutil
