// Each dialog and the help as the headless dump shows them over the
// desktop; dialogs_expected.txt is the picture a person checked.

#include <gtest/gtest.h>

#include <fstream>

#include "frontend/desktop.h"
#include "frontend/help.h"
#include "frontend/popups.h"
#include "shared/config/config.h"
#include "shared/ui/furniture.h"
#include "testutil/files.h"
#include "testutil/ui_rig.h"
#include "wait_snapshots.h"

namespace kv {
namespace {

using testutil::ReadFile;
using testutil::UiRig;
using testutil::WaitSnapshots;

// The screen at the shot-th wait of run, played with keys.
std::string Picture(UiRig& rig, const std::string& keys, size_t shot, const std::function<void()>& run) {
  rig.Keys(keys);
  WaitSnapshots waits;
  run();
  EXPECT_GT(waits.shots.size(), shot) << keys;
  return waits.shots.size() > shot ? waits.shots[shot] : std::string();
}

TEST(DialogPictures, HeadlessDumpsMatchThePicture) {
  UiRig rig;
  SetConfigPath("/home/user/KIVRA.CFG");
  SetBannerColours();
  PrepareDesktop();
  std::string got;
  got += Picture(rig, "x", 0, [] { dialogs::PopupMessage("The hosts file was saved"); });
  got += Picture(rig, "x", 0, [] { dialogs::PopupError("No pending 2nd Pass operations"); });
  got += Picture(rig, "y", 0, [] { dialogs::PopupYesNo("Exit Kivra?", 1); });
  got += Picture(rig, "<Esc>", 0, [] {
    std::string script = "WEATHER.SCR";
    dialogs::PopupInput("Script Name", script, 12);
  });
  got += Picture(rig, "<Esc>", 0, [] {
    std::string path = "*.SCR";
    dialogs::PopupFileSelect("Custom Pass file:", "SCR", path);
  });
  got += Picture(rig, "x", 0, [] { ShowAbout(); });

  // F1 on the highlighted item of a menu like the main one.
  Menu menu(true, {1, 2, 80, 2}, SetColours(2));
  menu.AddItem(0, "Window", 2, 1, 0);
  menu.AddItem(0, "Online", 34, 1, 3);
  menu.AddItem(0, "Quit", 75, 1, 5);
  int online = menu.AddPullDown(3, {35, 4, 54, 5});
  menu.AddItem(online, "1st Automated Pass", 1, 1, 24);
  menu.AddItem(online, "2nd Automated Pass", 2, 1, 25);
  AttachMenuHelp(menu, kHelpMainMenu);
  got += Picture(rig, "<Right><Enter><Down><F1><Esc><Esc><Esc>", 4, [&] { menu.Process(); });
  menu.Erase();
  got += Picture(rig, "<Esc>", 0, [] { ShowHelp(kHelpContents); });
  SetConfigPath("KIVRA.CFG");

  std::string expected = ReadFile(testutil::SourcePath("tests/frontend/dialogs_expected.txt"));
  if (got != expected) {
    std::string actual = ::testing::TempDir() + "dialogs_actual.txt";
    std::ofstream(actual, std::ios::binary) << got;
    ADD_FAILURE() << "the dialogs differ from the picture; they are in " << actual;
  }
}

}  // namespace
}  // namespace kv
