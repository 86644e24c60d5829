#include "platform/comms/event_timer.h"

#include <gtest/gtest.h>

#include "platform/comms/com_port.h"
#include "platform/comms/test_clock.h"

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
  DelayTicks(1);
  EXPECT_TRUE(t.Expired());
}

}  // namespace
}  // namespace kv
