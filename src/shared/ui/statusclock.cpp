/*
 * Keeps one status clock and a small table of elapsed timers, and redraws them when their seconds
 * change. SetClock places the clock and clears the timers, so timers have to be started after it.
 * RefreshClock does the drawing and also books the next wake-up, so a waiting program returns in
 * time for the next second.
 */
#include "shared/ui/statusclock.h"

#include "platform/dos/clock.h"
#include "platform/dos/wake.h"
#include "platform/screen/screen.h"
#include "shared/ui/timepicture.h"

namespace kv {

namespace {

StatusClock g_clock;
ElapsedTimer g_timers[kTimerCount];

uint32_t SecondsOfDay() {
  DosTime t = TheClock().Time();
  return static_cast<uint32_t>(t.hour * 3600 + t.minute * 60 + t.second);
}

// Timer numbers start at 1; any other number gives nullptr, which the callers treat as no timer.
ElapsedTimer* TimerAt(int number) {
  if (number < 1 || number > kTimerCount) return nullptr;
  return &g_timers[number - 1];
}

}  // namespace

uint32_t ElapsedTicksBetween(uint32_t start, uint32_t now) {
  if (now >= start) return now - start;
  // The count restarted at midnight: a start 100 ticks before it and a present count of 50 give
  // 150.
  return kTicksPerDay - start + now;
}

void TickTimer::Start(uint32_t lengthTicks) {
  // The end is not wrapped at midnight, so end - start remains the length that Expired compares
  // with.
  if (lengthTicks > kTicksPerDay) lengthTicks = kTicksPerDay;
  start = TheClock().Ticks();
  end = start + lengthTicks;
}

uint32_t TickTimer::ElapsedTicks() const { return ElapsedTicksBetween(start, TheClock().Ticks()); }

// Not expired yet: the next idle wait ends once the ticks left have passed
// (a tick late at most, which the waits of the system allow for).
bool TickTimer::Expired() const {
  uint32_t elapsed = ElapsedTicks(), length = end - start;
  if (elapsed >= length) return true;
  const int64_t msPerDay = 86400000;
  WakeBy(TheClock().NowMs() + (int64_t{length - elapsed} * msPerDay + kTicksPerDay - 1) / kTicksPerDay);
  return false;
}

void SetClock(std::string_view picture, int row, int column) {
  for (ElapsedTimer& t : g_timers) t = ElapsedTimer{};
  g_clock.picture = std::string(picture.substr(0, 12));
  g_clock.row = row;
  g_clock.column = column;
  // Taking the present second as already shown is what holds back the first drawing.
  g_clock.lastTime = SecondsOfDay();
  g_clock.placed = true;
}

void StartTimer(int number, int row, int column) {
  ElapsedTimer* t = TimerAt(number);
  if (!t) return;
  t->running = true;
  t->row = row;
  t->column = column;
  t->timer.Start(kTicksPerDay);
}

void StopTimer(int number) {
  if (ElapsedTimer* t = TimerAt(number)) t->running = false;
}

void AdvanceTimer(int number, uint32_t seconds) {
  ElapsedTimer* t = TimerAt(number);
  if (!t || !t->running) return;
  uint32_t ticks = SecondsToTicks(seconds) % kTicksPerDay;
  // Sixty seconds become 100500 / 92 = 1092 ticks, and the start moves on by that many, wrapping
  // at the day's end.
  t->timer.start = (t->timer.start + ticks) % kTicksPerDay;
}

void RefreshClock() {
  bool shown = g_clock.placed;
  for (const ElapsedTimer& t : g_timers) shown = shown || t.running;
  // What is shown changes with the seconds: the next idle wait ends when
  // the next one begins.
  if (shown) {
    const int64_t now = TheClock().NowMs();
    // Rounds up to the next whole second: 12345 ms gives 13000.
    WakeBy(now - now % 1000 + 1000);
  }
  if (g_clock.placed) {
    uint32_t now = SecondsOfDay();
    if (now != g_clock.lastTime) {
      g_clock.lastTime = now;
      std::string text = FormatTimePicture(g_clock.picture, now).substr(0, 12);
      // The separator of "Hh:mmt" blinks with the seconds.
      if (now % 2 == 1 && text.size() >= 3) text[2] = ' ';
      TheScreen().WriteChars(g_clock.row, g_clock.column, text);
    }
  }
  for (ElapsedTimer& t : g_timers) {
    if (!t.running) continue;
    uint32_t s = t.timer.ElapsedSeconds();
    if (s == t.lastShown) continue;
    t.lastShown = s;
    TheScreen().WriteChars(t.row, t.column, FormatTimePicture("hh:mm:ss", s));
  }
}

bool TimerRunning(int number) {
  ElapsedTimer* t = TimerAt(number);
  return t && t->running;
}

uint32_t TimerSeconds(int number) {
  ElapsedTimer* t = TimerAt(number);
  return t ? t->timer.ElapsedSeconds() : 0;
}

const StatusClock& TheStatusClock() { return g_clock; }
// An unknown number gets a static stopped timer, so the returned reference stays valid.
const ElapsedTimer& TheElapsedTimer(int number) {
  static const ElapsedTimer none;
  const ElapsedTimer* t = TimerAt(number);
  return t ? *t : none;
}

}  // namespace kv
