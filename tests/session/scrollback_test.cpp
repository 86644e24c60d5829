/*
 * Checks two parts of the scrollback without a window or a screen: the bounded list that keeps the
 * newest lines, and the pager that works out which line stands at the top of the page. Positions
 * count from 0 in both.
 */
#include "session/scrollback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>


namespace kv {
namespace {

TEST(ScrollbackTest, TheLineAfterTheLimitDropsTheOldest) {
  BoundedLineList list(400);
  // One line more than the list holds: the first goes and the others move down a place.
  for (int i = 1; i <= 401; ++i) list.AppendLine("line " + std::to_string(i));
  ASSERT_EQ(list.Size(), 400u);
  EXPECT_EQ(list.Line(0), "line 2");
  EXPECT_EQ(list.Line(399), "line 401");
  list.ClearLineList();
  EXPECT_TRUE(list.Empty());
}

TEST(ScrollbackTest, LowMemoryDropsOldLinesAndNeverLoops) {
  BoundedLineList list(400);
  int64_t freeBytes = 100000;
  list.SetFreeMemoryProbe([&] { return freeBytes; });
  for (int i = 0; i < 5; ++i) list.AppendLine("x");
  freeBytes = BoundedLineList::kLowMemoryBytes;  // not below: nothing dropped
  list.AppendLine("y");
  EXPECT_EQ(list.Size(), 6u);

  // The probe reports low memory however much is dropped, so the dropping has to stop by itself
  // once the older lines are gone.
  freeBytes = BoundedLineList::kLowMemoryBytes - 1;  // memory that never comes back
  list.AppendLine("newest");
  ASSERT_EQ(list.Size(), 1u) << "every older line goes, the new one stays";
  EXPECT_EQ(list.Line(0), "newest");
  list.ClearLineList();
  list.AppendLine("into an empty list");
  EXPECT_EQ(list.Size(), 1u);
}

TEST(ScrollbackTest, ReviewPagesEndAtTheNewestLine) {
  struct Case {
    size_t lines, height, startTop;
  } cases[] = {
      {0, 23, 0}, {5, 23, 0}, {23, 23, 0}, {24, 23, 1}, {25, 23, 2}, {400, 23, 377},
  };
  // The last top is lines minus height, or 0 when all lines fit: 24 - 23 = 1.
  for (const Case& c : cases) {
    ScrollbackPager pager(c.lines, c.height);
    EXPECT_EQ(pager.Top(), c.startTop) << c.lines << " lines";
    EXPECT_EQ(pager.LastTop(), c.startTop) << "the review opens on the last page";
    if (c.lines > 0) {
      EXPECT_EQ(pager.Top() + std::min(c.lines, c.height), c.lines) << "the last line is on it";
    }
  }

  // 100 lines give a last top of 77. A page is a full 23 lines, from 77 to 54 and from 53 to 76;
  // the next page down would reach 99 and stops at 77.
  ScrollbackPager p(100, 23);
  p.Down();
  EXPECT_EQ(p.Top(), 77u) << "no further than the last page";
  p.PageUp();
  EXPECT_EQ(p.Top(), 54u);
  p.Up();
  EXPECT_EQ(p.Top(), 53u);
  p.PageDown();
  EXPECT_EQ(p.Top(), 76u);
  p.PageDown();
  EXPECT_EQ(p.Top(), 77u);
  p.Home();
  EXPECT_EQ(p.Top(), 0u);
  p.Up();
  p.PageUp();
  EXPECT_EQ(p.Top(), 0u);
  p.End();
  EXPECT_EQ(p.Top(), 77u);
}

}  // namespace
}  // namespace kv
