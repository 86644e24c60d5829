#include "platform/comms/event_timer.h"

#include "platform/comms/com_port.h"
#include "platform/dos/clock.h"

namespace kv {

void EventTimer::StartTicks(int64_t ticks) { StartMs(TicksToMs(ticks)); }

void EventTimer::StartMs(int64_t ms) {
  startMs_ = TheClock().NowMs();
  endMs_ = startMs_ + ms;
}

bool EventTimer::Expired() const { return TheClock().NowMs() >= endMs_; }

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
