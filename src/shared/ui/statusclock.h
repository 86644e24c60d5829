#pragma once
// The status clock and the three elapsed-time timers. The clock shows the
// time of day through a time picture; the timers count BIOS ticks from
// their start. Both are redrawn, characters only, by RefreshClock, which
// the key-wait idle routine calls whenever a key test finds no key.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// BIOS ticks and seconds, in the integer arithmetic the system uses.
inline constexpr uint32_t SecondsToTicks(uint32_t seconds) { return seconds * 1675u / 92u; }
inline constexpr uint32_t TicksToSeconds(uint32_t ticks) { return (ticks + 9u) * 92u / 1675u; }

// A (start tick, end tick) pair on the tick count that wraps at midnight.
struct TickTimer {
  uint32_t start = 0;
  uint32_t end = 0;

  void Start(uint32_t lengthTicks);  // from the clock's tick count now
  void StartSeconds(uint32_t seconds) { Start(SecondsToTicks(seconds)); }
  uint32_t ElapsedTicks() const;
  uint32_t ElapsedSeconds() const { return TicksToSeconds(ElapsedTicks()); }
  bool Expired() const;
};

// Elapsed ticks from start to now, once across midnight.
uint32_t ElapsedTicksBetween(uint32_t start, uint32_t now);

inline constexpr int kTimerCount = 3;
inline constexpr int kOnlineTimer = 3;  // the online processor's time online

struct ElapsedTimer {
  TickTimer timer;
  uint32_t lastShown = 0;
  bool running = false;
  int column = 0;
  int row = 0;
};

struct StatusClock {
  uint32_t lastTime = 0;
  std::string picture;  // at most 12 characters
  int column = 0;
  int row = 0;
  bool placed = false;
};

// Places the clock and stops all three timers. The clock is drawn first when
// the next second begins.
void SetClock(std::string_view picture, int row, int column);
void StartTimer(int number, int row, int column);
void StopTimer(int number);
// Hands a running timer the seconds spent in an external program. The tick
// count keeps running meanwhile, so the time is already counted once; the
// start tick moves on by those seconds and the timer leaves the time away
// out.
void AdvanceTimer(int number, uint32_t seconds);
void RefreshClock();

bool TimerRunning(int number);
uint32_t TimerSeconds(int number);  // elapsed seconds of timer n

// The whole state, for tests and for callers that draw around it.
const StatusClock& TheStatusClock();
const ElapsedTimer& TheElapsedTimer(int number);

}  // namespace kv
