/*
 * Draws the desktop, switches its screen mode and opens the about box on a headless screen, then
 * reads characters and attribute bytes back by row and column, both counted from 1. The display
 * flag, the monochrome mode, the mail indicator window and the configuration path are state shared
 * by the whole program. ModeRig's destructor and the end of the about test therefore put back what
 * they changed, so that one test does not colour the next.
 */
#include "frontend/desktop.h"

#include <gtest/gtest.h>

#include "frontend/startup.h"
#include "platform/kit/window.h"
#include "shared/config/config.h"
#include "shared/ui/furniture.h"
#include "testutil/ui_rig.h"
#include "wait_snapshots.h"

namespace kv {
namespace {

using testutil::UiRig;
using testutil::WaitSnapshots;

TEST(PrepareDesktop, BlankTopRowsPatternBelowAndTheBanner) {
  UiRig rig;
  // With x in every cell beforehand, the blank rows prove that PrepareDesktop writes spaces there
  // and does not rely on an empty screen.
  rig.screen().Fill(rig.screen().Bounds(), 'x', 0x07);
  SetBannerColours();
  PrepareDesktop();
  for (int row : {1, 2}) {
    EXPECT_EQ(rig.Chars(row, 1, 80), std::string(80, ' ')) << row;
    EXPECT_EQ(rig.Attr(row, 40), 0x1B) << row;  // set 2, pair 0
  }
  for (int row : {3, 24}) {
    EXPECT_EQ(rig.Chars(row, 1, 80), std::string(80, '\xB0')) << row;
    EXPECT_EQ(rig.Attr(row, 1), 0x70);
  }
  EXPECT_NE(rig.Row(25).find("Kivra"), std::string::npos);
  EXPECT_EQ(rig.Chars(25, 72, 9), "  400000 ");  // the free memory
}

// The front end's screen as start-up leaves it, for the mode switches.
struct ModeRig : UiRig {
  ModeRig() {
    FrontEnd().displayMonochrome = false;
    MakeMailIndicatorWindow();
  }
  // This body runs before UiRig's own destructor, so the indicator window is given up while the
  // rig is still whole.
  ~ModeRig() {
    SetMailIndicatorWindow(nullptr);
    FrontEnd().displayMonochrome = false;
    SetMonochrome(false);
  }
};

TEST(ApplyScreenMode, MoreLinesLayTheScreenOutAgain) {
  ModeRig rig;
  ShowMailIndicator();
  Window other({10, 5, 20, 6}, SetColours(2));
  other.Draw();
  ApplyScreenMode(true, false);
  EXPECT_EQ(rig.screen().Rows(), 50);  // a headless screen shows any number
  EXPECT_FALSE(other.IsShown());  // its owner draws it again
  EXPECT_EQ(rig.Chars(49, 1, 3), "\xB0\xB0\xB0");
  EXPECT_NE(rig.Row(50).find("Kivra"), std::string::npos);
  ASSERT_NE(MailIndicatorWindow(), nullptr);
  EXPECT_TRUE(MailIndicatorWindow()->IsShown());
  EXPECT_EQ(rig.Chars(47, 71, 7), " Mail! ");  // three rows above the new last one
  ApplyScreenMode(false, false);
  EXPECT_EQ(rig.screen().Rows(), 25);
  // The distance to the last row is kept both ways: 50 - 3 is row 47, and 25 - 3 is row 22.
  EXPECT_EQ(rig.Chars(22, 71, 7), " Mail! ");
}

TEST(ApplyScreenMode, MonochromeFollowsTheOptionAndADisplayWithoutColours) {
  struct Case {
    // Either cause alone is enough for monochrome; colour needs both to be false.
    bool option, displayMono, mono;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  for (const auto& c : cases) {
    ModeRig rig;
    FrontEnd().displayMonochrome = c.displayMono;
    ApplyScreenMode(false, c.option);
    EXPECT_EQ(IsMonochrome(), c.mono);
    EXPECT_EQ(BannerAttributes()[0], c.mono ? 0x0F : 0x1B);  // set 2, pair 0
    EXPECT_EQ(rig.Attr(1, 1), c.mono ? 0x0F : 0x1B);
  }
}

TEST(ShowAbout, NamesTheProgramTheConfigurationAndTheMemory) {
  UiRig rig;
  SetConfigPath("/home/user/KIVRA.CFG");
  rig.Keys("x");
  // The box is gone once ShowAbout returns, so its text is looked for in the picture taken while
  // it waited for the key.
  WaitSnapshots waits;
  ShowAbout();
  ASSERT_EQ(waits.shots.size(), 1u);
  const std::string& shot = waits.shots[0];
  for (const char* text : {" About Kivra ", "Kivra 1.0 - offline navigator for an online information service",
                           "Configuration: /home/user/KIVRA.CFG", "Free memory: 400000 bytes", " Press a key "})
    EXPECT_NE(shot.find(text), std::string::npos) << text;
  EXPECT_EQ(rig.Row(12), "");
  SetConfigPath("KIVRA.CFG");
}

}  // namespace
}  // namespace kv
