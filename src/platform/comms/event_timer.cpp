#include "platform/comms/event_timer.h"

#include "platform/comms/com_port.h"
#include "platform/dos/clock.h"
#include "platform/dos/wake.h"

namespace kv {

void EventTimer::StartTicks(int64_t ticks) { StartMs(TicksToMs(ticks)); }

void EventTimer::StartMs(int64_t ms) {
  startMs_ = TheClock().NowMs();
  endMs_ = startMs_ + ms;
}

// A timer that is looked at and has not expired asks the next wait to end
// in time for it.
bool EventTimer::Expired() const {
  if (TheClock().NowMs() >= endMs_) return true;
  WakeBy(endMs_);
  return false;
}

int64_t EventTimer::RemainingMs() const {
  int64_t left = endMs_ - TheClock().NowMs();
  return left > 0 ? left : 0;
}

int64_t EventTimer::RemainingTicks() const { return MsToTicks(RemainingMs()); }
int64_t EventTimer::ElapsedMs() const { return TheClock().NowMs() - startMs_; }
int64_t EventTimer::ElapsedTicks() const { return MsToTicks(ElapsedMs()); }

void DelayMs(uint32_t ms) { TheClock().Delay(ms); }
void DelayTicks(uint32_t ticks) { TheClock().Delay(static_cast<uint32_t>(TicksToMs(ticks))); }

}  // namespace kv
