/*
 * Checks the date and time strings against a clock set by hand, so the results don't depend on
 * when the tests run. The fixture installs its clock before the test body, each case sets a
 * moment, and the strings are then read at that moment.
 */
#include "shared/dates.h"

#include <gtest/gtest.h>

#include "platform/dos/clock.h"

namespace kv {
namespace {

class WithClock : public ::testing::Test {
 protected:
  void SetUp() override { SetClock(&clock_); }
  // The clock is a member of the fixture, so it has to be uninstalled before it is destroyed.
  void TearDown() override { SetClock(nullptr); }
  void At(int y, int mo, int d, int h, int mi, int s) { clock_.Set(CivilToMs(y, mo, d, h, mi, s)); }
  TestClock clock_;
};

TEST_F(WithClock, DateAndTimeStrings) {
  struct Case {
    int y, mo, d, h, mi, s;
    const char* date;
    const char* time;
  } cases[] = {
      {1993, 3, 5, 7, 4, 9, "05-Mar-93", "07:04:09"},   {1999, 12, 31, 13, 5, 0, "31-Dec-99", "13:05:00"},
      {2000, 1, 1, 0, 0, 0, "01-Jan-00", "00:00:00"},   {2000, 2, 29, 23, 59, 59, "29-Feb-00", "23:59:59"},
      {2024, 4, 30, 12, 0, 0, "30-Apr-24", "12:00:00"}, {2009, 11, 9, 9, 9, 9, "09-Nov-09", "09:09:09"},
  };
  for (const auto& c : cases) {
    At(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(DateString(), c.date);
    EXPECT_EQ(TimeString(), c.time);
  }
  // Across the month and year ends as the clock runs on.
  At(1999, 12, 31, 23, 59, 59);
  clock_.Delay(1000);
  EXPECT_EQ(DateString(), "01-Jan-00");
  EXPECT_EQ(TimeString(), "00:00:00");
  At(2001, 2, 28, 23, 59, 59);
  // Ends 500 ms past midnight; 2001 is no leap year, so 28 February runs into 1 March.
  clock_.Delay(1500);
  EXPECT_EQ(DateString(), "01-Mar-01");
}

}  // namespace
}  // namespace kv
