#include "platform/kit/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/screen/screen_fixture.h"

namespace kv {
namespace {

ColourPairs TestColours() {
  ColourPairs c;
  c.Set(kTextPair, 0x1F, 0x07);
  c.Set(kFramePair, 0x1B, 0x0F);
  c.Set(kTitlePair, 0x1E, 0x70);
  c.Set(kShadowPair, 0x08, 0x07);
  c.Set(kScrollBarPair, 0x13, 0x07);
  c.Set(kSliderPair, 0x3F, 0x70);
  return c;
}

class Windows : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    S().Fill(S().Bounds(), '.', 0x07);
  }
  void TearDown() override {
    TheWindowStack().EraseAll();
    ScreenTest::TearDown();
  }
  // The code page 437 characters of n cells from (row, col).
  std::string Chars(int row, int col, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>(S().At(row, col + i).ch);
    return out;
  }
  // Rows top..bottom, columns left..right of the dump.
  std::string Picture(int left, int top, int right, int bottom) {
    std::string out;
    for (int r = top; r <= bottom; ++r) {
      std::string row;
      for (int c = left; c <= right; ++c) {
        Screen probe(1, 1);
        probe.Put(1, 1, S().At(r, c));
        row += probe.RowText(1).empty() ? " " : probe.RowText(1);
      }
      out += row + "\n";
    }
    return out;
  }
};

TEST_F(Windows, FramedWindowWithTitleFooterAndShadow) {
  Window w({5, 3, 18, 4}, TestColours(), kDefaultWindowOptions | kWinFramed | kWinShadow);
  w.SetFrame(kDoubleFrame);
  w.SetTitle(" Title ");
  w.SetFooter(" Press a key ");
  ASSERT_TRUE(w.Draw());
  w.WriteText(1, 2, "Hello");
  EXPECT_EQ(Picture(3, 1, 22, 7),
            "....................\n"
            ".╔═══ Title ════╗...\n"
            ".║ Hello        ║...\n"
            ".║              ║...\n"
            ".╚ Press a key ═╝...\n"
            "....................\n"
            "....................\n");
  // Frame, title and text attributes; the shadow darkens what lies under it.
  EXPECT_EQ(S().At(2, 4).attr, 0x1B);
  EXPECT_EQ(S().At(2, 10).attr, 0x1E);
  EXPECT_EQ(S().At(3, 7).attr, 0x1F);
  EXPECT_EQ(S().At(3, 20).attr, 0x08);  // right of the frame, from the second row
  EXPECT_EQ(S().At(3, 21).attr, 0x08);
  EXPECT_EQ(S().At(2, 20).attr, 0x07);
  EXPECT_EQ(S().At(6, 6).attr, 0x08);  // below, from the third column
  EXPECT_EQ(S().At(6, 5).attr, 0x07);
  EXPECT_EQ(S().At(6, 6).ch, '.');
  w.Erase();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(S().RowText(r), std::string(80, '.')) << r;
  EXPECT_EQ(S().At(6, 6).attr, 0x07);
}

TEST_F(Windows, AlternateFrameHasItsOwnTexts) {
  Window w({30, 10, 39, 10}, TestColours(), kWinFramed);
  w.SetFrame(kDoubleFrame, 0);
  w.SetTitle(" A ", 0);
  w.SetFooter(" hint ", 0);
  w.SetFrame(kSingleFrame, 1);
  w.SetTitle(" A ", 1);
  ASSERT_TRUE(w.Draw());
  EXPECT_EQ(Picture(29, 9, 40, 11), "╔═══ A ════╗\n║..........║\n╚══ hint ══╝\n");
  w.UseFrame(1);
  EXPECT_EQ(Picture(29, 9, 40, 11), "┌─── A ────┐\n│..........│\n└──────────┘\n");
}

TEST_F(Windows, TitleLongerThanTheFrameIsCut) {
  Window w({10, 10, 14, 10}, TestColours(), kWinFramed);
  w.SetTitle("a very long title");
  ASSERT_TRUE(w.Draw());
  EXPECT_EQ(Picture(9, 9, 15, 9), "┌a ver┐\n");
}

TEST_F(Windows, WindowsThatDoNotFitTheScreenAreNotMade) {
  struct Case {
    Rect r;
    uint32_t options;
    int status;
  } cases[] = {
      {{1, 1, 80, 25}, 0, 0},
      {{1, 1, 80, 25}, kWinFramed, kKitErrBadWindow},
      {{2, 2, 79, 24}, kWinFramed | kWinShadow, 0},  // a shadow may fall off the screen
      {{10, 5, 9, 5}, 0, kKitErrBadWindow},
      {{70, 10, 81, 10}, 0, kKitErrBadWindow},
  };
  for (const auto& c : cases) {
    Window w(c.r, TestColours(), c.options);
    EXPECT_EQ(w.Status(), c.status) << c.r.left << "," << c.r.top;
    EXPECT_EQ(w.Draw(), c.status == 0);
    w.Erase();
  }
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(S().RowText(r), std::string(80, '.')) << r;
}

class Recording : public Window {
 public:
  Recording(char name, const Rect& r, std::vector<char>& log)
      : Window(r, TestColours(), kDefaultWindowOptions | kWinFramed | kWinShadow), name_(name), log_(log) {}
  void Erase() override {
    if (IsShown()) log_.push_back(name_);
    Window::Erase();
  }

 private:
  char name_;
  std::vector<char>& log_;
};

TEST_F(Windows, StackErasesEveryWindowTopFirstAndRestoresTheScreen) {
  std::vector<char> order;
  Recording a('a', {5, 5, 30, 15}, order), b('b', {20, 8, 50, 18}, order), c('c', {10, 12, 60, 20}, order);
  ASSERT_TRUE(a.Draw());
  ASSERT_TRUE(b.Draw());
  ASSERT_TRUE(c.Draw());
  a.BringToFront();
  EXPECT_EQ(TheWindowStack().Top(), &a);
  TheWindowStack().EraseAll();
  EXPECT_EQ(order, (std::vector<char>{'a', 'c', 'b'}));
  EXPECT_EQ(TheWindowStack().Size(), 0u);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(S().RowText(r), std::string(80, '.')) << r;
  for (int r = 1; r <= 25; ++r)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(S().At(r, col).attr, 0x07) << r << "," << col;
}

TEST_F(Windows, ErasingOrRaisingAMiddleWindowLeavesTheOthersAsTheyLooked) {
  Window a({5, 5, 24, 10}, TestColours(), kDefaultWindowOptions | kWinFramed);
  Window b({15, 7, 34, 12}, TestColours(), kDefaultWindowOptions | kWinFramed | kWinShadow);
  Window c({25, 9, 44, 14}, TestColours(), kDefaultWindowOptions | kWinFramed);
  a.Draw();
  a.Fill({1, 1, 20, 6}, 'a', 0x1F);
  b.Draw();
  b.Fill({1, 1, 20, 6}, 'b', 0x1F);
  c.Draw();
  c.Fill({1, 1, 20, 6}, 'c', 0x1F);
  const std::string withC = Picture(24, 8, 46, 16);

  b.Erase();  // from the middle: a shows where b was, c is untouched
  EXPECT_EQ(S().At(8, 20).ch, 'a');
  EXPECT_EQ(S().At(11, 20).ch, 0xC4);  // a's bottom edge
  EXPECT_EQ(S().At(12, 20).ch, '.');
  EXPECT_EQ(Picture(24, 8, 46, 16), withC);  // c is untouched
  b.Draw();
  b.Fill({1, 1, 20, 6}, 'b', 0x1F);
  a.BringToFront();  // a comes over b and c; b and c keep their contents
  EXPECT_EQ(S().At(10, 24).ch, 'a');
  EXPECT_EQ(S().At(12, 30).ch, 'b');
  a.Erase();
  EXPECT_EQ(S().At(8, 20).ch, 'b');
  EXPECT_EQ(S().At(10, 24).ch, 'b');
  EXPECT_EQ(S().At(6, 6).ch, '.');
}

TEST_F(Windows, WritesToACoveredWindowShowWhenItIsUncovered) {
  Window below({5, 5, 40, 10}, TestColours(), kDefaultWindowOptions | kWinFramed);
  Window above({10, 6, 30, 8}, TestColours(), kDefaultWindowOptions | kWinFramed | kWinShadow);
  below.Draw();
  above.Draw();
  below.WriteText(2, 1, "0123456789012345678901234567890");  // under "above" from column 5
  EXPECT_EQ(S().At(6, 5).ch, '0');
  EXPECT_EQ(S().At(6, 9).ch, 0xB3);  // above's left edge still shows
  EXPECT_EQ(S().At(6, 15).ch, ' ');
  EXPECT_EQ(below.ReadCell(2, 11).ch, '0');  // the window knows what it holds
  // Under the shadow the new character shows, darkened.
  below.WriteText(4, 1, std::string(36, 'x'));
  EXPECT_EQ(S().At(8, 33).ch, 'x');
  EXPECT_EQ(S().At(8, 33).attr, 0x08);
  above.Erase();
  EXPECT_EQ(Chars(6, 5, 31), "0123456789012345678901234567890");
  EXPECT_EQ(S().At(8, 33).attr, 0x1F);
  EXPECT_EQ(S().At(8, 15).ch, 'x');
}

// The two cells at the start of a shadow's bottom row and the two at the
// top of its right side lie in what the window saved but outside what it
// covers: a write there shows at once and stays when the window goes.
TEST_F(Windows, WritesBesideAShadowStayWhenTheWindowGoes) {
  Window below({1, 1, 80, 25}, TestColours(), kDefaultWindowOptions);
  Window above({10, 6, 30, 8}, TestColours(), kDefaultWindowOptions | kWinFramed | kWinShadow);
  below.Draw();
  above.Draw();
  below.WriteText(10, 9, "ab");   // row 10, columns 9-10: left of the shadow's bottom row
  below.WriteText(5, 32, "cd");   // row 5, columns 32-33: above the shadow's right side
  EXPECT_EQ(Chars(10, 9, 2), "ab");
  EXPECT_EQ(Chars(5, 32, 2), "cd");
  above.Erase();
  EXPECT_EQ(Chars(10, 9, 2), "ab");
  EXPECT_EQ(Chars(5, 32, 2), "cd");
}

TEST_F(Windows, WritesUseWindowCoordinatesAndStayInside) {
  Window w({11, 6, 20, 8}, TestColours(), kDefaultWindowOptions);
  w.Draw();
  w.WriteText(1, -1, "abcdefghijklmn");
  w.WriteText(4, 1, "outside");
  w.WriteSwitching(3, 9, "\x01" "xyz", {0x10, 0x20, 0x30, 0x40});
  EXPECT_EQ(Chars(6, 11, 11), "cdefghijkl.");
  EXPECT_EQ(S().RowText(9), std::string(80, '.'));
  EXPECT_EQ(S().At(8, 19).ch, 'x');
  EXPECT_EQ(S().At(8, 19).attr, 0x20);
  EXPECT_EQ(S().At(8, 21).ch, '.');
  w.GotoXY(2, 3);
  EXPECT_EQ(S().CursorRow(), 7);
  EXPECT_EQ(S().CursorCol(), 13);
  EXPECT_EQ(w.CursorRow(), 2);
}

TEST_F(Windows, TeletypeOutputWrapsAndScrolls) {
  Window w({1, 2, 10, 4}, TestColours(), kDefaultWindowOptions);
  w.Draw();
  w.GotoXY(1, 1);
  w.WriteTty("line1\r\nline2\r\nabcdefghijKL\r\nend\b\bX");
  EXPECT_EQ(Chars(2, 1, 11), "abcdefghij.");
  EXPECT_EQ(Chars(3, 1, 11), "KL        .");
  EXPECT_EQ(Chars(4, 1, 11), "eXd       .");
  EXPECT_EQ(w.CursorRow(), 3);
  EXPECT_EQ(w.CursorCol(), 3);
}

// The same teletype output, a character at a time or in one piece, into an
// uncovered window or one that another partly covers (and its shadow's
// free corner), leaves the same cells and shows the same once uncovered.
TEST_F(Windows, TeletypeOutputIsTheSameCoveredOrNotAndOneCharacterAtATime) {
  const std::string text = "first line\r\nsecond, long enough to wrap\r\n\r\nx\by\r\nlast\r\nand more";
  auto run = [&](bool covered, bool oneByOne) {
    Window w({3, 3, 22, 6}, TestColours(), kDefaultWindowOptions);
    Window cover({10, 4, 30, 5}, TestColours(), kDefaultWindowOptions | kWinShadow);
    w.Draw();
    if (covered) cover.Draw();
    w.GotoXY(1, 1);
    if (oneByOne) {
      for (char c : text) w.WriteTty(std::string_view(&c, 1));
    } else {
      w.WriteTty(text);
    }
    std::string seen;
    for (int row = 1; row <= w.Height(); ++row)
      for (int col = 1; col <= w.Width(); ++col) seen += static_cast<char>(w.ReadCell(row, col).ch);
    seen += "@" + std::to_string(w.CursorRow()) + "," + std::to_string(w.CursorCol());
    cover.Erase();
    std::string shown = Picture(3, 3, 22, 6);
    w.Erase();
    return seen + "\n" + shown;
  };
  const std::string plain = run(false, false);
  EXPECT_EQ(plain.substr(0, 84),
            "                    "
            "y                   "
            "last                "
            "and more            @4,9");
  EXPECT_EQ(run(false, true), plain);
  EXPECT_EQ(run(true, false), plain);
  EXPECT_EQ(run(true, true), plain);
}

// Plain characters put one at a time go straight into the screen's cells
// along the row; whatever else changes between two of them, the next one
// lands where, and looks as, it would have without that short cut.
TEST_F(Windows, TeletypeCharactersOneAtATimeFollowEveryChangeBetweenThem) {
  ColourPairs other = TestColours();
  other.Set(kTextPair, 0x4E, 0x07);
  struct Case {
    const char* what;
    std::function<void(Window&)> between;
    const char* row3;  // screen row 3, columns 3..8, after "ab", the change and "cd"
    const char* row4;
    int cursorRow, cursorCol;
    int dRow, dCol;  // where "d" went, in the attribute below
    uint8_t dAttr;
  } cases[] = {
      {"nothing", [](Window&) {}, "abcd  ", "      ", 3, 7, 3, 6, 0x1F},
      {"cursor moved", [](Window& w) { w.GotoXY(2, 3); }, "ab    ", "  cd  ", 4, 7, 4, 6, 0x1F},
      {"a write elsewhere", [](Window&) { TheScreen().WriteText(20, 1, "zz", 0x07); }, "abcd  ", "      ", 3, 7,
       3, 6, 0x1F},
      {"colours changed", [&](Window& w) { w.SetColours(other); }, "abcd  ", "      ", 3, 7, 3, 6, 0x4E},
      // "c" lands in the new last column and wraps.
      {"interior narrowed", [](Window& w) { w.SetInterior({3, 3, 5, 6}); }, "abc   ", "d     ", 4, 4, 4, 3, 0x1F},
  };
  for (const Case& c : cases) {
    Window w({3, 3, 22, 6}, TestColours(), kDefaultWindowOptions);
    w.Draw();
    w.GotoXY(1, 1);
    uint64_t generation = S().Generation();
    for (char ch : std::string("ab")) {
      ASSERT_TRUE(w.PutTtyChar(ch)) << c.what;
      EXPECT_GT(S().Generation(), generation) << c.what;
      generation = S().Generation();
    }
    EXPECT_EQ(S().CursorCol(), 5) << c.what;
    EXPECT_EQ(w.CursorCol(), 3) << c.what;
    c.between(w);
    for (char ch : std::string("cd"))
      if (!w.PutTtyChar(ch)) w.WriteTty(std::string_view(&ch, 1));
    EXPECT_EQ(Chars(3, 3, 6), c.row3) << c.what;
    EXPECT_EQ(Chars(4, 3, 6), c.row4) << c.what;
    EXPECT_EQ(S().CursorRow(), c.cursorRow) << c.what;
    EXPECT_EQ(S().CursorCol(), c.cursorCol) << c.what;
    EXPECT_EQ(S().At(c.dRow, c.dCol).attr, c.dAttr) << c.what;
    EXPECT_EQ(S().At(3, 3).attr, 0x1F) << c.what;
    w.Erase();
  }

  // A window drawn over the row meanwhile, even one that writes nothing:
  // the characters under it go into what it saved and show when it goes.
  Window w({3, 3, 22, 6}, TestColours(), kDefaultWindowOptions);
  Window cover({5, 2, 10, 4}, TestColours(), 0);
  w.Draw();
  w.GotoXY(1, 1);
  ASSERT_TRUE(w.PutTtyChar('a'));
  ASSERT_TRUE(w.PutTtyChar('b'));
  cover.Draw();
  cover.WriteText(2, 4, "#");
  for (char ch : std::string("cd"))
    if (!w.PutTtyChar(ch)) w.WriteTty(std::string_view(&ch, 1));
  EXPECT_EQ(Chars(3, 3, 6), "ab   #");
  cover.Erase();
  EXPECT_EQ(Chars(3, 3, 6), "abcd  ");
}

TEST_F(Windows, ScrollBarSliderFollowsTheValue) {
  Window w({10, 5, 30, 14}, TestColours(), kWinFramed);  // ten rows of bar
  w.Draw();
  w.SetScrollBar(true);
  struct Case {
    int value, max, sliderRow;
  } cases[] = {{1, 100, 5}, {100, 100, 14}, {50, 99, 9}, {7, 1, 5}, {500, 100, 14}};
  for (const auto& c : cases) {
    w.SetScrollValue(c.value, c.max);
    for (int r = 5; r <= 14; ++r) {
      EXPECT_EQ(S().At(r, 31).ch, r == c.sliderRow ? 0xFE : 0xB0) << c.value << "/" << c.max << " row " << r;
    }
  }
  EXPECT_EQ(S().At(9, 31).attr, 0x13);
  w.SetScrollBar(false);
  EXPECT_EQ(S().At(9, 31).ch, 0xB3);
}

}  // namespace
}  // namespace kv
