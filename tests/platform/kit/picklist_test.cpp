/*
 * Runs the pick list on a test screen with queued keys and clicks, then checks the command that
 * ended it, the choice and the drawn cells. The list holds no texts of its own here: it asks a
 * callback for item i, counted from 1. Names supplies that callback and stands before the list in
 * each test, so it outlives the list that calls it. A list can be run again after Process returns,
 * and it goes on from the same choice.
 */
#include "platform/kit/picklist.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kit/commands.h"
#include "testutil/screen_rig.h"

namespace kv {
namespace {

using testutil::ScreenRig;

ColourPairs TestColours() {
  ColourPairs c;
  c.Set(kItemPair, 0x17, 0x07);
  c.Set(kSelectedItemPair, 0x20, 0x70);
  c.Set(kMoreMarkPair, 0x2F, 0x70);
  return c;
}

struct Names {
  std::vector<std::string> v;
  PickList::ItemText Text() {
    // The callback keeps a pointer to this object, so the object must stay in place while a list
    // uses it. An index outside 1 to size gives an empty text instead of reading past the vector.
    return [this](int i) { return i >= 1 && i <= static_cast<int>(v.size()) ? v[static_cast<size_t>(i - 1)] : ""; };
  }
};

Names Many(int n) {
  Names names;
  for (int i = 1; i <= n; ++i) names.v.push_back("Item " + std::to_string(i));
  return names;
}

TEST(PickList, DrawsItemsScrollsAndSelectsWithEnter) {
  ScreenRig rig;
  Names names = Many(10);
  PickList list({5, 5, 20, 8}, TestColours(), kWinFramed | kWinClear, 16, 10, names.Text());
  list.SetScrollBar(true);
  // Four Downs lead from item 1 to 5. The window has four rows, 5 to 8, so the list scrolls by one
  // and item 5 stands on the last row.
  rig.Keys("<Down><Down><Down><Down><Enter>");
  list.Process();
  EXPECT_EQ(list.LastCommand(), kCmdSelect);
  EXPECT_EQ(list.Choice(), 5);
  EXPECT_EQ(rig.Chars(5, 5, 6), "Item 2");  // scrolled by one
  EXPECT_EQ(rig.Chars(8, 5, 6), "Item 5");
  EXPECT_EQ(rig.Attr(8, 5), 0x20);
  EXPECT_EQ(rig.Attr(7, 5), 0x17);
  // Arrows at the scroll bar's ends: more above and below.
  EXPECT_EQ(rig.screen().At(5, 21).ch, 0x1E);
  EXPECT_EQ(rig.screen().At(8, 21).ch, 0x1F);
  EXPECT_EQ(rig.Chars(9, 10, 10), "\x1F .. More ");
}

TEST(PickList, EscAndTheRightButtonQuit) {
  // The right button is pressed at the screen's corner, outside the window, and still quits rather
  // than being reported as an outside click.
  for (const char* keys : {"<Esc>", "<Mouse-Right 1 1>"}) {
    ScreenRig rig;
    Names names = Many(3);
    PickList list({5, 5, 20, 8}, TestColours(), kWinFramed, 16, 3, names.Text());
    rig.Keys(keys);
    list.Process();
    EXPECT_EQ(list.LastCommand(), kCmdQuit) << keys;
  }
}

TEST(PickList, MouseChoosesItemsClosesAndReportsOutsideClicks) {
  {
    ScreenRig rig;
    Names names = Many(3);
    PickList list({5, 5, 20, 8}, TestColours(), kWinFramed, 16, 3, names.Text());
    // Row 7 is the window's third row, so this is item 3.
    rig.Keys("<Click 9 7>");
    list.Process();
    EXPECT_EQ(list.LastCommand(), kCmdSelect);
    EXPECT_EQ(list.Choice(), 3);
  }
  {
    ScreenRig rig;
    Names names = Many(3);
    PickList list({5, 5, 20, 8}, TestColours(), kWinFramed, 16, 3, names.Text());
    // Row 8 is inside the window but past the third and last item, so the first click does not end
    // the list.
    rig.Keys("<Click 9 8><Click 60 20>");  // a row without an item, then outside
    list.Process();
    EXPECT_EQ(list.LastCommand(), kCmdMousePress);
    EXPECT_EQ(list.MouseCol(), 60);
    EXPECT_EQ(list.MouseRow(), 20);
  }
  {
    ScreenRig rig;
    Names names = Many(3);
    PickList list({5, 5, 20, 8}, TestColours(), kWinFramed, 16, 3, names.Text());
    list.SetCloseBox(true);
    // The close box takes columns 5 to 7 of the frame's top row, and the click hits its middle.
    rig.Keys("<Click 6 4>");
    list.Process();
    EXPECT_EQ(list.LastCommand(), kCmdQuit);
    EXPECT_EQ(rig.Chars(4, 5, 3), "[\xFE]");
  }
}

TEST(PickList, LetterSearchShowsTheTypedText) {
  ScreenRig rig;
  Names names{{"Adams", "Baker", "Barnes", "Carter"}};
  PickList list({5, 5, 20, 8}, TestColours(), kWinFramed, 16, 4, names.Text());
  list.SetLetterSearch(true);
  rig.Keys("bar<Enter>");
  list.Process();
  EXPECT_EQ(list.Choice(), 3);
  EXPECT_EQ(rig.Chars(9, 6, 5), " bar ");
}

TEST(PickList, MarksSitAroundTheChosenLineAndTextsAreCut) {
  ScreenRig rig;
  Names names{{"A very long forum title indeed", "Short"}};
  PickList list({5, 5, 16, 6}, TestColours(), kWinFramed, 12, 2, names.Text());
  list.SetMarks(0x10, 0x11);
  rig.Keys("<Enter>");
  list.Process();
  // Two of the 12 columns go to the marks, which leaves 10 for the text. The literal is split
  // because A is a hex digit and would otherwise join the escape before it.
  EXPECT_EQ(rig.Chars(5, 5, 12), "\x10" "A very lon\x11");
  EXPECT_EQ(rig.Chars(6, 5, 12), " Short      ");
  EXPECT_EQ(rig.screen().At(5, 17).ch, 0xB3);  // the frame is untouched
}

TEST(PickList, ProgramCommandsEndAndTheListCanRunAgain) {
  ScreenRig rig;
  Names names = Many(3);
  CommandProcessor proc;
  proc.Bind(kKeyF2, 201);
  PickList list({5, 5, 20, 8}, TestColours(), kWinFramed, 16, 3, names.Text(), &proc);
  // F2 ends the first run with the choice on 2, and Enter is left for the second run, which
  // selects that same item.
  rig.Keys("<Down><F2><Enter>");
  list.Process();
  EXPECT_EQ(list.LastCommand(), 201);
  EXPECT_EQ(list.Choice(), 2);
  list.Process();
  EXPECT_EQ(list.LastCommand(), kCmdSelect);
  EXPECT_EQ(list.Choice(), 2);
}

TEST(PickList, AWindowOffTheScreenReportsAnError) {
  ScreenRig rig;
  Names names = Many(3);
  PickList list({70, 5, 90, 8}, TestColours(), kWinFramed, 16, 3, names.Text());
  uint16_t reported = 0;
  list.SetErrorProc([&](uint16_t code, const std::string&) { reported = code; });
  // No keys are queued: the window does not fit in 80 columns, so Process ends with the error
  // before it needs one.
  list.Process();
  EXPECT_EQ(list.LastCommand(), kCmdError);
  EXPECT_EQ(reported, kKitErrBadWindow);
}

}  // namespace
}  // namespace kv
