#include "session/online_unit.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/kit/window.h"
#include "platform/screen/attributes.h"
#include "platform/screen/headless.h"
#include "platform/screen/open_screen.h"
#include "platform/screen/screen.h"
#include "session/capture.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "session/startup.h"
#include "shared/config/config.h"
#include "shared/ui/furniture.h"
#include "shared/ui/messages.h"
#include "shared/ui/statusclock.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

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
  // No message or progress box open; KeyWaitIdle the key test of every
  // command processor.
  InitScreenServices(UiProgram::kOnline);
}

std::string ProcessorStartup(const std::vector<std::string>& args) {
  ResetMessageBoxes();
  AddExitProc(RestoreVideoMode);
  std::string fatal = LoadOnlineSettings(args);
  SetBannerText(TheSession().settings.bannerText);
  if (!fatal.empty()) return fatal;
  if (Config().ExtendedLines()) TheScreen().SetRows(50);
  // A value above 10 asks for detection, which the program's main runs on
  // the graphics adapter (standard VGA until then).
  uint8_t adapter = Config().VideoAdapter();
  TheSession().settings.graphicsChip = adapter <= 10 ? adapter : 0;
  if (Config().MonoDisplay()) SetMonochrome(true);
  SetBannerColours();
  SetClock("Hh:mmt", 1, TheScreen().Cols() - 6);
  Config().SetScrollbackOn(false);
  return {};
}

namespace {

// Without a terminal nobody sees a FATAL text on the screen: it goes to
// standard error as well.
void FatalToStandardError(std::string_view text) {
  if (!dynamic_cast<HeadlessBackend*>(TheScreen().Backend())) return;
  std::string lines(text);
  for (size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', at + 1))
    lines.replace(at, 1, "\n  ");
  std::fprintf(stderr, "kvonline: %s\n", lines.c_str());
}

}  // namespace

void ShowFatal(std::string_view text) {
  FatalToStandardError(text);
  ShowMessage(text);
}

namespace {

// A start-up memory failure: the message alone on a cleared screen for two
// seconds, then the end of the program.
[[noreturn]] void UnitFailure(std::string_view text) {
  FatalToStandardError(text);
  Screen& screen = TheScreen();
  screen.Clear(0x07);
  screen.WriteText(1, 1, text, 0x07);
  screen.Refresh();
  TheClock().Delay(2000);
  RunExitProcs();
  std::exit(0);
}

}  // namespace

void InitSessionUnit() {
  try {
    InitAutoModeProcessor();
    TheCapture();
    TheSessionLog();
  } catch (const std::bad_alloc&) {
    UnitFailure("FATAL: Insufficient memory (6)");
  }
  // The transfer status window joins here with the transfer layer.
}

int GraphicsChipSetting() { return TheSession().settings.graphicsChip; }
void SetGraphicsChipSetting(int chip) { TheSession().settings.graphicsChip = chip; }

}  // namespace kv
