/*
 * Derives ticks, dates and times from one number, the NowMs of the clock in use, and turns waits
 * into blocking calls. The real clock adds scaled steady time to a start moment fixed at
 * construction, so later changes of the system time do not show in it. Its waits are worked out in
 * clock milliseconds and become real ones on the way into BlockForWake. TheClock hands out the
 * clock set by SetClock, or else one shared real clock.
 */
#include "platform/dos/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/dos/wake.h"

namespace kv {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Rounds towards minus infinity where plain division rounds towards zero: -1 ms over a day gives
// -1, so a moment before 1970 falls on the day before.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years count from March here, which puts the leap day last in its year. 1970-01-01 becomes year
  // 1969, day 306, and the result is 0.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// month must be 1..12, as it indexes the table.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

int64_t SteadyUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

Clock* gClock = nullptr;

}  // namespace

int64_t CivilToMs(int year, int month, int day, int hour, int minute, int second) {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kMsPerDay +
         ((hour * 60 + minute) * 60 + second) * int64_t{1000};
}

void MsToCivil(int64_t ms, DosDate& date, DosTime& time) {
  int64_t days = FloorDiv(ms, kMsPerDay);
  int64_t rest = ms - days * kMsPerDay;
  CivilFromDays(days, date.year, date.month, date.day);
  // The 11 is 4 + 7: day 0 gives 4, and the sum stays positive before 1970 (day -1 gives 10 % 7 =
  // 3).
  date.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  time.hour = static_cast<int>(rest / 3600000);
  time.minute = static_cast<int>(rest / 60000 % 60);
  time.second = static_cast<int>(rest / 1000 % 60);
  time.hundredths = static_cast<int>(rest / 10 % 100);
}

bool ParseCivil(const std::string& text, int64_t& ms) {
  int y, mo, d, h, mi, s;
  char tail;
  // A seventh conversion means text after the seconds, so exactly six is the only valid count.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return false;
  // The years are those a packed DOS date can hold. The month is tested before DaysInMonth uses it
  // as an index.
  if (y < 1980 || y > 2107 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 ||
      s > 59 || h < 0 || mi < 0 || s < 0)
    return false;
  ms = CivilToMs(y, mo, d, h, mi, s);
  return true;
}

uint16_t PackDosDate(int year, int month, int day) {
  int y = year - 1980;
  if (y < 0) y = 0;
  if (y > 127) y = 127;
  return static_cast<uint16_t>((y << 9) | (month << 5) | day);
}

// Seconds are stored halved, so an odd one is lost: 13:45:31 packs as 13, 45 and 15.
uint16_t PackDosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

uint32_t Clock::Ticks() {
  int64_t ms = NowMs();
  int64_t msOfDay = ms - FloorDiv(ms, kMsPerDay) * kMsPerDay;
  // Multiplying first keeps the precision: noon gives 786520, and the last millisecond of the day
  // still stays below kTicksPerDay.
  return static_cast<uint32_t>(msOfDay * kTicksPerDay / kMsPerDay);
}

int64_t Clock::TotalTicks() {
  int64_t ms = NowMs();
  int64_t days = FloorDiv(ms, kMsPerDay);
  return days * kTicksPerDay + (ms - days * kMsPerDay) * kTicksPerDay / kMsPerDay;
}

DosDate Clock::Date() {
  DosDate d;
  DosTime t;
  MsToCivil(NowMs(), d, t);
  return d;
}

DosTime Clock::Time() {
  DosDate d;
  DosTime t;
  MsToCivil(NowMs(), d, t);
  return t;
}

double ClockRateFromEnv() {
  const char* text = std::getenv("KV_CLOCK_RATE");
  if (!text || !*text) return 1;
  char* end = nullptr;
  double rate = std::strtod(text, &end);
  // Written as !(rate >= 1) so that a NaN, which fails every comparison, is refused too.
  if (*end != '\0' || !(rate >= 1) || rate > 1000) return 1;
  return rate;
}

RealClock::RealClock() : startSteadyUs_(SteadyUs()), rate_(ClockRateFromEnv()) {
  const char* pinned = std::getenv("KV_NOW");
  int64_t ms;
  if (pinned && ParseCivil(pinned, ms)) {
    startWallMs_ = ms;
    return;
  }
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  // The broken-down local time stops at whole seconds, so the milliseconds are taken from the same
  // reading.
  int64_t msPart = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  startWallMs_ = CivilToMs(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec) +
                 msPart;
}

int64_t RealClock::NowMs() {
  int64_t us = SteadyUs() - startSteadyUs_;
  // Scaling comes before the division to milliseconds, so fractions count: 1500 us at rate 10 is
  // 15 ms.
  if (rate_ != 1) us = static_cast<int64_t>(static_cast<double>(us) * rate_);
  return startWallMs_ + us / 1000;
}

int64_t RealClock::RealMs(int64_t clockMs) const {
  if (clockMs <= 0) return 0;
  if (rate_ == 1) return clockMs;
  // Rounding down could turn a short rest into a wait of 0 and make Delay spin. 25 ms at rate 10
  // becomes 3 ms.
  return static_cast<int64_t>(static_cast<double>(clockMs) / rate_ + 0.999);
}

// The program's sources are serviced meanwhile, as the interrupts went on
// during a DOS delay; nothing else runs.
void RealClock::Delay(uint32_t ms) {
  // The end is fixed once, so a wait that returns early is resumed for the rest and does not
  // lengthen the delay.
  const int64_t end = NowMs() + ms;
  for (int64_t left = ms; left > 0; left = end - NowMs()) BlockForWake(nullptr, 0, RealMs(left));
}

void RealClock::Idle() { WaitFor(nullptr, 0, kIdleLimitMs); }

int RealClock::WaitFor(pollfd* fds, size_t count, int64_t maxMs) {
  const int64_t now = NowMs();
  // The earlier of the caller's limit and the wake moment wins; one already past makes the wait 0.
  const int64_t until = std::min(now + std::max<int64_t>(maxMs, 0), TakeWakeMoment());
  return std::max(BlockForWake(fds, count, RealMs(until - now)), 0);
}

void TestClock::Idle() {
  TakeWakeMoment();
  nowMs_ += idleStepMs_;
}

int TestClock::WaitFor(pollfd* fds, size_t count, int64_t) {
  // Ready descriptors return without moving the time; a failed poll counts as none ready.
  int ready = count > 0 ? ::poll(fds, static_cast<nfds_t>(count), 0) : 0;
  if (ready > 0) return ready;
  Idle();
  return 0;
}

Clock& TheClock() {
  if (gClock) return *gClock;
  // Built on the first call that finds no clock installed, which is when KV_NOW and KV_CLOCK_RATE
  // are read.
  static RealClock real;
  return real;
}

void SetClock(Clock* clock) { gClock = clock; }

}  // namespace kv
