#include "shared/ui/away.h"

#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/handoff.h"
#include "platform/kit/keywait.h"
#include "platform/screen/attributes.h"
#include "platform/screen/screen.h"
#include "shared/ui/statusclock.h"

namespace kv {

namespace {
int64_t WholeSecondsNow() { return TheClock().NowMs() / 1000; }
}  // namespace

void WaitAfterProgram(Window& full) {
  Screen& s = TheScreen();
  const int rows = s.Rows();
  const int cols = s.Cols();
  if (s.CursorRow() == rows) full.ScrollUp(1);
  std::string line(static_cast<size_t>(cols), ' ');
  if (kPressAKeyText.size() <= line.size())
    line.replace((line.size() - kPressAKeyText.size()) / 2, kPressAKeyText.size(), kPressAKeyText);
  full.WriteText(rows, 1, line, ColorMono(0x4F, 0x70));
  // The program wrote to the terminal's own screen, which ours covers again:
  // the terminal is lent out once more so its output stays in sight for the wait.
  LentTerminal sight(kPressAKeyText);
  WaitForKeyOrClick();
}

TimeAway::TimeAway() : startSeconds_(WholeSecondsNow()) {}

uint32_t TimeAway::Seconds() const {
  const int64_t away = WholeSecondsNow() - startSeconds_;
  return away > 0 ? static_cast<uint32_t>(away) : 0;
}

void TimeAway::HandToTimers() const {
  const uint32_t seconds = Seconds();
  for (int n = 1; n <= kTimerCount; ++n) AdvanceTimer(n, seconds);
}

}  // namespace kv
