/*
 * Checks the calendar conversions, the BIOS-style tick count and the choice of the current clock.
 * Most tests use a TestClock that moves only when told to, so results are exact; KV_NOW gives the
 * real clock a known start.
 */
#include "platform/dos/clock.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Clock, CivilRoundTripAcrossMonthAndYearEnds) {
  struct Case {
    // dow counts from 0 for Sunday: 1999-12-31 was a Friday, 5.
    int y, mo, d, h, mi, s, dow;
  } cases[] = {
      {1999, 12, 31, 23, 59, 59, 5}, {2000, 1, 1, 0, 0, 0, 6},  {2000, 2, 29, 12, 0, 0, 2},
      {1993, 3, 5, 7, 4, 9, 5},      {2026, 12, 27, 11, 30, 0, 0}, {1980, 1, 1, 0, 0, 0, 2},
  };
  for (const auto& c : cases) {
    DosDate d;
    DosTime t;
    MsToCivil(CivilToMs(c.y, c.mo, c.d, c.h, c.mi, c.s), d, t);
    EXPECT_EQ(d.year, c.y);
    EXPECT_EQ(d.month, c.mo);
    EXPECT_EQ(d.day, c.d);
    EXPECT_EQ(d.dayOfWeek, c.dow) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(t.hour, c.h);
    EXPECT_EQ(t.minute, c.mi);
    EXPECT_EQ(t.second, c.s);
  }
}

TEST(Clock, ParseCivilRejectsMalformedAndOutOfRange) {
  int64_t ms = 0;
  EXPECT_TRUE(ParseCivil("1999-12-31 23:59:59", ms));
  EXPECT_EQ(ms, CivilToMs(1999, 12, 31, 23, 59, 59));
  // 1999 was not a leap year, and 1979 lies before 1980, the first DOS year.
  for (const char* bad : {"", "1999-12-31", "1999-13-01 00:00:00", "1999-02-29 00:00:00", "2000-01-01 24:00:00",
                          "2000-01-01 00:00:00x", "1979-12-31 00:00:00"}) {
    EXPECT_FALSE(ParseCivil(bad, ms)) << bad;
  }
  EXPECT_TRUE(ParseCivil("2000-02-29 00:00:00", ms));
}

TEST(Clock, TestClockTicksWrapAtMidnight) {
  TestClock clock(CivilToMs(1999, 12, 31, 23, 59, 59));
  uint32_t before = clock.Ticks();
  int64_t totalBefore = clock.TotalTicks();
  // A second is about 18.2 ticks, so one second before midnight is within the last 19.
  EXPECT_GE(before, kTicksPerDay - 19);
  EXPECT_LT(before, kTicksPerDay);
  clock.Delay(2000);
  EXPECT_LT(clock.Ticks(), 19u);
  EXPECT_EQ(clock.Date().year, 2000);
  EXPECT_EQ(clock.Date().day, 1);
  // The total keeps counting through midnight: about two seconds of ticks.
  int64_t elapsed = clock.TotalTicks() - totalBefore;
  // Two seconds are about 36.4 ticks; the margin allows for rounding in both readings.
  EXPECT_GE(elapsed, 35);
  EXPECT_LE(elapsed, 38);
}

TEST(Clock, TicksRunAtBiosRate) {
  TestClock clock(CivilToMs(2000, 1, 1, 0, 0, 0));
  EXPECT_EQ(clock.Ticks(), 0u);
  clock.Advance(3600 * 1000);
  EXPECT_EQ(clock.Ticks(), 65543u);  // 1573040 / 24, rounded down
  clock.Advance(11 * 3600 * 1000);
  EXPECT_EQ(clock.Ticks(), 1573040u / 2);
}

TEST(Clock, RealClockHonoursKvNow) {
  setenv("KV_NOW", "2001-02-03 04:05:06", 1);
  RealClock clock;
  // The clock has taken its start time by now, so the variable can go.
  unsetenv("KV_NOW");
  DosDate d = clock.Date();
  DosTime t = clock.Time();
  EXPECT_EQ(d.year, 2001);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 3);
  EXPECT_EQ(t.hour, 4);
  EXPECT_EQ(t.minute, 5);
  // Real time runs on, so the second may already be 7.
  EXPECT_LE(t.second - 6, 1);
}

TEST(Clock, InstalledClockIsTheClock) {
  TestClock clock(CivilToMs(2000, 1, 1, 12, 0, 0));
  SetClock(&clock);
  EXPECT_EQ(&TheClock(), &clock);
  TheClock().Delay(1000);
  EXPECT_EQ(clock.Time().second, 1);
  // Must come before the local clock is destroyed, or TheClock would refer to a dead object.
  SetClock(nullptr);
  EXPECT_NE(&TheClock(), &clock);
}

}  // namespace
}  // namespace kv
