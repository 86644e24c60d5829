/*
 * Runs a polling wait on a condition supplied by the caller.
 */
#include "passes/step_waits.h"

#include "platform/comms/event_timer.h"

namespace kv {

namespace {

constexpr int64_t kOneDaySeconds = 86400;

// A time-out of 0 or less means no limit: the timer gets a day, and PollUntil ignores its expiry.
uint32_t WaitTimerLength(int32_t timeout) { return static_cast<uint32_t>(timeout > 0 ? timeout : kOneDaySeconds); }

}  // namespace

void PollUntil(SessionWindow& w, const std::function<bool()>& done) {
  w.BeginWait();
  EventTimer timer;
  timer.StartSeconds(WaitTimerLength(w.WaitTimeout()));
  while (!done()) {
    if (w.WaitTimeout() > 0 && timer.Expired()) {
      w.HandleTimeout();
      // Restarted, or the next round would time out again at once.
      timer.StartSeconds(WaitTimerLength(w.WaitTimeout()));
    }
    w.PollSession();
    if (w.LastCommand() == kCmdAbort) {
      w.HandleAbort();
      timer.StartSeconds(WaitTimerLength(w.WaitTimeout()));
    }
  }
}

}  // namespace kv
