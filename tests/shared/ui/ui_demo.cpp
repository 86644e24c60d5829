// A small program for trying the screen services by hand (in a terminal or
// headless): the desktop and banner, a message box, both yes/no questions,
// a masked input, a pick list, a menu bar, and the status clock running.
// It prints what was answered when it ends.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/commands.h"
#include "platform/kit/menu.h"
#include "platform/kit/picklist.h"
#include "platform/screen/open_screen.h"
#include "shared/ui/frames.h"
#include "shared/ui/furniture.h"
#include "shared/ui/messages.h"
#include "shared/ui/questions.h"
#include "shared/ui/statusclock.h"
#include "shared/ui/ui_state.h"

using namespace kv;

int main() {
  std::unique_ptr<Screen> screen = OpenScreen(25);
  // Without a screen nothing else can run, so the reason goes to stderr and the program ends with
  // 1.
  if (!screen) {
    std::fprintf(stderr, "ui_demo: %s\n", OpenScreenError().c_str());
    return 1;
  }
  InitScreenServices(UiProgram::kFrontEnd);
  const int w = screen->Cols();
  SetBannerColours();
  FillDesktop(true);
  DrawBanner();
  // The picture is six characters wide, so on 80 columns it fills 74 to 79.
  SetClock("Hh:mmt", 1, w - 6);
  ShowFreeMemory();
  // Answers are collected here and printed after the screen is closed, as printing earlier would
  // write into the picture.
  std::vector<std::string> log;

  ShowMessage("Welcome to the screen services");
  uint8_t a = AskYesNo("Show the boxed question?", true, false);
  log.push_back("AskYesNo: " + std::to_string(a));
  // Any answer but yes, quit included, skips the boxed question and goes on to the password.
  if (a == kAnswerYes) {
    uint8_t b = AskYesNoAllQuit("Overwrite every file?", false, true);
    log.push_back("AskYesNoAllQuit: " + std::to_string(b));
  }
  std::string password;
  bool ok = InputLine("Password:", false, true, 25, password, true);
  // Just the length is logged, so the password itself never reaches the output.
  log.push_back("InputLine: " + std::string(ok ? "accepted, " : "left, ") + std::to_string(password.size()) +
                " characters");

  std::vector<std::string> names = {"Adams", "Baker", "Barnes", "Carter", "Dawson", "Evans", "Fisher",
                                    "Garcia", "Hughes", "Irving", "Jones", "King", "Lewis", "Moore", "Nash",
                                    "Owens", "Price", "Quinn"};
  // The list counts its items from 1 and the vector from 0, hence i - 1. On 25 rows the window
  // ends at row 18.
  PickList list({4, 6, 43, screen->Rows() - 7}, SetColours(2), kDefaultWindowOptions | kWinFramed, 40,
                static_cast<int>(names.size()), [&](int i) { return names[static_cast<size_t>(i - 1)]; });
  UseDialogFrame(list);
  list.SetTitle(" Current Address Entries ");
  list.SetScrollBar(true);
  list.SetCloseBox(true);
  list.SetLetterSearch(true);
  list.Process();
  // Choice is used as an index only after a selection; any other way out logs "-".
  log.push_back("PickList: command " + std::to_string(list.LastCommand()) + ", item " +
                (list.LastCommand() == kCmdSelect ? names[static_cast<size_t>(list.Choice() - 1)] : "-"));
  list.Erase();

  Menu menu(true, {1, 2, w, 2}, SetColours(2), kDefaultWindowOptions | kWinShadow);
  menu.AddItem(0, "File", 2, 1, 0);
  menu.AddItem(0, "Quit", w - 5, 1, 5);
  // The result names the pull-down in the calls below, where 0 stands for the bar. Its rows 4 to 7
  // hold the four lines added next.
  int file = menu.AddPullDown(0, {3, 4, 16, 7});
  menu.AddItem(file, "Open", 1, 1, 10);
  menu.AddItem(file, "Save", 2, 1, 11);
  menu.AddSeparator(file, 3, SeparatorKind::kDouble);
  menu.AddItem(file, "eXit", 4, 2, 12);
  // Save is found by its command number 11, so it has to be added first.
  menu.SetItemEnabled(11, false);
  menu.SetErrorProc(ErrorLine);
  menu.Process();
  log.push_back("Menu: command " + std::to_string(menu.LastCommand()) + ", key " + std::to_string(menu.ChosenKey()));
  menu.Erase();

  // The screen is closed before the log is printed, so the lines stay readable in the terminal.
  screen->Close();
  for (const std::string& line : log) std::printf("%s\n", line.c_str());
  return 0;
}
