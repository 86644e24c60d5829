#include "session/online_unit.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/dos/files.h"
#include "platform/kit/window.h"
#include "platform/screen/attributes.h"
#include "platform/screen/headless.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/open_screen.h"
#include "platform/screen/screen.h"
#include "session/capture.h"
#include "session/session_window.h"
#include "session/seam.h"
#include "session/startup.h"
#include "shared/config/config.h"

namespace kv {

namespace {

int gChipSetting = 0;

std::unique_ptr<Screen>& ProgramScreen() {
  static std::unique_ptr<Screen> screen;
  return screen;
}

// The exit procedure of the start-up: every window still shown taken off,
// top first, and the directory current at start made current again.
void RestoreVideoMode() {
  TheWindowStack().EraseAll();
  if (!StartDir().empty()) ChangeDirectory(StartDir());
}

}  // namespace

void StartOnlineScreen() {
  ProgramScreen() = OpenScreen(25);
  if (!ProgramScreen()) {
    std::fprintf(stderr, "kvonline: %s\n", OpenScreenError().c_str());
    std::exit(0);
  }
}

std::string ProcessorStartup(const std::vector<std::string>& args) {
  AddExitProc(RestoreVideoMode);
  std::string fatal = LoadOnlineSettings(args);
  if (!fatal.empty()) return fatal;
  // Standard VGA stands in when detection is asked for: Linux offers no
  // SuperVGA registers to probe.
  if (Config().ExtendedLines()) TheScreen().SetRows(50);
  uint8_t adapter = Config().VideoAdapter();
  gChipSetting = adapter <= 10 ? adapter : 0;
  if (Config().MonoDisplay()) SetMonochrome(true);
  NoteSeam("the banner colours and the status clock");  // the screen services bring them
  Config().SetScrollbackOn(false);
  return {};
}

void ShowFatal(std::string_view text) {
  // Until the screen services' message box arrives: the text on row 10 and
  // in the screen log, then a wait for any key.
  Screen& screen = TheScreen();
  screen.WriteText(10, 1, std::string(text) + " Press a key", 0x4F);
  ScreenLog(text);
  if (!TheKeyboard().Exhausted()) TheKeyboard().ReadEvent();
}

void InitSessionUnit() {
  try {
    TheCapture();
    TheSessionLog();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "FATAL: Insufficient memory (6)\n");
    RunExitProcs();
    std::exit(0);
  }
  InitAutoModeProcessor();
}

int GraphicsChipSetting() { return gChipSetting; }

}  // namespace kv
