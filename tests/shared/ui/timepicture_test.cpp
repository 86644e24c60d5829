#include "shared/ui/timepicture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

uint32_t At(int h, int m, int s) { return static_cast<uint32_t>(h * 3600 + m * 60 + s); }

TEST(TimePicture, FormatsRunsPaddingAndTwelveHourMark) {
  struct Case {
    const char* picture;
    uint32_t seconds;
    const char* expected;
  } cases[] = {
      {"Hh:mmt", At(5, 9, 0), " 5:09a"},
      {"Hh:mmt", At(0, 0, 0), "12:00a"},     // midnight shows 12 a
      {"Hh:mmt", At(12, 0, 0), "12:00p"},    // noon is p
      {"Hh:mmt", At(13, 45, 59), " 1:45p"},
      {"Hh:mmt", At(23, 59, 59), "11:59p"},
      {"Hh:mmt", At(11, 59, 59), "11:59a"},
      {"hh:mm:ss", 65, "00:01:05"},
      {"hh:mm:ss", At(23, 59, 59), "23:59:59"},
      {"hh:mm:ss", 86400 + 3600, "01:00:00"},  // a day and an hour
      {"HH:MM:SS", At(7, 3, 0), " 7: 3: 0"},
      {"h:m", At(14, 5, 0), "4:5"},           // a short run keeps the low digits
      {"[hh]", At(9, 0, 0), "[09]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatTimePicture(c.picture, c.seconds), c.expected) << c.picture << " " << c.seconds;
  }
}

}  // namespace
}  // namespace kv
