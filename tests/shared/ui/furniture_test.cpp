/*
 * Checks the fixed parts of the screen around the windows: bottom line, banner, free memory,
 * desktop pattern, mail indicator, mouse cursor and the clock's idle refresh. Each test draws on a
 * rig's screen and reads characters and attributes back by row and column, counted from 1. The
 * last test ties message reporting, the message box, the error line and the screen log together.
 */
#include "shared/ui/furniture.h"

#include <gtest/gtest.h>

#include "platform/kit/lineedit.h"
#include "platform/screen/headless.h"
#include "platform/screen/keyboard.h"
#include "shared/config/report.h"
#include "shared/ui/frames.h"
#include "shared/ui/statusclock.h"
#include "testutil/temp_dir.h"
#include "testutil/ui_rig.h"

namespace kv {
namespace {

using testutil::TempDir;
using testutil::UiRig;

TEST(BottomLine, CentresOtherTextsAndTheBannerByItsPrintedWidth) {
  UiRig rig;
  DrawBottomLine(std::string(78, 't'));
  EXPECT_EQ(rig.Chars(25, 1, 80), " " + std::string(78, 't') + " ");
  EXPECT_EQ(rig.Attr(25, 1), 0x1B);  // set 2, pair 0
  // A text wider than the screen loses its end rather than its start.
  DrawBottomLine(std::string(85, 'l'));
  EXPECT_EQ(rig.Chars(25, 1, 80), std::string(80, 'l'));
  DrawBottomLine("Hi");
  EXPECT_EQ(rig.Chars(25, 39, 4), " Hi ");  // margin (80 - 2) div 2

  SetBannerColours();
  EXPECT_EQ(BannerAttributes(), (SwitchAttrs{0x1B, 0x1F, 0x9F, 0x4E}));
  DrawBanner();
  const std::string& banner = BannerText();
  // The two switches take up bytes but no columns, so centring by the plain size would put the
  // banner one column too far left.
  int printed = static_cast<int>(banner.size()) - 2;  // two attribute switches
  int start = 40 - printed / 2;
  EXPECT_EQ(rig.Chars(25, start, 5), "Kivra");
  EXPECT_EQ(rig.Attr(25, start), 0x1F);
  EXPECT_EQ(rig.Attr(25, start + 5), 0x1B);
  EXPECT_EQ(rig.Attr(25, 1), 0x1B);
  EXPECT_EQ(rig.Chars(25, start + 5, 8), "  v1.0  ");
}

TEST(FreeMemory, NineCellsAtTheRightOfTheBottomRowCharactersOnly) {
  UiRig rig;
  // The dashes show which cells are written: columns 70 and 71 keep theirs. The attribute stays
  // 0x2E because only characters are replaced.
  rig.screen().WriteText(25, 70, std::string(11, '-'), 0x2E);
  rig.freeMemory = 123456;
  ShowFreeMemory();
  EXPECT_EQ(rig.Chars(25, 70, 11), "--  123456 ");
  EXPECT_EQ(rig.Attr(25, 75), 0x2E);
  rig.freeMemory = 50'000'000'000ull;  // more than seven digits hold
  ShowFreeMemory();
  EXPECT_EQ(rig.Chars(25, 72, 9), " 9999999 ");
  // A number too large for the width is shown as all nines, here six of them, not cut to its
  // leading digits.
  EXPECT_EQ(FreeMemoryText(6), "999999");
}

TEST(Desktop, PatternFillAndClear) {
  UiRig rig;
  EXPECT_EQ(DesktopPattern(), 0xB0);
  FillDesktop(true);
  // With true the pattern covers rows 3 to 24 and leaves row 2 blank; with false it starts at row
  // 2.
  EXPECT_EQ(rig.Row(2), "");
  EXPECT_EQ(rig.Chars(3, 1, 80), std::string(80, '\xB0'));
  EXPECT_EQ(rig.Chars(24, 80, 1), "\xB0");
  EXPECT_EQ(rig.Attr(3, 1), 0x70);
  EXPECT_EQ(rig.Row(25), "");
  FillDesktop(false);
  EXPECT_EQ(rig.Chars(2, 1, 1), "\xB0");
  ClearDesktop();
  EXPECT_EQ(rig.Row(3), "");
  EXPECT_EQ(rig.Attr(3, 1), 0x0E);  // set 1, pair 0
  // Clearing starts at row 3 as well, so the pattern drawn in row 2 remains.
  EXPECT_EQ(rig.Chars(2, 1, 1), "\xB0");
}

TEST(MailIndicator, ShownOnceAndHiddenOnlyWhenShown) {
  UiRig rig;
  HideMailIndicator();  // no window yet: nothing
  Window* w = MakeMailIndicatorWindow();
  ASSERT_NE(w, nullptr);
  // Columns 71 to 77 hold exactly the seven characters of " Mail! ".
  EXPECT_EQ(w->Interior(), (Rect{71, 22, 77, 22}));
  HideMailIndicator();
  EXPECT_FALSE(w->IsShown());
  ShowMailIndicator();
  ShowMailIndicator();
  // The second call to show must not put the window on the stack again, or one hide would not
  // remove it.
  EXPECT_EQ(TheWindowStack().Size(), 1u);
  EXPECT_EQ(rig.Chars(22, 71, 7), " Mail! ");
  EXPECT_EQ(rig.Attr(22, 72), 0x4F);
  HideMailIndicator();
  EXPECT_EQ(rig.Row(22), "");
  SetMailIndicatorWindow(nullptr);
}

TEST(MouseCursor, BlockOrThreeCharactersInPairThirty) {
  UiRig rig;
  CommandProcessor proc;
  Config().SetBlockMouseCursor(false);
  SetMouseCursor(proc);
  EXPECT_FALSE(proc.BlockMouseCursor());
  // Each cell holds the attribute in its high byte and the character in its low byte: 0x4E04 is
  // character 4 in attribute 0x4E.
  EXPECT_EQ(proc.MouseCursorCells(), (std::array<uint16_t, 3>{0x4E04, 0x4E12, 0x4E1D}));
  Config().SetBlockMouseCursor(true);
  ApplyMouseCursor(proc);
  EXPECT_TRUE(proc.BlockMouseCursor());
  EXPECT_EQ(proc.MouseCursorCells(), (std::array<uint16_t, 3>{0x7700, 0x7700, 0x7700}));
  Config().SetBlockMouseCursor(false);
}

TEST(KeyWaitIdle, RefreshesTheClockOnlyWhileNoKeyWaits) {
  UiRig rig;
  rig.clock().Set(CivilToMs(2026, 12, 27, 9, 5, 0));
  SetClock("Hh:mmt", 1, 74);
  rig.clock().Advance(2000);
  rig.Keys("k");
  // True means a key is waiting. The clock is skipped then, so that typing is not held up by
  // drawing; once the key is read, the next call returns false and draws.
  EXPECT_TRUE(KeyWaitIdle());
  EXPECT_EQ(rig.Row(1), "");  // a key was waiting: no redraw
  TheKeyboard().ReadKey();
  EXPECT_FALSE(KeyWaitIdle());
  EXPECT_EQ(rig.Chars(1, 74, 6), " 9:05a");
}

TEST(ScreenServices, LoadErrorsShowInTheMessageBoxAndEveryTextIsLogged) {
  UiRig rig;
  TempDir dir;
  SetScreenLogPath(dir / "screen.log");
  InitScreenServices(UiProgram::kOnline);
  // One key closes the message box and the other ends the error line.
  rig.Keys("xy");
  std::string boxRow;
  // The box is gone by the time ReportMessage returns, so its row is captured from the key test
  // that runs while it waits.
  SetDefaultKeyTest([&] {
    boxRow = rig.Row(10);
    return TheKeyboard().KeyPressed();
  });
  ReportMessage("Error 2 opening Hosts file");
  EXPECT_NE(boxRow.find("Error 2 opening Hosts file"), std::string::npos);
  EXPECT_FALSE(MessageBoxOpen());
  ShowErrorLine("Modem not answering");
  SetScreenLogPath("");
  // The box's text is logged bare, while the error line is logged with its prompt.
  EXPECT_EQ(dir.Read("screen.log"), "Error 2 opening Hosts file\nModem not answering. Press any key:\n");
  SetMessageReporter(nullptr);
}

}  // namespace
}  // namespace kv
