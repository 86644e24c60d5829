#pragma once
// The one clock of the program: BIOS-style ticks, the time of day, the date
// and delays. The real clock follows a steady clock from a starting moment
// (now, or KV_NOW), at a rate KV_CLOCK_RATE may raise for tests; the test
// clock moves only when the code waits.

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

inline constexpr uint32_t kTicksPerDay = 1573040;  // BIOS ticks from midnight to midnight
inline constexpr int kTicksPerSecond = 18;          // the round figure the system counts with

struct DosDate {
  int year = 1980;   // full year
  int month = 1;     // 1..12
  int day = 1;       // 1..31
  int dayOfWeek = 2; // 0 Sunday .. 6 Saturday
};

struct DosTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of local wall time since 1970-01-01 00:00:00 (no time zone
  // arithmetic: this is the civil time the user sees).
  virtual int64_t NowMs() = 0;
  // Waits the given time. The test clock just moves on.
  virtual void Delay(uint32_t ms) = 0;
  // Called by polling loops that found nothing to do. The real clock blocks
  // until something the program waits for can have happened (platform/dos/
  // wake.h): a byte, a key, a signal, a moment asked for with WakeBy, or a
  // second at most. The test clock moves on by its idle step.
  virtual void Idle() = 0;
  // Idle for a loop with descriptors of its own: waits at most maxMs of
  // clock time for one of `fds` (or what Idle waits for). The count of
  // ready descriptors in `fds`, 0 when none (the revents say which).
  virtual int WaitFor(pollfd* fds, size_t count, int64_t maxMs) = 0;

  // BIOS tick count since midnight, 0 .. kTicksPerDay-1.
  uint32_t Ticks();
  // Monotonic ticks that do not wrap at midnight (for elapsed times).
  int64_t TotalTicks();
  DosDate Date();
  DosTime Time();
};

// The longest an idle wait blocks with nothing asked for: what no
// descriptor and no timer can tell (the modem lines of a serial device) is
// looked at again after this much clock time.
inline constexpr int64_t kIdleLimitMs = 1000;

class RealClock : public Clock {
 public:
  // Starts at the moment KV_NOW names ("YYYY-MM-DD HH:MM:SS") when set and
  // valid, else at the system's local time. KV_CLOCK_RATE (a number from
  // 1 to 1000) makes the clock, every delay and every wait run that many
  // times faster than real time; the end-to-end tests use it.
  RealClock();
  int64_t NowMs() override;
  void Delay(uint32_t ms) override;
  void Idle() override;
  int WaitFor(pollfd* fds, size_t count, int64_t maxMs) override;
  double Rate() const { return rate_; }

 private:
  // Real milliseconds for a stretch of clock time, rounded up.
  int64_t RealMs(int64_t clockMs) const;

  int64_t startWallMs_;
  int64_t startSteadyUs_;
  double rate_ = 1;
};

// The rate KV_CLOCK_RATE names: 1 when unset or not a number from 1 to 1000.
double ClockRateFromEnv();

class TestClock : public Clock {
 public:
  explicit TestClock(int64_t startMs = 0) : nowMs_(startMs) {}
  int64_t NowMs() override { return nowMs_; }
  void Delay(uint32_t ms) override { nowMs_ += ms; }
  void Idle() override;
  // Looks at the descriptors without waiting; when none is ready, idles.
  int WaitFor(pollfd* fds, size_t count, int64_t maxMs) override;
  void Advance(int64_t ms) { nowMs_ += ms; }
  void Set(int64_t ms) { nowMs_ = ms; }
  void SetIdleStep(int64_t ms) { idleStepMs_ = ms; }

 private:
  int64_t nowMs_;
  int64_t idleStepMs_ = 10;
};

// The process-wide clock. Defaults to a RealClock; tests install their own.
Clock& TheClock();
// Installs a clock (not owned); nullptr goes back to the real clock.
void SetClock(Clock* clock);

// Civil time helpers, no time zones.
int64_t CivilToMs(int year, int month, int day, int hour, int minute, int second);
void MsToCivil(int64_t ms, DosDate& date, DosTime& time);
// Parses "YYYY-MM-DD HH:MM:SS"; false when malformed or out of range.
bool ParseCivil(const std::string& text, int64_t& ms);

// DOS packed date and time stamps, as find-first reports them.
uint16_t PackDosDate(int year, int month, int day);
uint16_t PackDosTime(int hour, int minute, int second);

}  // namespace kv
