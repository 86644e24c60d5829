/*
 * Checks the screen's cell grid, the code page 437 conversions and the choice between colour and
 * monochrome attributes. The screen tests write through one call and read back through others:
 * At() for a cell, RowText() and RowAttrs() for a row, DumpText() for the whole screen. Rows and
 * columns count from 1, and rectangles are left, top, right, bottom with both ends included. Each
 * ScreenCells test starts on a new 25-row, 80-column screen from the fixture.
 */
#include "platform/screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/screen/attributes.h"
#include "platform/screen/cp437.h"
#include "screen_fixture.h"

namespace kv {
namespace {

using ScreenCells = ScreenTest;

// Bytes 01h to 03h pick the second to fourth attribute and fill no cell, so the returned width
// counts shown characters only: the "F10-Menu" text has 10 bytes and returns 8.
TEST_F(ScreenCells, SwitchingWriteTakesNoColumnForSwitches) {
  const SwitchAttrs a = {0x1B, 0x1F, 0x9F, 0x4E};
  struct Case {
    // The literals are split after a switch byte where a hex digit follows, because a hex escape
    // takes in all the hex digits after it: \x01F10 would be read as one number.
    const char* text;
    const char* shown;
    std::vector<uint8_t> attrs;  // per shown cell
  } cases[] = {
      {"ab", "ab", {0x1B, 0x1B}},
      {"\x01" "F10\x01-Menu", "F10-Menu", {0x1F, 0x1F, 0x1F, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B}},
      {"\x03" "Forum Term\x03!", "Forum Term!",
       {0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x1B}},
      // Another switch while one is in force goes to that one; its second
      // occurrence goes back to the first attribute.
      {"a\x01" "b\x02" "c\x02" "d", "abcd", {0x1B, 0x1F, 0x9F, 0x1B}},
  };
  for (const auto& c : cases) {
    S().Clear();
    int used = S().WriteSwitching(3, 5, c.text, a);
    EXPECT_EQ(used, static_cast<int>(std::string(c.shown).size())) << c.text;
    // RowText() keeps leading blanks and drops trailing ones, so a start at column 5 shows as four
    // spaces.
    EXPECT_EQ(S().RowText(3), std::string(4, ' ') + c.shown) << c.text;
    for (size_t i = 0; i < c.attrs.size(); ++i)
      EXPECT_EQ(S().At(3, 5 + static_cast<int>(i)).attr, c.attrs[i]) << c.text << " cell " << i;
    // The cell after the last one shown must still have the cleared attribute, or the write ran
    // too far.
    EXPECT_EQ(S().At(3, 5 + static_cast<int>(c.attrs.size())).attr, 0x07) << c.text;
  }
}

TEST_F(ScreenCells, WritesAreClippedAtTheEdges) {
  // The six characters fall on columns -2 to 3, so a, b and c are lost and d lands in column 1.
  S().WriteText(1, -2, "abcdef", 0x1E);  // starts left of column 1
  EXPECT_EQ(S().RowText(1), "def");
  S().WriteText(2, 78, "xyz!", 0x1E);  // runs past column 80
  EXPECT_EQ(S().At(2, 78).ch, 'x');
  EXPECT_EQ(S().At(2, 80).ch, 'z');
  S().WriteText(0, 1, "gone", 0x1E);
  S().WriteText(26, 1, "gone", 0x1E);
  // The switch byte uses no column: a and b fill columns 79 and 80, and c is cut.
  S().WriteSwitching(25, 79, "\x01" "abc", {1, 2, 3, 4});
  EXPECT_EQ(S().RowText(25), std::string(78, ' ') + "ab");
  // The rectangle is cut to columns 75 to 80 and rows 24 to 25, so row 23 stays blank.
  S().Fill({75, 24, 90, 30}, '#', 0x70);
  EXPECT_EQ(S().At(25, 80).ch, '#');
  EXPECT_EQ(S().At(23, 80).ch, ' ');
  std::string dump = S().DumpText();
  EXPECT_EQ(dump.find("gone"), std::string::npos);
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
}

TEST_F(ScreenCells, CharactersOnlyAndAttributesOnlyKeepTheOtherHalf) {
  S().WriteText(4, 1, "hello", 0x4F);
  S().WriteChars(4, 2, "EL");
  // Five cells from column 4 reach column 8, past the end of "hello"; the blanks there take the
  // attribute too.
  S().WriteAttrs(4, 4, 5, 0x70);
  EXPECT_EQ(S().RowText(4), "hELlo");
  EXPECT_EQ(S().At(4, 2).attr, 0x4F);
  EXPECT_EQ(S().At(4, 3).attr, 0x4F);
  EXPECT_EQ(S().At(4, 4).attr, 0x70);
  EXPECT_EQ(S().At(4, 8).attr, 0x70);
  EXPECT_EQ(S().At(4, 8).ch, ' ');
}

TEST_F(ScreenCells, SaveAndRestoreARectangleIncludingOneCutByTheEdge) {
  // Each row gets its own letter, row 5 an F and row 25 a Z, so a row restored to the wrong place
  // would show.
  for (int r = 1; r <= 25; ++r) S().WriteText(r, 1, std::string(80, static_cast<char>('A' + r % 26)), 0x17);
  std::string before = S().DumpText();
  CellBlock inner = S().Save({10, 5, 20, 8});
  CellBlock edge = S().Save({70, 20, 90, 30});
  // The block keeps the rectangle as cut by the edge, 11 columns by 6 rows, and Restore() can use
  // it as it is.
  EXPECT_EQ(edge.rect, (Rect{70, 20, 80, 25}));
  S().Fill({1, 1, 80, 25}, ' ', 0x07);
  S().Restore(inner);
  S().Restore(edge);
  EXPECT_EQ(S().At(5, 10), (Cell{static_cast<uint8_t>('A' + 5), 0x17}));
  EXPECT_EQ(S().At(8, 21).ch, ' ');
  EXPECT_EQ(S().At(25, 80).ch, 'A' + 25 % 26);
  S().Restore(S().Save({1, 1, 80, 25}));
  for (int r = 1; r <= 25; ++r) S().WriteText(r, 1, std::string(80, static_cast<char>('A' + r % 26)), 0x17);
  EXPECT_EQ(S().DumpText(), before);
}

TEST_F(ScreenCells, ScrollingMovesRowsAndBlanksTheFreedOnes) {
  for (int r = 1; r <= 6; ++r) S().WriteText(r, 1, std::string(10, static_cast<char>('0' + r)), 0x07);
  // Only columns 2 to 5 of rows 2 to 5 move. Row 2 keeps its first 2, takes four 3s from row 3 and
  // keeps five more 2s; row 5 is left with a gap of four blanks in the new attribute.
  S().ScrollUp({2, 2, 5, 5}, 1, 0x1F);
  EXPECT_EQ(S().RowText(2), "2333322222");
  EXPECT_EQ(S().RowText(4), "4555544444");
  EXPECT_EQ(S().RowText(5).substr(0, 6), "5    5");
  EXPECT_EQ(S().At(5, 2).attr, 0x1F);
  EXPECT_EQ(S().RowText(6), "6666666666");
  S().ScrollDown({1, 1, 10, 6}, 2, 0x07);
  EXPECT_EQ(S().RowText(1), "");
  EXPECT_EQ(S().RowText(3), "1111111111");
  // A count above the rectangle's height blanks all of it.
  S().ScrollUp({1, 1, 10, 6}, 99, 0x07);
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(S().RowText(r), "") << r;
}

// Rows as wide as the screen move in one piece; the rows outside the
// rectangle and the blanks' attribute come out as with narrower ones.
TEST_F(ScreenCells, FullWidthScrollingMovesTheRowsBetweenItsEdgesOnly) {
  // Row r holds the letter 'A' + r, so row 1 is B and row 8 is I.
  auto fill = [&] {
    for (int r = 1; r <= 25; ++r) S().WriteText(r, 1, std::string(80, static_cast<char>('A' + r)), 0x07);
  };
  struct Case {
    bool up;
    int lines;
    std::vector<char> rows;  // rows 1..8 afterwards, ' ' for a blank one
  } cases[] = {
      {true, 1, {'B', 'D', 'E', 'F', 'G', ' ', 'H', 'I'}},
      {true, 3, {'B', 'F', 'G', ' ', ' ', ' ', 'H', 'I'}},
      {false, 2, {'B', ' ', ' ', 'C', 'D', 'E', 'H', 'I'}},
      {false, 5, {'B', ' ', ' ', ' ', ' ', ' ', 'H', 'I'}},
  };
  for (const Case& c : cases) {
    fill();
    if (c.up) S().ScrollUp({1, 2, 80, 6}, c.lines, 0x1E);
    else S().ScrollDown({1, 2, 80, 6}, c.lines, 0x1E);
    for (int r = 1; r <= 8; ++r) {
      const char want = c.rows[static_cast<size_t>(r - 1)];
      EXPECT_EQ(S().At(r, 1).ch, static_cast<uint8_t>(want)) << c.up << c.lines << " row " << r;
      EXPECT_EQ(S().At(r, 80).ch, static_cast<uint8_t>(want)) << c.up << c.lines << " row " << r;
      // Moved rows keep their own attribute, and only the freed rows take the one passed in.
      EXPECT_EQ(S().At(r, 40).attr, want == ' ' ? 0x1E : 0x07) << c.up << c.lines << " row " << r;
    }
  }
}

TEST_F(ScreenCells, RowsAndCursor) {
  // A row count that is refused leaves the screen as it was, while the accepted change to 50 rows
  // also clears it.
  EXPECT_FALSE(S().SetRows(30));
  EXPECT_EQ(S().Rows(), 25);
  S().WriteText(1, 1, "x", 0x07);
  ASSERT_TRUE(S().SetRows(50));
  EXPECT_EQ(S().Rows(), 50);
  EXPECT_EQ(S().RowText(1), "");
  S().WriteText(50, 1, "last", 0x07);
  EXPECT_EQ(S().RowText(50), "last");
  uint64_t g = S().Generation();
  S().SetCursor(10, 20);
  S().SetCursorShape(CursorShape::HalfBlock);
  EXPECT_EQ(S().CursorRow(), 10);
  EXPECT_EQ(S().CursorCol(), 20);
  EXPECT_EQ(S().GetCursorShape(), CursorShape::HalfBlock);
  // Cursor changes alone raise the generation, so a caller that compares generations notices them
  // even when no cell changed.
  EXPECT_GT(S().Generation(), g);
}

TEST_F(ScreenCells, DumpShowsCodePage437Glyphs) {
  S().WriteText(1, 1, "\xC9\xCD\xBB \xDA\xC4\xBF \xB0\xB1\xB2\xDB \x10\x11\x1E\x1F \xFE \x82", 0x07);
  EXPECT_EQ(S().RowText(1), "╔═╗ ┌─┐ ░▒▓█ ►◄▲▼ ■ é");
  // A zero byte is a cell like the others: it dumps as a space but keeps its attribute.
  S().WriteText(2, 1, std::string(1, '\0') + "x", 0x77);
  EXPECT_EQ(S().RowText(2), " x");
  EXPECT_EQ(S().RowAttrs(2).substr(0, 5), "77 77");
}

TEST(Cp437, EveryHighCharacterRoundTripsThroughUnicode) {
  for (int c = 0x80; c <= 0xFF; ++c) {
    // The way back can give the same byte only if no two high characters share a Unicode value.
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c))), c) << c;
    std::string one(1, static_cast<char>(c));
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one)), one) << c;
  }
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);  // the euro sign has no place
  // The three bytes of the euro sign become one question mark, and so does C3h, a lead byte with
  // nothing after it.
  EXPECT_EQ(Utf8ToCp437("a\xE2\x82\xAC" "b\xC3"), "a?b?");
}

TEST(Monochrome, TheSwitchPicksTheMonochromeMember) {
  SetMonochrome(false);
  EXPECT_EQ(ColorMono(0x1E, 0x07), 0x1E);
  SetMonochrome(true);
  EXPECT_EQ(ColorMono(0x1E, 0x07), 0x07);
  // The switch is global, so it is put back for the tests that follow.
  SetMonochrome(false);
}

}  // namespace
}  // namespace kv
