#pragma once
// A one-shot timer on the program's clock, counted in BIOS ticks or in
// milliseconds. Asking whether it has expired, while it has not, makes the
// program's next idle wait end by its end (platform/dos/wake.h), so a loop
// that waits for it wakes in time.

#include <cstdint>

namespace kv {

class EventTimer {
 public:
  EventTimer() = default;
  void StartTicks(int64_t ticks);
  void StartMs(int64_t ms);
  void StartSeconds(int64_t seconds) { StartMs(seconds * 1000); }
  bool Expired() const;
  int64_t RemainingMs() const;
  int64_t RemainingTicks() const;
  int64_t ElapsedMs() const;
  int64_t ElapsedTicks() const;
  // The moment it expires, on the clock.
  int64_t EndMs() const { return endMs_; }

 private:
  int64_t startMs_ = 0;
  int64_t endMs_ = 0;
};

// Waits on the clock; the test clock just moves on.
void DelayMs(uint32_t ms);
void DelayTicks(uint32_t ticks);

}  // namespace kv
