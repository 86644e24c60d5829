#include "frontend/shell.h"

#include <functional>
#include <string>

#include "frontend/keyboard_hook.h"
#include "frontend/options.h"
#include "frontend/startup.h"
#include "platform/dos/files.h"
#include "platform/dos/handoff.h"
#include "platform/kit/window.h"
#include "platform/screen/screen.h"
#include "shared/swap/command.h"
#include "shared/swap/swap.h"
#include "shared/ui/away.h"
#include "shared/ui/messages.h"
#include "shared/ui/questions.h"

namespace kv {

namespace {

constexpr std::string_view kShellWindowError = " attempting DOS shell";

// The screen's cursor, kept across a run.
struct CursorKeep {
  CursorKeep() : row(TheScreen().CursorRow()), col(TheScreen().CursorCol()), shape(TheScreen().GetCursorShape()) {}
  void Restore() const {
    TheScreen().SetCursor(row, col);
    TheScreen().SetCursorShape(shape);
  }
  int row, col;
  CursorShape shape;
};

// The child runs with the hook out. The runner takes the terminal back when
// the child ends; one that never started never had it, so it is taken here
// before anything is shown.
int RunUnhooked(const std::function<int()>& run) {
  UnhookKeyboard();
  const int result = run();
  RetakeTerminal();
  return result;
}

void ReportRunError(int result, std::string_view what) {
  if (result != kSwapStarted) ShowMessage("Error " + std::to_string(result) + " on " + std::string(what));
}

std::string ShellEntryBanner(int width) {
  const std::string row(static_cast<size_t>(width - 1), static_cast<char>(0xB0));
  return row + "\n\n" + std::string(kShellEntryText) + "\n\n" + row + "\n";
}

std::string Joined(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& arg : argv) text += (text.empty() ? "" : " ") + arg;
  return text;
}

void RunAside(const std::function<int()>& run, std::string_view what) {
  Screen& s = TheScreen();
  const std::string dir = CurrentDirectory();
  const TimeAway away;
  const CellBlock saved = s.Save(s.Bounds());
  const CursorKeep cursor;
  const int result = RunUnhooked(run);
  ReportRunError(result, what);
  s.Restore(saved);
  cursor.Restore();
  ChangeDirectory(dir);  // a directory that went away meanwhile is not worth a word
  HookKeyboard();
  away.HandToTimers();
}

}  // namespace

void DosShell(std::string_view command, bool useShell, bool waitForKey, bool askParameters) {
  const bool shellRun = command.empty();
  std::string work(command);
  bool bareShell = false;
  if (!shellRun) {
    if (askParameters) {
      std::string answer;
      if (!InputLine(kParametersPrompt, false, true, kParametersLength, answer)) return;
      if (!answer.empty()) work += " " + answer;
    }
  } else {
    if (!CommandShellFound()) {
      ShowMessage(kShellNotFoundText);
      return;
    }
    std::string answer;
    if (askParameters && !InputLine(kCommandLinePrompt, false, true, kParametersLength, answer)) return;
    // A command line goes to the shell; without one the shell itself runs.
    useShell = !answer.empty();
    bareShell = answer.empty();
    work = answer;
  }

  Screen& s = TheScreen();
  const std::string dir = CurrentDirectory();
  const CursorKeep cursor;
  // Over the whole screen in the kit's default colours: it keeps what lies
  // under it.
  Window full(s.Bounds(), ColourPairs(), kDefaultWindowOptions);
  if (full.Status() != 0) {
    ShowErrorLine("Error " + std::to_string(full.Status()) + std::string(kShellWindowError));
    return;
  }
  const TimeAway away;
  // The mouse needs nothing: the terminal stops its mouse reports when it is
  // handed over and resumes them when it is taken back.
  const int result = RunUnhooked([&] {
    full.Draw();
    full.GotoXY(1, 1);
    // Written after the hand-over, so it lands on the terminal the shell gets.
    if (bareShell) WriteToStandardOutput(ShellEntryBanner(s.Cols()));
    return CallRunProgramHook(work, useShell, kSwapFileShell);
  });
  // A shell run names the shell, which is what failed to start.
  ReportRunError(result, !shellRun ? work : bareShell ? CommandShell() : CommandShell() + " -c " + work);
  // A program that never started left no output to keep in sight, and the
  // message has had its key.
  if (waitForKey && result == kSwapStarted) WaitAfterProgram(full);
  full.Erase();
  cursor.Restore();
  ChangeDirectory(dir);
  HookKeyboard();
  away.HandToTimers();
}

void RunProgram(std::string_view command) {
  if (command.empty()) return;
  RunAside([command] { return CallRunProgramHook(command, false, kSwapFileProgram); }, command);
}

void RunProgramArgs(const std::vector<std::string>& argv) {
  if (argv.empty()) return;
  RunAside([&argv] { return CallRunDirectHook(argv, kSwapFileProgram); }, Joined(argv));
}

// Only the home directory's program of that name is started.
void RunHomeProgramArgs(std::string_view name, std::vector<std::string> args) {
  const std::string path = HomeProgram(name);
  if (path.empty()) {
    ReportRunError(kDosFileNotFound, name);
    return;
  }
  args.insert(args.begin(), path);
  RunProgramArgs(args);
}

void RunGifViewer(std::string_view file) { RunHomeProgramArgs(kGifViewerName, {std::string(file)}); }

void RunMessageManager() { RunHomeProgramArgs(kMessageManagerName, {}); }

}  // namespace kv
