// A small program for trying the front end's building blocks by hand, in a
// terminal or headless: the desktop, a menu with F1 help on its items, each
// pop-up dialog, the text viewer, the text editor (Alt-S puts in the reply
// split mark), an entry form, the switch to monochrome and to more lines.
// "dialogs_demo mono" starts in monochrome. It prints what was answered
// when it ends.

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/desktop.h"
#include "frontend/help.h"
#include "frontend/popups.h"
#include "frontend/startup.h"
#include "platform/kit/commands.h"
#include "platform/kit/form.h"
#include "platform/kit/menu.h"
#include "platform/kit/texteditor.h"
#include "platform/kit/textview.h"
#include "platform/screen/attributes.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/open_screen.h"
#include "shared/ui/frames.h"
#include "shared/ui/furniture.h"
#include "shared/ui/messages.h"
#include "shared/ui/statusclock.h"
#include "shared/ui/ui_state.h"

using namespace kv;
using namespace kv::dialogs;

namespace {

// These are the item keys that ChosenKey hands back to the switch in main. Those of the bar's
// first three items, 0 to 2, are not listed, since they open pull-downs and have no case there. F1
// also looks up its topic by item key, and a key without a topic gets the one passed to
// AttachMenuHelp.
enum Key {
  kMessage = 100, kError, kYesNo, kInput, kFileSelect, kAbout,
  kViewer = 110, kEditor, kForm,
  kMono = 120, kLines,
  kHelpItem = 41, kQuit = 5,
};

// The values behind the entry form, which reads and writes them through the lambdas given to its
// fields. speed holds the number of the choice, not the line rate, and is logged as that number.
struct Record {
  std::string name = "Sim";
  long wait = 15;
  bool tone = true;
  int speed = 3;
  std::string password = "secret";
};

// Fills an empty menu; main calls it again for the menu it makes when the number of lines changes.
// w is the screen width and places only Quit: a width of 80 puts it in column 75.
void BuildMenu(Menu& menu, int w) {
  menu.AddItem(0, "Dialogs", 2, 1, 0);
  menu.AddItem(0, "Widgets", 12, 1, 1);
  menu.AddItem(0, "Screen", 22, 1, 2);
  menu.AddItem(0, "Help", 31, 1, kHelpItem);
  menu.AddItem(0, "Quit", w - 5, 1, kQuit);
  // The first argument is the key of the bar item that opens the pull-down, and the result is the
  // menu number for its AddItem calls, where 0 means the bar. The rectangle has one row for each
  // item, here rows 4 to 9 for six, so another item needs a larger bottom row.
  int d = menu.AddPullDown(0, {3, 4, 22, 9});
  menu.AddItem(d, "Message", 1, 1, kMessage);
  menu.AddItem(d, "Error", 2, 1, kError);
  menu.AddItem(d, "Yes or no", 3, 1, kYesNo);
  menu.AddItem(d, "Input line", 4, 1, kInput);
  menu.AddItem(d, "File select", 5, 1, kFileSelect);
  menu.AddItem(d, "About", 6, 1, kAbout);
  int wd = menu.AddPullDown(1, {13, 4, 30, 6});
  menu.AddItem(wd, "Text viewer", 1, 1, kViewer);
  // The 6 points at the e of "editor"; a 1 would point at the T that "Text viewer" already uses.
  menu.AddItem(wd, "Text editor", 2, 6, kEditor);
  menu.AddItem(wd, "Entry form", 3, 1, kForm);
  int s = menu.AddPullDown(2, {23, 4, 42, 5});
  menu.AddItem(s, "Monochrome on/off", 1, 1, kMono);
  menu.AddItem(s, "More lines on/off", 2, 1, kLines);
  menu.SetErrorProc(MenuErrorProc);
  AttachMenuHelp(menu, kHelpMainMenu);
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<Screen> screen = OpenScreen(25);
  if (!screen) {
    std::fprintf(stderr, "dialogs_demo: %s\n", OpenScreenError().c_str());
    return 1;
  }
  InitScreenServices(UiProgram::kFrontEnd);
  // Must be read before SetMonochrome below. Taken afterwards, a start with "mono" would be
  // recorded as a display without colours, and the menu's switch could no longer bring the colours
  // back.
  FrontEnd().displayMonochrome = IsMonochrome();
  bool mono = argc > 1 && std::string(argv[1]) == "mono";
  bool lines = false;
  SetMonochrome(mono || FrontEnd().displayMonochrome);
  SetBannerColours();
  PrepareDesktop();
  SetClock("Hh:mmt", 1, screen->Cols() - 6);
  MakeMailIndicatorWindow();
  ShowMailIndicator();

  auto menu = std::make_unique<Menu>(true, Rect{1, 2, screen->Cols(), 2}, SetColours(2),
                                     kDefaultWindowOptions | kWinShadow);
  BuildMenu(*menu, screen->Cols());
  SetMouseCursor(HelpCommands());

  // Answers are collected here and printed after the screen is closed, since output during the run
  // would land in the middle of the picture.
  std::vector<std::string> log;
  Record rec;
  // Declared outside the loop, like rec, so that the editor opens with the text it was last left
  // with. The \r separates the two lines.
  std::string body = "Dear Sysop,\rthanks for the quick answer. ";
  for (bool quit = false; !quit;) {
    menu->Process();
    // Process also returns for reasons other than a chosen item. Of those only kCmdQuit ends the
    // program; after the others the menu simply runs again.
    if (menu->LastCommand() != kCmdSelect) {
      if (menu->LastCommand() == kCmdQuit) quit = true;
      continue;
    }
    const int key = menu->ChosenKey();
    // Closed before the switch, so that each dialog opens over the bar and the desktop and not
    // over an open pull-down.
    menu->ClosePullDowns();
    switch (key) {
      case kMessage: PopupMessage("The hosts file was saved"); break;
      case kError: PopupError("No pending 2nd Pass operations"); break;
      case kYesNo:
        log.push_back("PopupYesNo: " + std::to_string(PopupYesNo("Exit Kivra?", 1, kHelpUsingHelp)));
        break;
      case kInput: {
        std::string script = "WEATHER.SCR";
        // script goes in as the suggested text and comes back as the answer; it is logged only
        // when the result is true.
        bool ok = PopupInput("Script Name", script, 12);
        log.push_back("PopupInput: " + std::string(ok ? "\"" + script + "\"" : "left"));
        break;
      }
      case kFileSelect: {
        std::string path = "*.*";
        bool ok = PopupFileSelect("Folder:", "SAV", path);
        log.push_back("PopupFileSelect: " + std::string(ok ? path : "left"));
        break;
      }
      case kAbout: ShowAbout(); break;
      case kViewer: {
        // All topics are joined into one long text, each with a heading line before it and an
        // empty line after it, which gives the viewer enough to scroll.
        std::vector<std::string> text;
        for (const HelpTopic& t : HelpTopics()) {
          text.push_back("== " + t.title + " ==");
          for (const std::string& l : t.lines) text.push_back(l);
          text.emplace_back();
        }
        TextViewer v({3, 4, screen->Cols() - 4, screen->Rows() - 3}, SetColours(2),
                     kDefaultWindowOptions | kWinFramed | kWinShadow);
        UseDialogFrame(v);
        v.SetTitle(" The help text ");
        v.SetHelpHook([] { ShowHelp(kHelpViewerKeys); });
        v.SetLines(text);
        v.Process();
        break;
      }
      case kEditor: {
        TextEditor ed({2, 4, screen->Cols() - 1, screen->Rows() - 3}, SetColours(1), 2000, 72,
                      kDefaultWindowOptions | kWinFramed);
        UseDialogFrame(ed);
        ed.SetTitle(" Reply (Alt-S: split mark, Esc: done) ");
        ed.SetText(body);
        ed.BindInsertByte(kKeyAltS, 0x13);
        ed.SetHelpHook([] { ShowHelp(kHelpEditorKeys); });
        ed.Process();
        // The text is taken back however the editor was left, so there is no cancelling here; the
        // log only tells whether it was changed.
        body = ed.Model().Text();
        log.push_back("TextEditor: " + std::to_string(body.size()) + " bytes, " +
                      std::to_string(ed.Model().LineCount()) + " lines" + (ed.Model().Changed() ? ", changed" : ""));
        break;
      }
      case kForm: {
        EntryForm form({14, 7, 66, 13}, SetColours(2), kDefaultWindowOptions | kWinFramed | kWinShadow);
        UseDialogFrame(form);
        form.SetTitle(" Host ");
        form.SetFooter(" Ctrl-Enter Accept  Esc Cancel ");
        form.SetErrorProc(ErrorLine);
        form.SetHelpHook([] { ShowHelp(kHelpFormKeys); });
        FormModel& m = form.Model();
        // The lambdas hold rec by reference. It outlives the form, so what they store is there
        // when the form is opened again.
        m.AddText("Host name:  ", 1, 2, 40, 30, [&] { return rec.name; }, [&](const std::string& v) { rec.name = v; });
        m.AddNumber("Dial wait:  ", 2, 2, 1, 255, [&] { return rec.wait; }, [&](long v) { rec.wait = v; });
        m.AddYesNo("Tone dial:  ", 3, 2, [&] { return rec.tone; }, [&](bool v) { rec.tone = v; });
        m.AddChoice("Line speed: ", 4, 2, {"1200", "2400", "9600", "19200", "38400"}, [&] { return rec.speed; },
                    [&](int v) { rec.speed = v; });
        m.AddMasked("Password:   ", 5, 2, 20, 20, [&] { return rec.password; },
                    [&](const std::string& v) { rec.password = v; });
        bool ok = form.Edit();
        log.push_back("EntryForm: " + std::string(ok ? "accepted: " + rec.name + ", " + std::to_string(rec.wait) +
                                                      (rec.tone ? ", tone, " : ", pulse, ") + std::to_string(rec.speed)
                                                : "cancelled"));
        break;
      }
      case kMono:
        mono = !mono;
        // mono is only the option. ApplyScreenMode also looks at displayMonochrome, so on a
        // display without colours this switch leaves the screen monochrome.
        ApplyScreenMode(lines, mono);
        menu->Draw();
        break;
      case kLines:
        lines = !lines;
        // The new menu replaces the old one before the mode changes, so the old window is
        // destroyed while the screen it was drawn on still has its former size. ApplyScreenMode
        // then lays out the desktop, and the menu is drawn last because windows are left to their
        // owners to draw again. The current mono is passed along so that changing the lines does
        // not reset it.
        menu = std::make_unique<Menu>(true, Rect{1, 2, screen->Cols(), 2}, SetColours(2),
                                      kDefaultWindowOptions | kWinShadow);
        BuildMenu(*menu, screen->Cols());
        ApplyScreenMode(lines, mono);
        menu->Draw();
        break;
      case kHelpItem: ShowHelp(kHelpContents); break;
      case kQuit: quit = true; break;
      default: break;
    }
  }
  // The menu is a window on this screen, so it goes first. Then the screen is closed, and only
  // after that can the log be printed to the ordinary output.
  menu.reset();
  screen->Close();
  for (const std::string& line : log) std::printf("%s\n", line.c_str());
  return 0;
}
