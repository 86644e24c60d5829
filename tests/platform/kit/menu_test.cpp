/*
 * Runs the menu widget on a test screen: the rig queues a key script, Process consumes it until
 * something ends the menu, and the tests then read the command, the chosen key and the drawn
 * cells. Keys left in the queue when Process returns are taken by the next call, and the open
 * pull-downs and the highlight last between calls too. Several tests rely on this by queueing one
 * script for two runs. Clicks in a script give the column first, while the rig's Chars and Attr
 * take the row first.
 */
#include "platform/kit/menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kit/commands.h"
#include "testutil/screen_rig.h"

namespace kv {
namespace {

using testutil::ScreenRig;

// The first attribute of each pair is the one the tests find on the screen. These six differ from
// each other, so a cell's attribute tells which pair drew it.
ColourPairs TestColours() {
  ColourPairs c;
  c.Set(kMenuItemPair, 0x1F, 0x07);
  c.Set(kMenuHotKeyPair, 0x1E, 0x0F);
  c.Set(kSelectedMenuItemPair, 0x4F, 0x70);
  c.Set(kSelectedHotKeyPair, 0x4E, 0x70);
  c.Set(kDisabledItemPair, 0x18, 0x07);
  c.Set(kFramePair, 0x13, 0x07);
  return c;
}

// A bar on row 2 with "File" (a pull-down with a separator and a submenu)
// and "Quit".
struct TestMenu {
  Menu menu;
  int file = -1, recent = -1;
  explicit TestMenu(CommandProcessor* proc = nullptr) : menu(true, {1, 2, 80, 2}, TestColours(), kDefaultWindowOptions, proc) {
    menu.AddItem(0, "File", 2, 1, 0);
    menu.AddItem(0, "Quit", 75, 1, 5);
    // AddPullDown takes the key of the item it hangs from, so that item must be there already, and
    // returns a pane index. AddItem takes such an index. The 0 here is therefore File's key, while
    // the 0 above is the bar's pane.
    file = menu.AddPullDown(0, {3, 4, 14, 7});
    menu.AddItem(file, "Open", 1, 1, 10);
    menu.AddItem(file, "Recent ...", 2, 1, 11);
    menu.AddSeparator(file, 3, SeparatorKind::kDouble);
    menu.AddItem(file, "eXit", 4, 2, 12);
    recent = menu.AddPullDown(11, {15, 6, 25, 7});
    menu.AddItem(recent, "One", 1, 1, 20);
    menu.AddItem(recent, "Two", 2, 1, 21);
  }
};

TEST(Menu, DrawsTheBarAndPullDownWithFrameAndSeparator) {
  ScreenRig rig;
  TestMenu t;
  // Enter opens File on Open, the first Down goes to Recent, the second steps over the separator
  // to eXit, and the last Enter chooses it.
  rig.Keys("<Enter><Down><Down><Enter>");
  t.menu.Process();
  EXPECT_EQ(t.menu.LastCommand(), kCmdSelect);
  EXPECT_EQ(t.menu.ChosenKey(), 12);
  EXPECT_EQ(rig.Chars(2, 1, 6), " File ");
  EXPECT_EQ(rig.Attr(2, 2), 0x4E);  // the hot letter of the highlighted item
  EXPECT_EQ(rig.Attr(2, 3), 0x4F);
  EXPECT_EQ(rig.Chars(2, 75, 4), "Quit");
  EXPECT_EQ(rig.Attr(2, 75), 0x1E);
  // The rectangle given for a pull-down is its inside, columns 3 to 14 and rows 4 to 7. The frame
  // lies around it, at columns 2 and 15 and from row 3, which makes 14 cells across.
  EXPECT_EQ(rig.Chars(3, 2, 14), "\xDA" "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" "\xBF");
  EXPECT_EQ(rig.Chars(4, 2, 14), "\xB3 Open       \xB3");
  EXPECT_EQ(rig.Chars(6, 2, 14), "\xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB5");
  EXPECT_EQ(rig.Chars(7, 3, 6), " eXit ");
  EXPECT_EQ(rig.Attr(7, 3), 0x4F);  // the highlight spans the row
  EXPECT_EQ(rig.Attr(7, 5), 0x4E);  // hot position 2
  t.menu.Erase();
  EXPECT_EQ(rig.Row(2), "");
  EXPECT_EQ(rig.Row(4), "");
}

TEST(Menu, DisabledItemsAreSkippedAndShownDisabled) {
  ScreenRig rig;
  TestMenu t;
  t.menu.SetItemEnabled(10, false);
  EXPECT_FALSE(t.menu.IsItemEnabled(10));
  // The pull-down opens on Recent because Open is disabled. The first Enter then opens the submenu
  // and the second chooses its first item.
  rig.Keys("fo<Enter><Enter>");  // "o" is the disabled Open's letter: nothing
  t.menu.Process();
  EXPECT_EQ(t.menu.ChosenKey(), 20);  // Recent opened, then its first item
  EXPECT_EQ(rig.Chars(4, 4, 4), "Open");
  EXPECT_EQ(rig.Attr(4, 4), 0x18);
}

TEST(Menu, SubmenuItemsAndProgramCommands) {
  ScreenRig rig;
  CommandProcessor proc;
  proc.Bind(kKeyAltX, 200);
  TestMenu t(&proc);
  // Enter ends the first Process with item 21, which leaves Alt-X in the queue for the second one.
  rig.Keys("fr<Down><Enter><Alt-X>");
  t.menu.Process();
  EXPECT_EQ(t.menu.LastCommand(), kCmdSelect);
  EXPECT_EQ(t.menu.ChosenKey(), 21);
  EXPECT_EQ(rig.Chars(7, 15, 4), " Two");
  t.menu.Process();  // the pull-downs are still open
  EXPECT_EQ(t.menu.LastCommand(), 200);
  EXPECT_EQ(t.menu.HighlightedKey(), 21);
  t.menu.ClosePullDowns();
  EXPECT_EQ(rig.Row(7), "");
  EXPECT_EQ(t.menu.HighlightedKey(), 0);
}

TEST(Menu, MouseOpensChoosesAndReportsOutsideClicks) {
  ScreenRig rig;
  TestMenu t;
  // The click on File opens it and the one on Open ends the first run. The third lies outside all
  // panes, so the second run ends with it and reports its place.
  rig.Keys("<Click 3 2><Click 6 4><Click 60 20>");
  t.menu.Process();
  EXPECT_EQ(t.menu.LastCommand(), kCmdSelect);
  EXPECT_EQ(t.menu.ChosenKey(), 10);
  t.menu.Process();
  EXPECT_EQ(t.menu.LastCommand(), kCmdMousePress);
  EXPECT_EQ(t.menu.MouseCol(), 60);
  EXPECT_EQ(t.menu.MouseRow(), 20);
}

TEST(Menu, HooksSeeEveryTextAndEveryHighlightMove) {
  ScreenRig rig;
  TestMenu t;
  std::vector<int> moves;
  t.menu.SetItemChangedHook([&](Menu& m) { moves.push_back(m.HighlightedKey()); });
  t.menu.SetItemTextHook([](int key, std::string& text) {
    if (key == 5) text = "Stop";
  });
  rig.Keys("<Right><Left><Down><Esc><Esc>");
  t.menu.Process();
  EXPECT_EQ(t.menu.LastCommand(), kCmdQuit);
  // The first 0 is reported as the menu starts. Right, Left, Down and the first Esc give the other
  // four, and the second Esc quits without a move.
  EXPECT_EQ(moves, (std::vector<int>{0, 5, 0, 10, 0}));
  EXPECT_EQ(rig.Chars(2, 75, 4), "Stop");
}

TEST(Menu, LoneVerticalMenuIsFramedAndEscQuits) {
  ScreenRig rig;
  Menu m(false, {56, 3, 68, 5}, TestColours(), kDefaultWindowOptions | kWinShadow);
  m.AddItem(0, "Log On", 1, 1, 7);
  m.AddItem(0, "Log Off", 3, 5, 8);
  // Row 2 is added after row 3: the position, not the order of the calls, decides where an entry
  // stands.
  m.AddSeparator(0, 2, SeparatorKind::kDouble);
  rig.Keys("<Down><Esc>");
  m.Process();
  EXPECT_EQ(m.LastCommand(), kCmdQuit);
  EXPECT_EQ(m.HighlightedKey(), 8);
  EXPECT_EQ(rig.screen().At(2, 55).ch, 0xDA);
  EXPECT_EQ(rig.screen().At(4, 55).ch, 0xC6);
  rig.Keys("o");
  m.Process();
  EXPECT_EQ(m.ChosenKey(), 8);  // hot position 5 of "Log Off"
}

TEST(Menu, HighlightedKeyOpensItsPullDowns) {
  ScreenRig rig;
  TestMenu t;
  ASSERT_TRUE(t.menu.SetHighlightedKey(20));
  rig.Keys("<Enter>");
  t.menu.Process();
  EXPECT_EQ(t.menu.ChosenKey(), 20);
  EXPECT_EQ(rig.Chars(6, 15, 4), " One");
}

TEST(Menu, F1RunsTheHelpHookOnTheHighlightedItemAndTheMenuGoesOn) {
  ScreenRig rig;
  TestMenu t;
  std::vector<int> asked;
  t.menu.SetHelpHook([&](Menu& m) { asked.push_back(m.HighlightedKey()); });
  // F1 is pressed on File and again on Recent. Neither ends Process, so the Enters after them
  // still open and choose.
  rig.Keys("<F1><Enter><Down><F1><Enter><Enter>");
  t.menu.Process();
  EXPECT_EQ(asked, (std::vector<int>{0, 11}));
  EXPECT_EQ(t.menu.LastCommand(), kCmdSelect);
  EXPECT_EQ(t.menu.ChosenKey(), 20);
}

TEST(Menu, APullDownThatCannotBeMadeGoesToTheErrorProcedure) {
  ScreenRig rig;
  Menu m(true, {1, 1, 80, 1}, TestColours());
  m.AddItem(0, "Wide", 2, 1, 0);
  // The pull-down is accepted here, and an item can be added to it. The error comes when Enter
  // tries to open it, since column 95 is past the screen's 80.
  int pane = m.AddPullDown(0, {70, 3, 95, 4});  // past the right edge
  m.AddItem(pane, "Item", 1, 1, 10);
  uint16_t reported = 0;
  m.SetErrorProc([&](uint16_t code, const std::string&) { reported = code; });
  rig.Keys("<Enter><Esc>");
  m.Process();
  EXPECT_EQ(reported, kKitErrBadWindow);
  EXPECT_EQ(m.LastCommand(), kCmdQuit);  // the bar went on working
  // No item has key 99, so there is nothing to hang a pull-down from.
  EXPECT_EQ(m.AddPullDown(99, {1, 3, 5, 4}), -1);
}

}  // namespace
}  // namespace kv
