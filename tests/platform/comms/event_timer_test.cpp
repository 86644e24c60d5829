/*
 * Checks tick and millisecond conversion and the timer's expiry on a test clock moved by hand or
 * by the delay calls, then the wake request that an unexpired timer leaves for the next idle wait.
 */
#include "platform/comms/event_timer.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/comms/com_port.h"
#include "platform/comms/test_clock.h"
#include "platform/dos/wake.h"

namespace kv {
namespace {

TEST(EventTimer, TicksAndMillisecondsOnTheClock) {
  ScopedTestClock tc;
  EXPECT_EQ(TicksToMs(18), 989);  // 18 ticks are a little under a second
  EXPECT_EQ(TicksToMs(1573040), 86400000);
  EXPECT_EQ(MsToTicks(1000), 18);

  EventTimer t;
  t.StartTicks(96);
  EXPECT_FALSE(t.Expired());
  EXPECT_EQ(t.RemainingMs(), TicksToMs(96));
  // One millisecond short of the end, so the next step shows that expiry includes the exact end
  // moment.
  tc.clock.Advance(TicksToMs(96) - 1);
  EXPECT_FALSE(t.Expired());
  EXPECT_EQ(t.RemainingMs(), 1);
  tc.clock.Advance(1);
  EXPECT_TRUE(t.Expired());
  EXPECT_EQ(t.RemainingMs(), 0);
  EXPECT_EQ(t.ElapsedTicks(), 96);

  t.StartSeconds(15);
  DelayMs(14999);
  EXPECT_FALSE(t.Expired());
  // One tick is about 55 ms, which carries 14999 past 15000.
  DelayTicks(1);
  EXPECT_TRUE(t.Expired());
}

TEST(EventTimer, ATimerLookedAtBeforeItsEndAsksTheNextWaitToEndThen) {
  ScopedTestClock tc;
  // Empties any request left earlier, so the moment read below comes from this timer.
  TakeWakeMoment();
  EventTimer t;
  t.StartMs(5000);
  EXPECT_FALSE(t.Expired());
  EXPECT_EQ(TakeWakeMoment(), tc.clock.NowMs() + 5000);
  tc.clock.Advance(5000);
  EXPECT_TRUE(t.Expired());
  EXPECT_EQ(TakeWakeMoment(), INT64_MAX) << "an expired timer asks for nothing";
}

}  // namespace
}  // namespace kv
