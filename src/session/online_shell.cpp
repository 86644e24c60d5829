#include "session/online_shell.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dos/files.h"
#include "platform/dos/handoff.h"
#include "platform/kit/window.h"
#include "platform/screen/screen.h"
#include "shared/swap/command.h"
#include "shared/swap/swap.h"
#include "shared/ui/away.h"
#include "shared/ui/messages.h"

namespace kv {

namespace {

void WriteToTerminal(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void RunExternal(std::string_view command, bool throughShell, bool waitForKey) {
  const bool bareShell = command.empty();
  // The runner starts the bare shell itself (CommandShell(), no arguments).
  if (bareShell && !CommandShellFound()) {
    ShowMessage(kNoShellText);
    return;
  }
  const std::string startDir = CurrentDirectory();

  Screen& screen = TheScreen();
  const int cursorRow = screen.CursorRow();
  const int cursorCol = screen.CursorCol();
  const CursorShape cursorShape = screen.GetCursorShape();
  // Over the whole screen in the kit's default colours: it keeps what lies
  // under it.
  Window full(screen.Bounds(), ColourPairs(), kDefaultWindowOptions);
  if (full.Status() != 0) {
    ShowErrorLine("Error " + std::to_string(full.Status()) + std::string(kShellWindowError));
    return;
  }
  const TimeAway away;
  // The mouse needs nothing here: the terminal stops its mouse reports when
  // it is handed over and resumes them when it is taken back, so no mouse
  // event arrives in between.
  full.Draw();
  full.GotoXY(1, 1);
  screen.SetCursorShape(CursorShape::Underline);

  if (bareShell) {
    // Written after the hand-over, so it lands on the terminal the shell
    // gets and not under our screen.
    ReleaseTerminal();
    WriteToTerminal(std::string(kShellBanner) + "\n");
  }
  const int result = CallRunProgramHook(command, throughShell, kSwapFileOnline);
  // The runner has taken the terminal back already; a run that never
  // handed it over leaves nothing to take.
  RetakeTerminal();
  const bool started = result == kSwapStarted;

  // A program that never started left no output to read: its error line
  // below waits for the key instead.
  if (waitForKey && started) WaitAfterProgram(full);

  full.Erase();
  screen.SetCursor(cursorRow, cursorCol);
  screen.SetCursorShape(cursorShape);
  ChangeDirectory(startDir);  // a directory that went away meanwhile is not worth a word

  away.HandToTimers();

  // A wrong program name would otherwise pass without a word.
  if (!started) {
    const std::string what = bareShell ? CommandShell() : std::string(command);
    ShowErrorLine("Error " + std::to_string(result) + " on " + what);
  }
}

void RunExternalProgram(SessionWindow& window, std::string_view command, bool throughShell,
                        bool waitForKey) {
  // The port needs no stepping aside around the child on Linux: none of it is
  // an interrupt handler in our image, the child inherits none of its
  // descriptors (the runner closes all but 0, 1 and 2), and what the line
  // brings meanwhile waits in its buffers.
  (void)window;
  RunExternal(command, throughShell, waitForKey);
}

}  // namespace kv
