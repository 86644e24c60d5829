#include "platform/kit/menu_model.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kLeft = 0x4B00, kRight = 0x4D00, kUp = 0x4800,
                   kDown = 0x5000, kHome = 0x4700, kEnd = 0x4F00;

// A bar "File Edit Quit"; File opens a pull-down with Open, a submenu
// "Recent ..." and Exit; Edit opens Copy and Paste.
struct Fixture {
  MenuModel m{true};
  int file = 0, recent = 0, edit = 0;
  Fixture() {
    m.Pane(0).top = 2;
    file = m.AddPane(3, 4, 14, 7);
    recent = m.AddPane(15, 6, 25, 7);
    edit = m.AddPane(9, 4, 18, 5);
    m.AddItem(0, {"File", 2, 1, 0, true, file});
    m.AddItem(0, {"Edit", 8, 1, 1, true, edit});
    m.AddItem(0, {"Quit", 14, 1, 5, true, -1});
    m.AddItem(file, {"Open", 1, 1, 10, true, -1});
    m.AddItem(file, {"Recent ...", 2, 1, 11, true, recent});
    m.AddSeparator(file, 3, SeparatorKind::kDouble);
    m.AddItem(file, {"eXit", 4, 2, 12, true, -1});
    m.AddItem(recent, {"One", 1, 1, 20, true, -1});
    m.AddItem(recent, {"Two", 2, 1, 21, true, -1});
    m.AddItem(edit, {"Copy", 1, 1, 30, true, -1});
    m.AddItem(edit, {"Paste", 2, 1, 31, true, -1});
  }
};

TEST(MenuModel, KeysWalkTheBarAndPullDowns) {
  Fixture f;
  MenuModel& m = f.m;
  EXPECT_EQ(m.HighlightedKey(), 0);
  EXPECT_EQ(m.HandleKey(kDown), MenuMove::kOpened);
  EXPECT_EQ(m.HighlightedKey(), 10);
  EXPECT_EQ(m.HandleKey(kUp), MenuMove::kMoved);  // wraps to the last item
  EXPECT_EQ(m.HighlightedKey(), 12);
  EXPECT_EQ(m.HandleKey(kDown), MenuMove::kMoved);
  EXPECT_EQ(m.HandleKey(kDown), MenuMove::kMoved);
  EXPECT_EQ(m.HighlightedKey(), 11);
  EXPECT_EQ(m.HandleKey(kRight), MenuMove::kOpened);  // into the submenu
  EXPECT_EQ(m.HighlightedKey(), 20);
  EXPECT_EQ(m.HandleKey(kLeft), MenuMove::kClosed);
  EXPECT_EQ(m.HighlightedKey(), 11);
  EXPECT_EQ(m.HandleKey(kRight), MenuMove::kOpened);
  EXPECT_EQ(m.HandleKey(kEsc), MenuMove::kClosed);
  EXPECT_EQ(m.HandleKey(kLeft), MenuMove::kMoved);  // File's pull-down to Quit's bar item
  EXPECT_EQ(m.OpenPanes().size(), 1u);
  EXPECT_EQ(m.HighlightedKey(), 5);
  EXPECT_EQ(m.HandleKey(kEnter), MenuMove::kChosen);
  EXPECT_EQ(m.ChosenKey(), 5);
  EXPECT_EQ(m.HandleKey(kEsc), MenuMove::kQuit);
}

TEST(MenuModel, SidewaysInAPullDownOpensTheNeighbour) {
  Fixture f;
  f.m.HandleKey(kEnter);
  EXPECT_EQ(f.m.HandleKey(kRight), MenuMove::kMoved);
  EXPECT_EQ(f.m.ActivePane(), f.edit);
  EXPECT_EQ(f.m.HighlightedKey(), 30);
}

TEST(MenuModel, HotLettersAndAltKeysChooseAtOnce) {
  Fixture f;
  MenuModel& m = f.m;
  EXPECT_EQ(m.HandleKey('e'), MenuMove::kOpened);  // Edit by its letter
  EXPECT_EQ(m.HandleKey('p'), MenuMove::kChosen);
  EXPECT_EQ(m.ChosenKey(), 31);
  m.CloseAll();
  EXPECT_EQ(m.HandleKey(0x1000), MenuMove::kChosen);  // Alt-Q on the bar
  EXPECT_EQ(m.ChosenKey(), 5);
  m.CloseAll();
  m.HandleKey('f');
  EXPECT_EQ(m.HandleKey('x'), MenuMove::kChosen);  // hot position 2 of "eXit"
  EXPECT_EQ(m.ChosenKey(), 12);
}

TEST(MenuModel, DisabledItemsAreSkippedAndCannotBeChosen) {
  Fixture f;
  MenuModel& m = f.m;
  EXPECT_TRUE(m.SetEnabled(11, false));
  EXPECT_FALSE(m.SetEnabled(99, false));
  EXPECT_FALSE(m.IsEnabled(11));
  m.HandleKey(kDown);
  m.HandleKey(kDown);
  EXPECT_EQ(m.HighlightedKey(), 12);  // Recent is passed over
  EXPECT_EQ(m.HandleKey('r'), MenuMove::kNone);
  m.SetEnabled(10, false);
  m.SetEnabled(12, false);
  EXPECT_EQ(m.HandleKey(kEnter), MenuMove::kNone);  // nothing left to choose
  EXPECT_EQ(m.HandleKey(kHome), MenuMove::kNone);
  m.SetEnabled(10, true);
  EXPECT_EQ(m.HandleKey(kHome), MenuMove::kMoved);
  EXPECT_EQ(m.HighlightedKey(), 10);
  EXPECT_EQ(m.HandleKey(kEnd), MenuMove::kNone);  // 10 is also the last enabled
}

TEST(MenuModel, ClicksHitItemsOfOpenPanesOnly) {
  Fixture f;
  MenuModel& m = f.m;
  EXPECT_EQ(m.Click(4, 4), MenuMove::kNone);  // File's pull-down is closed
  EXPECT_EQ(m.Click(9, 2), MenuMove::kOpened);  // "Edit" on the bar
  EXPECT_EQ(m.Click(12, 5), MenuMove::kChosen);  // its row 2
  EXPECT_EQ(m.ChosenKey(), 31);
  EXPECT_EQ(m.PaneAt(8, 3, true), f.edit);  // on its frame
  EXPECT_EQ(m.PaneAt(40, 10, true), -1);
}

TEST(MenuModel, HighlightOpensThePanesAboveAnItem) {
  Fixture f;
  MenuModel& m = f.m;
  ASSERT_TRUE(m.Highlight(21));
  EXPECT_EQ(m.OpenPanes(), (std::vector<int>{0, f.file, f.recent}));
  EXPECT_EQ(m.HighlightedKey(), 21);
  ASSERT_TRUE(m.Highlight(5));
  EXPECT_EQ(m.OpenPanes().size(), 1u);
  EXPECT_FALSE(m.Highlight(77));
}

TEST(MenuModel, AltKeyLetters) {
  EXPECT_EQ(AltKeyLetter(0x1E00), 'A');
  EXPECT_EQ(AltKeyLetter(0x2D00), 'X');
  EXPECT_EQ(AltKeyLetter(0x1000), 'Q');
  EXPECT_EQ(AltKeyLetter(0x3200), 'M');
  EXPECT_EQ(AltKeyLetter(0x7800), '1');
  EXPECT_EQ(AltKeyLetter(0x1E61), 0);  // a plain 'a'
  EXPECT_EQ(AltKeyLetter(0x4800), 0);
}

}  // namespace
}  // namespace kv
