#include "session/scrollback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "session/receive_buffers.h"

namespace kv {
namespace {

TEST(ScrollbackTest, TheLineAfterTheLimitDropsTheOldest) {
  BoundedLineList list(400);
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
  for (const Case& c : cases) {
    ScrollbackPager pager(c.lines, c.height);
    EXPECT_EQ(pager.Top(), c.startTop) << c.lines << " lines";
    EXPECT_EQ(pager.LastTop(), c.startTop) << "the review opens on the last page";
    if (c.lines > 0) {
      EXPECT_EQ(pager.Top() + std::min(c.lines, c.height), c.lines) << "the last line is on it";
    }
  }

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

TEST(ReceiveBufferTest, KeepsTheLast251Characters) {
  ReceiveBuffer b;
  std::string all;
  for (int i = 0; i < 300; ++i) {
    char c = static_cast<char>(' ' + i % 90);
    all += c;
    b.Append(c);
    if (i == 249) {
      EXPECT_EQ(b.Size(), 250u);
    }
    if (i == 250) {
      EXPECT_EQ(b.Size(), 251u) << "the 251st is still added";
    }
  }
  EXPECT_EQ(b.Text(), all.substr(49));
  EXPECT_EQ(b.Appended(), 300u);
  b.Clear();
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Appended(), 0u);
}

TEST(PromptMatchTest, NewestCharacterAndThePromptAnywhere) {
  struct Case {
    const char* buffer;
    const char* prompt;
    bool match;
  } cases[] = {
      {"User ID:", "ID:", true},
      {"ID: x", "ID:", false},           // the newest character is not ':'
      {"OK then OCK", "OK", true},       // OK stands earlier, a later K ends it
      {"then K", "OK", false},
      {"abc", "", false},                // an empty prompt never matches
      {"", ":", false},
      {"!", "!", true},
      {"\n!", "\n!", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PromptMatches(c.buffer, c.prompt), c.match) << c.buffer << " / " << c.prompt;
}

TEST(PromptMatchTest, FirstRegisteredWinsAndTakingEmptiesTheList) {
  PromptList list;
  list.Add("ID:", 1);
  list.Add(":", 2);
  ASSERT_NE(list.Match("User ID:"), nullptr);
  EXPECT_EQ(list.Match("User ID:")->index, 1);
  EXPECT_EQ(list.Match("Name:")->index, 2);
  EXPECT_EQ(list.Match("none"), nullptr);

  list.Add(std::string(100, 'p'), 3);
  EXPECT_EQ(list.Prompts().back().text.size(), 79u);

  PromptList taken = list.Take();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(taken.Size(), 3u);
}

}  // namespace
}  // namespace kv
