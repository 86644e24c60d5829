#include "frontend/startup.h"

#include <cstdio>
#include <memory>

#include "frontend/config_start.h"
#include "platform/dos/copy_lock.h"
#include "platform/dos/files.h"
#include "platform/kit/window.h"
#include "platform/screen/attributes.h"
#include "platform/screen/open_screen.h"
#include "platform/screen/screen.h"
#include "shared/config/config.h"
#include "shared/ui/freemem.h"
#include "shared/ui/furniture.h"
#include "shared/ui/messages.h"
#include "shared/ui/statusclock.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

constexpr std::string_view kLockName = "kivra";
constexpr std::string_view kClockPicture = "Hh:mmt";

std::unique_ptr<Screen>& ProgramScreen() {
  static std::unique_ptr<Screen> screen;
  return screen;
}

bool AbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

FrontEndState& FrontEnd() {
  static FrontEndState state;
  return state;
}

std::string CheckStartup() {
  // The processor, DOS version and overlay checks have no meaning here.
  std::string error;
  switch (TakeCopyLock(CopyLockPath(kLockName), error)) {
    case CopyLock::kHeld: return std::string(kAnotherCopyText);
    case CopyLock::kError: return "Kivra cannot use its lock file " + error;
    case CopyLock::kTaken: break;
  }
  AddExitProc(RestoreCommArea);
  return {};
}

void RestoreCommArea() { ReleaseCopyLock(); }

bool OpenFrontEndScreen() {
  ProgramScreen() = OpenScreen(25);
  if (ProgramScreen()) return true;
  std::fprintf(stderr, "kivra: %s\n", OpenScreenError().c_str());
  return false;
}

std::string HomeProgram(std::string_view name) {
  if (HomeDir().empty()) return {};
  return AddDirSep(HomeDir()) + std::string(name);
}

StartOutcome FrontEndStartup(const std::vector<std::string>& args, const std::function<bool()>& openScreen) {
  FrontEndState& fe = FrontEnd();
  fe = FrontEndState{};

  // Plain text on the terminal as the user left it, before it is taken.
  if (AsksForOptionsHelp(args)) {
    WriteToStandardOutput(OptionsHelpText(TheScreen().Cols()));
    return StartOutcome::kEnd;
  }

  if (!openScreen()) return StartOutcome::kNoTerminal;
  fe.displayMonochrome = IsMonochrome();
  InitScreenServices(UiProgram::kFrontEnd);
  AddExitProc(ExitBanner);

  SetHomeDir(HomeDirFromEnvironment());
  fe.gifViewerFound = !HomeProgram(kGifViewerName).empty() && FileExists(HomeProgram(kGifViewerName));

  std::string start = CurrentDirectory();
  if (start.empty()) {
    ShowMessage(kFrontEndFatalPath);
    return StartOutcome::kEnd;
  }
  SetStartDir(start);
  // The current directory changes to each host's; a relative KVCPATH means
  // the folder it named at start, never the current one.
  if (!HomeDir().empty() && !AbsolutePath(HomeDir())) SetHomeDir(AddDirSep(start) + HomeDir());

  LocateConfig();
  if (!LoadConfigAtStart()) return StartOutcome::kEnd;

  fe.options = ParseFrontEndOptions(args);
  ApplyDisplayOptions();

  if (Config().ExtendedLines()) UseExtendedLines();
  if (Config().MonoDisplay()) SetMonochrome(true);

  ShowInitializing();
  SetBannerColours();

  MakeMailIndicatorWindow();
  SetClock(kClockPicture, 1, TheScreen().Cols() - 6);

  const uint64_t freeBytes = FreeMemoryBytes();
  if (freeBytes < kMemoryFatalBelow) {
    ShowMessage(kFatalMemory);
    return StartOutcome::kEnd;
  }
  if (freeBytes < kMemoryWarningBelow)
    ShowMessage("WARNING: Low available memory (" + std::to_string(freeBytes) + " bytes)");

  // The key test of the menus, pick lists, editors and line editor.
  InstallKeyWaitIdle();
  return StartOutcome::kRun;
}

void UseExtendedLines() {
  Screen& s = TheScreen();
  const int shown = s.DisplayRows();
  if (shown == 0 || shown >= 50) {
    s.SetRows(50);
  } else if (shown >= 43) {
    s.SetRows(43);
  }
}

void ShowInitializing() {
  Screen& s = TheScreen();
  s.Fill(s.Bounds(), DesktopPattern(), 0x70);
  std::string line(kInitializingText);
  if (static_cast<int>(line.size()) < s.Cols()) line.resize(static_cast<size_t>(s.Cols()), ' ');
  s.WriteText(1, 1, line, PairAttr(2, 0));
  DrawBanner();
}

void ExitBanner() {
  TheWindowStack().EraseAll();
  // The terminal goes back to the state it was found in before the banner
  // is written to it.
  TheScreen().Close();
  if (!StartDir().empty()) ChangeDirectory(StartDir());
  std::string text;
  for (const std::string& line : BannerLines(TheScreen().Cols())) text += line + "\n";
  WriteToStandardOutput(text);
}

}  // namespace kv
