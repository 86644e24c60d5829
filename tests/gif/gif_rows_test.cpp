#include "gif/gif_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace kv {
namespace {

std::vector<int> Steps(const GifRowPlan& plan, int calls) {
  GifRowStepper s;
  s.Start(plan);
  std::vector<int> out;
  for (int i = 0; i < calls; ++i) out.push_back(s.Next());
  return out;
}

TEST(GifRows, StraightAndInterlacedOrder) {
  EXPECT_EQ(Steps({.top = 5, .height = 4}, 6), (std::vector<int>{5, 6, 7, 8, -1, -1}));
  EXPECT_EQ(Steps({.top = 0, .height = 10, .interlaced = true}, 12),
            (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9, -1, -1}));
}

// Every row of an interlaced image of any height gets exactly one turn, and
// rows past its last pass are never drawn over its first ones.
TEST(GifRows, InterlacedEveryRowOnceForAnyHeight) {
  for (int h = 0; h <= 40; ++h) {
    std::vector<int> got = Steps({.top = 3, .height = h, .interlaced = true}, h + 5);
    std::vector<int> drawn(got.begin(), got.begin() + h);
    std::sort(drawn.begin(), drawn.end());
    std::vector<int> want(h);
    std::iota(want.begin(), want.end(), 3);
    EXPECT_EQ(drawn, want) << "height " << h;
    EXPECT_EQ(std::vector<int>(got.begin() + h, got.end()), std::vector<int>(5, -1)) << "height " << h;
  }
  // Height 3: the pass that would start at row 4 is left out.
  EXPECT_EQ(Steps({.top = 0, .height = 3, .interlaced = true}, 4), (std::vector<int>{0, 2, 1, -1}));
}

TEST(GifRows, RowsBelowTheScreenAreNotDrawn) {
  EXPECT_EQ(Steps({.top = 2, .height = 5, .screenHeight = 5}, 6), (std::vector<int>{2, 3, 4, -1, -1, -1}));
  EXPECT_EQ(Steps({.top = 0, .height = 8, .interlaced = true, .screenHeight = 3}, 8),
            (std::vector<int>{0, -1, 2, -1, 1, -1, -1, -1}));
}

// The doubled display: steps and first rows doubled, the image ending at
// row 480.
TEST(GifRows, DoubledRows) {
  std::vector<int> got = Steps({.top = 0, .height = 240, .doubled = true}, 241);
  for (int i = 0; i < 240; ++i) ASSERT_EQ(got[i], 2 * i);
  EXPECT_EQ(got[240], -1);
  got = Steps({.top = 0, .height = 240, .interlaced = true, .doubled = true}, 5);
  EXPECT_EQ(got, (std::vector<int>{0, 16, 32, 48, 64}));
  got = Steps({.top = 0, .height = 240, .interlaced = true, .doubled = true}, 241);
  EXPECT_EQ(got[30], 8) << "pass 2 starts at twice 4";
  std::vector<int> drawn(got.begin(), got.begin() + 240);
  std::sort(drawn.begin(), drawn.end());
  for (int i = 0; i < 240; ++i) ASSERT_EQ(drawn[i], 2 * i);
  EXPECT_EQ(got[240], -1);
}

}  // namespace
}  // namespace kv
