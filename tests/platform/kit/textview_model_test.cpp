/*
 * Plays scripted keys into a text view model and checks the first row and column shown, the
 * position text, and the rows padded or cut to the view's width.
 */
#include "platform/kit/textview_model.h"

#include <gtest/gtest.h>

#include "platform/kit/textview.h"
#include "script_commands.h"

namespace kv {
namespace {

using testutil::ScriptCommands;

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST(TextViewModel, KeysMoveTheViewAndStopAtTheText) {
  struct Case {
    int count;
    const char* keys;
    int top, left;
    const char* position;
  } cases[] = {
      {30, "", 1, 0, "Line 1 of 30"},
      {30, "<Down><Down>", 3, 0, "Line 3 of 30"},
      {30, "<Up>", 1, 0, "Line 1 of 30"},
      {30, "<PgDn>", 11, 0, "Line 11 of 30"},
      {30, "<PgDn><PgDn><PgDn>", 21, 0, "Line 21 of 30"},  // the last page, full
      {30, "<End><Up>", 20, 0, "Line 20 of 30"},
      {30, "<End><Home>", 1, 0, "Line 1 of 30"},
      {30, "<Ctrl-End><PgUp>", 11, 0, "Line 11 of 30"},
      {5, "<PgDn><End>", 1, 0, "Line 1 of 5"},  // a text shorter than the view does not move
      {30, "<Right><Right>", 1, 2, "Line 1 of 30, Col 3"},
      {30, "<Right><Left><Left>", 1, 0, "Line 1 of 30"},
      {0, "<Down>", 1, 0, "Line 0 of 0"},
  };
  for (const auto& c : cases) {
    // The view is 10 rows by 5 columns. With 30 lines the last full page starts at 30 - 10 + 1 =
    // 21, where End and repeated PgDn stop.
    TextViewModel m(10, 5);
    m.SetLines(Numbered(c.count));
    for (const auto& k : ScriptCommands(TextKeyTable(), c.keys)) EXPECT_TRUE(m.HandleCommand(k.command)) << c.keys;
    EXPECT_EQ(m.Top(), c.top) << c.keys;
    EXPECT_EQ(m.Left(), c.left) << c.keys;
    EXPECT_EQ(m.PositionText(), c.position) << c.keys;
  }
}

TEST(TextViewModel, VisibleRowsArePaddedAndCut) {
  TextViewModel m(3, 6);
  m.SetLines({"short", "a longer line", ""});
  EXPECT_EQ(m.Visible(1), "short ");
  EXPECT_EQ(m.Visible(2), "a long");
  EXPECT_EQ(m.Visible(3), "      ");
  // The longest line has 13 characters and the view shows 6, so 13 - 6 = 7.
  EXPECT_EQ(m.MaxLeft(), 7);
  // Three lines exactly fill the three rows, so 9 is brought back to 1.
  m.SetTop(9);
  EXPECT_EQ(m.Top(), 1);
  EXPECT_FALSE(m.HandleCommand(3));  // select is not the viewer's
}

}  // namespace
}  // namespace kv
