#pragma once
// What both programs do around a child program that has the terminal: the
// key wait that keeps its last output in sight, and the time spent away,
// which the elapsed-time timers leave out.

#include <cstdint>
#include <string_view>

#include "platform/kit/window.h"

namespace kv {

inline constexpr std::string_view kPressAKeyText = "Press a key...";

// The wait after a child program: when the cursor is on the last row the
// full-screen window scrolls up one line (the child's last line stays in
// sight), "Press a key..." is written centred in a line of W at row H in
// 4Fh (70h on monochrome), and the terminal is lent out for one key.
void WaitAfterProgram(Window& full);

// Noted when the child starts: the whole seconds until it is handed to the
// timers, on the program's steady clock (a run across midnight counts its
// real length).
class TimeAway {
 public:
  TimeAway();
  uint32_t Seconds() const;
  // AdvanceTimer for timers 1, 2 and 3 with the seconds away.
  void HandToTimers() const;

 private:
  int64_t startSeconds_;
};

}  // namespace kv
