/*
 * Checks the message box, the progress box and the error line by reading the screen while they are
 * open and again after they close. A message that cannot have a box, for lack of memory or width,
 * goes to a line in row 2 instead; a progress box is then simply not shown. Functions that wait
 * for a key are observed through the key test, which runs during the wait. Closing has to restore
 * what was underneath.
 */
#include "shared/ui/messages.h"

#include <gtest/gtest.h>

#include "platform/kit/window.h"
#include "testutil/ui_rig.h"

namespace kv {
namespace {

using testutil::UiRig;

const std::string kBlock(1, '\xDB');

TEST(MessageBox, GeometryFollowsTheTextLength) {
  // The interior is the text length plus two blanks, rounded up to an even width and centred. For
  // 11 characters that is 13, rounded to 14, so columns 33 to 46; for "x" it is 3, rounded to 4,
  // so columns 38 to 41.
  struct Case {
    std::string text;
    int left, right;  // interior columns on an 80-column screen
  } cases[] = {{"Hello world", 33, 46}, {"0123456789", 34, 45}, {"x", 38, 41}};
  for (const auto& c : cases) {
    UiRig rig;
    OpenMessageBox(c.text, true);
    ASSERT_TRUE(MessageBoxOpen());
    EXPECT_FALSE(MessageBoxIsFallback());
    Screen& s = rig.screen();
    EXPECT_EQ(s.At(10, c.left - 1).ch, 0xDB) << c.text;  // the block frame's left edge
    EXPECT_EQ(s.At(10, c.right + 1).ch, 0xDB) << c.text;
    EXPECT_EQ(s.At(9, c.left).ch, 0xDF);
    EXPECT_EQ(s.At(10, c.left).ch, ' ');  // one blank column before the text
    EXPECT_EQ(rig.Chars(10, c.left + 1, static_cast<int>(c.text.size())), c.text);
    EXPECT_EQ(s.At(10, c.left + 1).attr, 0x4F);  // colour set 3, pair 0
    CloseMessageBox();
    EXPECT_EQ(rig.Row(10), "");
    EXPECT_FALSE(MessageBoxOpen());
  }
}

TEST(MessageBox, ATextOfSeveralLinesTakesARowForEach) {
  UiRig rig;
  OpenMessageBox("FATAL: short\nlooked in /a/longer/place\nand /b", true);
  // The longest line sets the width: 25 characters, interior 26..53.
  EXPECT_EQ(rig.Chars(10, 27, 12), "FATAL: short");
  EXPECT_EQ(rig.Chars(11, 27, 25), "looked in /a/longer/place");
  EXPECT_EQ(rig.Chars(12, 27, 6), "and /b");
  // The left edge in column 25 must reach the third text row, which shows that the frame grew with
  // the text.
  EXPECT_EQ(rig.screen().At(12, 25).ch, 0xDB);
  EXPECT_EQ(rig.Chars(13, 33, 13), " Press a key ");
  CloseMessageBox();
  EXPECT_EQ(rig.Row(11), "");
}

TEST(MessageBox, FooterStandsCentredInTheBottomEdge) {
  UiRig rig;
  OpenMessageBox("Hello world", true);
  // Interior 33..46: the 13 characters of the footer from column 33.
  EXPECT_EQ(rig.Chars(11, 32, 16), kBlock + " Press a key " + "\xDC" + kBlock);
  CloseMessageBox();
  OpenMessageBox("Hello world", false);
  EXPECT_EQ(rig.Chars(11, 32, 16), kBlock + std::string(14, '\xDC') + kBlock);
  CloseMessageBox();
}

TEST(MessageBox, ShowMessageWaitsForAKeyOrClickAndRestoresTheScreen) {
  for (const char* keys : {"x", "<Click 1 1>"}) {
    UiRig rig;
    rig.screen().WriteText(10, 30, "underneath", 0x07);
    // The extra "y" must still be waiting afterwards; it shows that closing the box does not empty
    // the keyboard queue.
    rig.Keys(std::string(keys) + "y");
    ShowMessage("Saved");
    EXPECT_FALSE(MessageBoxOpen());
    EXPECT_EQ(rig.Row(10), std::string(29, ' ') + "underneath");
    EXPECT_EQ(TheKeyboard().ReadKey(), CharKeyCode('y')) << keys;  // only the one key was taken
  }
}

TEST(MessageBox, ShowMessageWhileABoxIsOpenReturnsAtOnce) {
  UiRig rig;
  rig.Keys("a");
  OpenMessageBox("Busy", false);
  // The first box keeps its text, and the call returns without waiting. Waiting here would have
  // used up the "a".
  ShowMessage("Other");
  EXPECT_EQ(rig.Chars(10, 38, 4), "Busy");
  EXPECT_EQ(TheKeyboard().ReadKey(), CharKeyCode('a'));  // no key was consumed
  OpenMessageBox("Second", false);                        // also ignored
  EXPECT_EQ(rig.Chars(10, 38, 4), "Busy");
  CloseMessageBox();
}

TEST(MessageBox, LowMemoryUsesTheRowTwoLine) {
  UiRig rig;
  // 3999 is too little free memory for a box.
  rig.freeMemory = 3999;
  rig.screen().WriteText(2, 1, std::string(80, '='), 0x1B);
  OpenMessageBox("Printer not ready", true);
  EXPECT_TRUE(MessageBoxIsFallback());
  // The text takes 17 columns and the prompt 12, so columns 1 to 29 are overwritten and the row's
  // own content goes on from column 30.
  EXPECT_EQ(rig.Chars(2, 1, 31), "Printer not readyPress a key:==");
  EXPECT_EQ(rig.Attr(2, 1), 0x4F);
  EXPECT_EQ(rig.Attr(2, 30), 0x1B);  // the rest of the row keeps its content
  CloseMessageBox();
  EXPECT_EQ(rig.Row(2), std::string(80, '='));
  EXPECT_EQ(rig.Attr(2, 1), 0x1B);
}

TEST(MessageBox, ATextTooWideForTheScreenFallsBackToTheLine) {
  UiRig rig;
  // With its two blanks the text fills all 80 columns and leaves no room for the frame. The line
  // form then shows 73 characters, so the prompt does not fit either.
  std::string text(78, 'w');
  rig.Keys("k");
  ShowMessage(text);  // waits for the key with the line shown, and restores it
  EXPECT_EQ(rig.Row(2), "");
  OpenMessageBox(text, true);
  EXPECT_TRUE(MessageBoxIsFallback());
  // The front end keeps the last seven columns: the line stops before them.
  EXPECT_EQ(rig.Chars(2, 1, 73), std::string(73, 'w'));
  EXPECT_EQ(rig.screen().At(2, 74).ch, ' ');
  CloseMessageBox();
}

TEST(ProgressBox, DialogFrameInSetTwoAndNothingWhenItDoesNotFit) {
  UiRig rig;
  OpenProgressBox("Printing", false);
  ASSERT_TRUE(ProgressBoxOpen());
  EXPECT_EQ(rig.screen().At(9, 34).ch, 0xC9);  // interior 35..44
  EXPECT_EQ(rig.screen().At(10, 34).ch, 0xBA);
  EXPECT_EQ(rig.Chars(10, 36, 8), "Printing");
  EXPECT_EQ(rig.Attr(10, 36), 0x1B);
  OpenProgressBox("Other", false);  // one at a time
  EXPECT_EQ(rig.Chars(10, 36, 8), "Printing");
  CloseProgressBox();
  EXPECT_EQ(rig.Row(10), "");
  OpenProgressBox(std::string(78, 'p'), true);
  // There is no line in row 2 for a progress box, so callers get no sign on the screen that it was
  // refused.
  EXPECT_FALSE(ProgressBoxOpen());
  EXPECT_EQ(rig.Row(2), "");
}

TEST(ErrorLine, TextPaddingAttributeAndCursor) {
  UiRig rig;
  rig.screen().WriteText(1, 1, std::string(80, '#'), 0x1B);
  rig.screen().SetCursor(7, 5);
  rig.Keys("<Enter>");
  int cursorCol = 0;
  // The line exists only during the wait, so the checks on it have to run inside the key test.
  SetDefaultKeyTest([&] {
    cursorCol = rig.screen().CursorCol();
    // The text and prompt take 25 columns and 48 blanks fill up to column 73, leaving the last
    // seven for the clock.
    EXPECT_EQ(rig.Chars(1, 1, 80), "Disk full. Press any key:" + std::string(48, ' ') + "#######");
    EXPECT_EQ(rig.Attr(1, 1), 0x4F);
    EXPECT_EQ(rig.Attr(1, 73), 0x4F);
    EXPECT_EQ(rig.Attr(1, 74), 0x1B);  // the status clock's columns stay
    return TheKeyboard().KeyPressed();
  });
  ShowErrorLine("Disk full");
  // The prompt adds 16 characters to the text's 9; the cursor stands after one more blank, in
  // column 27.
  EXPECT_EQ(cursorCol, 9 + 18);
  EXPECT_EQ(rig.Row(1), std::string(80, '#'));
  EXPECT_EQ(rig.screen().CursorRow(), 7);
  EXPECT_EQ(rig.screen().CursorCol(), 5);
  ASSERT_EQ(rig.speaker.cues.size(), 1u);
  EXPECT_EQ(rig.speaker.cues[0], (std::vector<Tone>{{440, 200}}));
}

TEST(ErrorLine, EmptyTextShowsTheCodeModuloTenThousand) {
  UiRig rig(UiProgram::kOnline);
  rig.Keys("x");
  std::string shown;
  SetDefaultKeyTest([&] {
    shown = rig.Chars(1, 1, 80);
    return TheKeyboard().KeyPressed();
  });
  // 10002 modulo 10000 is 2, and the number is used only because the text is empty.
  ErrorLine(10002, "");
  // The online processor pads to W - 8.
  EXPECT_EQ(shown, "Error 2. Press any key:" + std::string(49, ' ') + std::string(8, ' '));
  EXPECT_EQ(rig.Attr(1, 72), 0x07);  // restored
}

TEST(ErrorLine, ALongTextIsCutBeforeTheClockAndSoundOffIsSilent) {
  UiRig rig(UiProgram::kOnline);
  rig.soundOn = false;
  rig.screen().WriteText(1, 73, "12:00a", 0x30);
  rig.Keys("x");
  std::string shown;
  SetDefaultKeyTest([&] {
    shown = rig.Chars(1, 1, 80);
    return TheKeyboard().KeyPressed();
  });
  ErrorLine(0, std::string(90, 'e'));
  // The 90 characters are cut at column 72, so the prompt is lost, but the clock from column 73
  // stays whole.
  EXPECT_EQ(shown, std::string(72, 'e') + "12:00a  ");
  EXPECT_TRUE(rig.speaker.cues.empty());
}

}  // namespace
}  // namespace kv
