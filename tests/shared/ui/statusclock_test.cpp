/*
 * Moves a test clock by hand and checks the status clock, the online timers, the wake moments and
 * the tick arithmetic. Nothing is drawn until RefreshClock runs, so the tests advance the time,
 * refresh, and then read the screen. SetClock stops running timers and so has to come before
 * StartTimer.
 */
#include "shared/ui/statusclock.h"

#include <gtest/gtest.h>

#include "platform/dos/wake.h"
#include "testutil/ui_rig.h"

namespace kv {
namespace {

using testutil::UiRig;

TEST(StatusClock, DrawsFromTheNextSecondWithABlinkingSeparator) {
  UiRig rig;
  rig.screen().WriteText(1, 70, "xxxxxxxxxxx", 0x30);
  rig.clock().Set(CivilToMs(2026, 12, 27, 17, 9, 0));
  SetClock("Hh:mmt", 1, 74);
  RefreshClock();
  EXPECT_EQ(rig.Chars(1, 74, 6), "xxxxxx");  // the same second: not yet
  rig.clock().Advance(1000);
  RefreshClock();
  // 17:09:01 is 5 in the afternoon, padded to two columns.
  EXPECT_EQ(rig.Chars(1, 74, 6), " 5 09p");  // odd second: no separator
  EXPECT_EQ(rig.Attr(1, 74), 0x30);          // characters only
  rig.clock().Advance(1000);
  RefreshClock();
  EXPECT_EQ(rig.Chars(1, 74, 6), " 5:09p");
  rig.clock().Set(CivilToMs(2026, 12, 28, 0, 0, 0));
  RefreshClock();
  EXPECT_EQ(rig.Chars(1, 74, 6), "12:00a");
  EXPECT_EQ(rig.Chars(1, 70, 4), "xxxx");
}

TEST(StatusClock, WaitsEndInTimeForTheNextSecondAndForATickTimer) {
  UiRig rig;
  rig.clock().Set(CivilToMs(2026, 12, 27, 17, 9, 0) + 250);
  SetClock("Hh:mmt", 1, 74);
  TakeWakeMoment();
  RefreshClock();
  // From 250 ms past the second, the wait may last only until the next full second.
  EXPECT_EQ(TakeWakeMoment(), CivilToMs(2026, 12, 27, 17, 9, 1));
  TickTimer t;
  t.Start(18);
  EXPECT_FALSE(t.Expired());
  const int64_t wake = TakeWakeMoment();
  // At that moment the 18 ticks have passed, at most a tick late.
  rig.clock().Set(wake);
  EXPECT_TRUE(t.Expired());
  // A tick is about 55 ms, so 56 ms earlier is more than one tick short and the timer must still
  // run.
  rig.clock().Set(wake - 56);
  EXPECT_FALSE(t.Expired());
}

TEST(StatusClock, TimerCountsAcrossMidnight) {
  UiRig rig;
  rig.clock().Set(CivilToMs(2026, 12, 27, 23, 59, 50));
  SetClock("Hh:mmt", 1, 74);
  StartTimer(kOnlineTimer, 25, 72);
  EXPECT_TRUE(TimerRunning(kOnlineTimer));
  rig.clock().Advance(25'000);
  // The clock now stands at 00:00:15, less than the start, yet 25 seconds have passed.
  EXPECT_EQ(TimerSeconds(kOnlineTimer), 25u);
  RefreshClock();
  EXPECT_EQ(rig.Chars(25, 72, 8), "00:00:25");
  rig.clock().Advance(3600'000 + 40'000);
  RefreshClock();
  // 25 + 3600 + 40 seconds are 3665, or 1:01:05.
  EXPECT_EQ(rig.Chars(25, 72, 8), "01:01:05");
  StopTimer(kOnlineTimer);
  rig.clock().Advance(10'000);
  RefreshClock();
  EXPECT_EQ(rig.Chars(25, 72, 8), "01:01:05");  // the last value stays
  EXPECT_FALSE(TimerRunning(kOnlineTimer));
}

TEST(StatusClock, SetClockStopsTheTimersAndAdvanceLeavesTimeAwayOut) {
  UiRig rig;
  rig.clock().Set(CivilToMs(2026, 12, 27, 10, 0, 0));
  SetClock("Hh:mmt", 1, 74);
  StartTimer(1, 3, 1);
  StartTimer(2, 4, 1);
  rig.clock().Advance(125'000);  // a shell of 2 minutes 5 seconds
  AdvanceTimer(1, 125);
  AdvanceTimer(3, 125);  // not running: nothing
  // Timer 1 is moved on by the 125 seconds away and so shows none of them, while timer 2 counts
  // them all.
  EXPECT_EQ(TimerSeconds(1), 0u);
  EXPECT_EQ(TimerSeconds(2), 125u);
  SetClock("Hh:mmt", 1, 74);
  EXPECT_FALSE(TimerRunning(1));
  EXPECT_FALSE(TimerRunning(2));
}

TEST(StatusClock, TickArithmetic) {
  EXPECT_EQ(SecondsToTicks(65), 1183u);
  EXPECT_EQ(TicksToSeconds(1183), 65u);
  EXPECT_EQ(TicksToSeconds(0), 0u);
  // The later count is the smaller one, so midnight lies between: 10 ticks before it and 5 after.
  EXPECT_EQ(ElapsedTicksBetween(kTicksPerDay - 10, 5), 15u);
  EXPECT_EQ(ElapsedTicksBetween(100, 250), 150u);
}

}  // namespace
}  // namespace kv
