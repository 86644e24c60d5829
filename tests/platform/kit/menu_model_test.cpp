/*
 * Drives the menu model by commands and clicks, without a screen, and checks what each step
 * returns and which item is highlighted after it. Keys go through Press, which turns a key code
 * into a command and hands both to HandleCommand; clicks go to the model directly as a column and
 * a row. Each menu test builds its own Fixture, so panes opened in one never show in another.
 * Inside a test the steps depend on their order, because the open panes and the highlight left by
 * one key decide what the next key does.
 */
#include "platform/kit/menu_model.h"

#include <gtest/gtest.h>

#include "platform/kit/commands.h"
#include "platform/kit/key_table.h"
#include "platform/screen/key_codes.h"

namespace kv {
namespace {

constexpr uint16_t kEnter = kKeyEnter, kEsc = kKeyEsc, kLeft = kKeyLeft, kRight = kKeyRight, kUp = kKeyUp,
                   kDown = kKeyDown, kHome = kKeyHome, kEnd = kKeyEnd;

// Keys reach the model as the standard table's commands.
MenuMove Press(MenuModel& m, uint16_t key) {
  static const KeyTable table = StandardKeyTable();
  // A negative result means the table has no command for the key. A key that carries a character
  // then goes in as kCmdChar and anything else as kCmdNone, with the key code passed along in
  // either case so that the model can still match it against hot letters.
  int cmd = table.Lookup(key);
  return m.HandleCommand(static_cast<uint16_t>(cmd >= 0 ? cmd : (KeyChar(key) ? kCmdChar : kCmdNone)), key);
}

// A bar "File Edit Quit"; File opens a pull-down with Open, a submenu
// "Recent ..." and Exit; Edit opens Copy and Paste.
struct Fixture {
  MenuModel m{true};
  int file = 0, recent = 0, edit = 0;
  Fixture() {
    m.Pane(0).top = 2;
    // The panes come before the items because an item stores the index of the pane it opens, with
    // -1 for none.
    file = m.AddPane(3, 4, 14, 7);
    recent = m.AddPane(15, 6, 25, 7);
    edit = m.AddPane(9, 4, 18, 5);
    // The numbers are the position, the hot letter's position in the text and the item's key. The
    // position is a column on the bar and a row in a pull-down, both counted from 1.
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
  EXPECT_EQ(Press(m, kDown), MenuMove::kOpened);
  EXPECT_EQ(m.HighlightedKey(), 10);
  EXPECT_EQ(Press(m, kUp), MenuMove::kMoved);  // wraps to the last item
  EXPECT_EQ(m.HighlightedKey(), 12);
  EXPECT_EQ(Press(m, kDown), MenuMove::kMoved);
  EXPECT_EQ(Press(m, kDown), MenuMove::kMoved);
  EXPECT_EQ(m.HighlightedKey(), 11);
  EXPECT_EQ(Press(m, kRight), MenuMove::kOpened);  // into the submenu
  EXPECT_EQ(m.HighlightedKey(), 20);
  EXPECT_EQ(Press(m, kLeft), MenuMove::kClosed);
  EXPECT_EQ(m.HighlightedKey(), 11);
  EXPECT_EQ(Press(m, kRight), MenuMove::kOpened);
  EXPECT_EQ(Press(m, kEsc), MenuMove::kClosed);
  // The submenu is closed, so Left acts on the bar: from File, the first item, it wraps to Quit,
  // which has no pane, and just the bar stays open.
  EXPECT_EQ(Press(m, kLeft), MenuMove::kMoved);  // File's pull-down to Quit's bar item
  EXPECT_EQ(m.OpenPanes().size(), 1u);
  EXPECT_EQ(m.HighlightedKey(), 5);
  EXPECT_EQ(Press(m, kEnter), MenuMove::kChosen);
  EXPECT_EQ(m.ChosenKey(), 5);
  EXPECT_EQ(Press(m, kEsc), MenuMove::kQuit);
}

TEST(MenuModel, SidewaysInAPullDownOpensTheNeighbour) {
  Fixture f;
  Press(f.m, kEnter);
  // Open has no submenu, so Right moves along the bar instead and opens Edit's pane on its first
  // item.
  EXPECT_EQ(Press(f.m, kRight), MenuMove::kMoved);
  EXPECT_EQ(f.m.ActivePane(), f.edit);
  EXPECT_EQ(f.m.HighlightedKey(), 30);
}

TEST(MenuModel, HotLettersAndAltKeysChooseAtOnce) {
  Fixture f;
  MenuModel& m = f.m;
  EXPECT_EQ(Press(m, CharKeyCode('e')), MenuMove::kOpened);  // Edit by its letter
  EXPECT_EQ(Press(m, CharKeyCode('p')), MenuMove::kChosen);
  EXPECT_EQ(m.ChosenKey(), 31);
  m.CloseAll();
  EXPECT_EQ(Press(m, 0x1000), MenuMove::kChosen);  // Alt-Q on the bar
  EXPECT_EQ(m.ChosenKey(), 5);
  m.CloseAll();
  Press(m, CharKeyCode('f'));
  EXPECT_EQ(Press(m, CharKeyCode('x')), MenuMove::kChosen);  // hot position 2 of "eXit"
  EXPECT_EQ(m.ChosenKey(), 12);
}

TEST(MenuModel, DisabledItemsAreSkippedAndCannotBeChosen) {
  Fixture f;
  MenuModel& m = f.m;
  EXPECT_TRUE(m.SetEnabled(11, false));
  EXPECT_FALSE(m.SetEnabled(99, false));
  EXPECT_FALSE(m.IsEnabled(11));
  Press(m, kDown);
  // The first Down opened the pull-down on item 10; this one steps over 11 and lands on 12.
  Press(m, kDown);
  EXPECT_EQ(m.HighlightedKey(), 12);  // Recent is passed over
  EXPECT_EQ(Press(m, CharKeyCode('r')), MenuMove::kNone);
  m.SetEnabled(10, false);
  m.SetEnabled(12, false);
  EXPECT_EQ(Press(m, kEnter), MenuMove::kNone);  // nothing left to choose
  EXPECT_EQ(Press(m, kHome), MenuMove::kNone);
  m.SetEnabled(10, true);
  EXPECT_EQ(Press(m, kHome), MenuMove::kMoved);
  EXPECT_EQ(m.HighlightedKey(), 10);
  EXPECT_EQ(Press(m, kEnd), MenuMove::kNone);  // 10 is also the last enabled
}

TEST(MenuModel, ClicksHitItemsOfOpenPanesOnly) {
  Fixture f;
  MenuModel& m = f.m;
  // Column 4, row 4 lies inside File's rectangle, but a closed pane takes no clicks.
  EXPECT_EQ(m.Click(4, 4), MenuMove::kNone);  // File's pull-down is closed
  EXPECT_EQ(m.Click(9, 2), MenuMove::kOpened);  // "Edit" on the bar
  // The pane starts at screen row 4, so row 5 is its row 5 - 4 + 1 = 2, Paste.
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
  // An item on the bar needs no pull-down, so the two panes opened for 21 are closed again.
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
  // The low byte holds a character here, so this is no Alt key although its high byte is the same
  // 1Eh as Alt-A.
  EXPECT_EQ(AltKeyLetter(0x1E61), 0);  // a plain 'a'
  EXPECT_EQ(AltKeyLetter(0x4800), 0);
}

}  // namespace
}  // namespace kv
