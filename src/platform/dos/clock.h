#pragma once
// The one clock of the program: BIOS-style ticks, the time of day, the date
// and delays. The real clock follows a steady clock from a starting moment
// (now, or KV_NOW); the test clock moves only when the code waits.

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
  // Called by polling loops that found nothing to do. The real clock sleeps a
  // moment; the test clock moves on by its idle step.
  virtual void Idle() = 0;

  // BIOS tick count since midnight, 0 .. kTicksPerDay-1.
  uint32_t Ticks();
  // Monotonic ticks that do not wrap at midnight (for elapsed times).
  int64_t TotalTicks();
  DosDate Date();
  DosTime Time();
};

class RealClock : public Clock {
 public:
  // Starts at the moment KV_NOW names ("YYYY-MM-DD HH:MM:SS") when set and
  // valid, else at the system's local time.
  RealClock();
  int64_t NowMs() override;
  void Delay(uint32_t ms) override;
  void Idle() override;

 private:
  int64_t startWallMs_;
  int64_t startSteadyMs_;
};

class TestClock : public Clock {
 public:
  explicit TestClock(int64_t startMs = 0) : nowMs_(startMs) {}
  int64_t NowMs() override { return nowMs_; }
  void Delay(uint32_t ms) override { nowMs_ += ms; }
  void Idle() override { nowMs_ += idleStepMs_; }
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
