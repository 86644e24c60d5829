#pragma once
// A deadline on the program's clock for the dialler's, the log-off's and the
// questions' own waits, and a plain wait. On the test clock they pass as
// soon as the code idles.

#include <cstdint>

#include "platform/comms/com_port.h"
#include "platform/dos/clock.h"

namespace kv {

class Deadline {
 public:
  void StartMs(int64_t ms) {
    startMs_ = TheClock().NowMs();
    endMs_ = startMs_ + ms;
  }
  void StartSeconds(int64_t seconds) { StartMs(seconds * 1000); }
  // BIOS ticks, about 18.2 a second.
  void StartTicks(int64_t ticks) { StartMs(TicksToMs(ticks)); }
  bool Expired() const { return TheClock().NowMs() >= endMs_; }
  int64_t ElapsedMs() const { return TheClock().NowMs() - startMs_; }

 private:
  int64_t startMs_ = 0;
  int64_t endMs_ = 0;
};

inline void WaitMs(uint32_t ms) { TheClock().Delay(ms); }

}  // namespace kv
