// The front end's shell and program runs, with a recording runner in place
// of the real one (and the real one where the arguments must reach a
// program as they are).

#include "frontend/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/keyboard_hook.h"
#include "frontend/modules.h"
#include "frontend/popups.h"
#include "frontend/request_screens.h"
#include "frontend/options.h"
#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/screen/headless.h"
#include "platform/screen/keyboard.h"
#include "session/scratch_dir.h"
#include "shared/config/config.h"
#include "shared/swap/env_guard.h"
#include "shared/swap/swap.h"
#include "shared/ui/statusclock.h"
#include "testutil/ui_rig.h"
#include "testutil/view_recorder.h"

namespace kv {
namespace {

using testutil::ReadFile;
using testutil::View;
using testutil::WriteFile;

// One call of a run hook and what the program saw at that moment.
struct HookCall {
  std::string command;             // the command-line form
  std::vector<std::string> argv;   // the direct form
  bool useShell = false;
  std::string swapFile;
  std::string directory;
  std::string screen;
  // Starts as true, so a call whose state was not recorded could not pass for one made with the
  // keyboard unhooked.
  bool hooked = true;
};

// Both run hooks end in Record, which notes the surroundings, lets child_ act as the started
// program and returns result_ as the runner's answer. A test sets child_ and result_ before the
// call and reads runs_, views_ and Log() after it. The scratch folder is the current directory,
// while the log lives in a second folder.
class FrontEndShell : public ::testing::Test {
 protected:
  void SetUp() override {
    SetScreenLogPath(outside_ / "screen.log");
    env_.Set("COMSPEC", "/bin/sh");
    SetHomeDir("/opt/kivra");
    // The recorder keeps the views in views_, so a test can look at a prompt that has been taken
    // off the screen again by the time the call returns.
    rig_.screen().SetBackend(std::make_unique<testutil::ViewRecorder>(views_));
    rig_.screen().WriteText(5, 10, "front end", 0x1E);
    rig_.screen().WriteText(25, 1, "banner", 0x70);
    rig_.screen().SetCursor(12, 7);
    // Hooked up front, so that a run has something to unhook and the tests can check that it is
    // hooked again afterwards.
    HookKeyboard();
    SetRunProgramHook([this](std::string_view command, bool useShell, std::string_view swapFile) {
      HookCall call;
      call.command = command;
      call.useShell = useShell;
      call.swapFile = swapFile;
      return Record(std::move(call));
    });
    SetRunDirectHook([this](const std::vector<std::string>& argv, std::string_view swapFile) {
      HookCall call;
      call.argv = argv;
      call.swapFile = swapFile;
      return Record(std::move(call));
    });
  }
  void TearDown() override {
    // Hooks, log path, home directory, colour mode and timers are global, so they are put back
    // here; otherwise the next test would start with them, and the hooks would call into a
    // destroyed fixture.
    SetRunProgramHook(nullptr);
    SetRunDirectHook(nullptr);
    UnhookKeyboard();
    SetScreenLogPath("");
    SetHomeDir("");
    SetMonochrome(false);
    for (int n = 1; n <= kTimerCount; ++n) StopTimer(n);
  }

  // The surroundings are noted before child_ runs, because child_ may itself change the directory
  // or draw on the screen. The result comes last, so a failing run can still have had a child that
  // left things changed.
  int Record(HookCall run) {
    run.directory = CurrentDirectory();
    run.screen = TheScreen().DumpText();
    run.hooked = KeyboardHooked();
    runs_.push_back(std::move(run));
    if (child_) child_();
    return result_;
  }
  std::string Log() { return ReadFile(outside_ / "screen.log"); }
  // The whole screen with characters and attributes, taken before and after a run to prove that it
  // was restored.
  std::vector<Cell> Cells() { return rig_.screen().Save(rig_.screen().Bounds()).cells; }
  const View* ViewWith(int row, const std::string& text) const { return testutil::ViewWith(views_, row, text); }

  testutil::UiRig rig_;
  test::ScratchDir work_;
  testutil::TempDir outside_;
  testing::EnvGuard env_;
  std::vector<View> views_;
  std::vector<HookCall> runs_;
  std::function<void()> child_;
  int result_ = kSwapStarted;
};

// The text dump of an empty screen: 25 rows with their trailing blanks dropped, which leaves just
// the line ends.
std::string BlankScreen() { return std::string(25, '\n'); }

TEST_F(FrontEndShell, TheBareShellGetsABannerAClearedScreenAndEverythingComesBack) {
  const std::vector<Cell> before = Cells();
  ASSERT_EQ(MakeDirectory("elsewhere"), 0);
  // Leaves the child in another directory, so the check at the end shows that the shell call went
  // back to the old one.
  child_ = [] { ASSERT_EQ(ChangeDirectory("elsewhere"), 0); };

  ::testing::internal::CaptureStdout();
  DosShell("", false, false, false);
  const std::string out = ::testing::internal::GetCapturedStdout();

  std::string row;
  // The banner goes to standard output as UTF-8, so the 79 shade characters are compared in that
  // form and not as code page 437 bytes.
  for (int i = 0; i < 79; ++i) row += "\u2591";
  EXPECT_EQ(out, row + "\n\nEntering swapping DOS Shell - \"EXIT\" to return to Kivra.\n\n" + row + "\n");
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].command, "") << "the runner starts the shell itself";
  EXPECT_FALSE(runs_[0].useShell);
  EXPECT_EQ(runs_[0].swapFile, "$KV1TMP$.$$$");
  EXPECT_EQ(runs_[0].screen, BlankScreen());
  EXPECT_FALSE(runs_[0].hooked) << "the keyboard is unhooked while the child runs";
  EXPECT_TRUE(KeyboardHooked());
  EXPECT_EQ(Cells(), before);
  EXPECT_EQ(rig_.screen().CursorRow(), 12);
  EXPECT_EQ(CurrentDirectory(), work_.Path());
  EXPECT_EQ(Log(), "");
}

// The last argument of DosShell asks a question first: for parameters when a command is given, for
// a command line when it is empty. Typed parameters are joined to the command with a blank, so
// "editor" and "a.txt b.txt" run as "editor a.txt b.txt". A command line typed for the shell sets
// useShell, while an empty answer starts the bare shell with its banner. Esc drops the run even
// when text was typed.
TEST_F(FrontEndShell, TheQuestionsBuildTheCommand) {
  struct Case {
    const char* name;
    const char* command;
    bool useShell;
    const char* keys;
    bool ran;
    const char* ranCommand;
    bool ranThroughShell;
    bool banner;
  };
  const Case cases[] = {
      {"a command line for the shell", "", false, "ls -l /W<Enter>", true, "ls -l /W", true, false},
      {"no command line: the bare shell", "", false, "<Enter>", true, "", false, true},
      {"Esc at the command line", "", false, "ls<Esc>", false, "", false, false},
      {"parameters added to a program", "editor", false, "a.txt b.txt<Enter>", true, "editor a.txt b.txt", false,
       false},
      {"no parameters", "editor", true, "<Enter>", true, "editor", true, false},
      {"Esc at the parameters", "editor", false, "x<Esc>", false, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both lists grow across calls; without clearing them, a prompt or a run from the case before
    // would satisfy the checks of this one.
    runs_.clear();
    views_.clear();
    const std::vector<Cell> before = Cells();
    rig_.Keys(c.keys);
    ::testing::internal::CaptureStdout();
    DosShell(c.command, c.useShell, false, true);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const char* prompt = *c.command ? "Parameters:" : "Cmd line:";
    EXPECT_NE(ViewWith(12, prompt), nullptr) << "asked at " << prompt;
    ASSERT_EQ(runs_.size(), c.ran ? 1u : 0u);
    if (c.ran) {
      EXPECT_EQ(runs_[0].command, c.ranCommand);
      EXPECT_EQ(runs_[0].useShell, c.ranThroughShell);
    }
    EXPECT_EQ(out.find("Entering swapping DOS Shell") != std::string::npos, c.banner);
    EXPECT_EQ(Cells(), before) << "the screen as it was";
    EXPECT_TRUE(KeyboardHooked());
  }
}

// COMSPEC names first a path that does not exist, then a directory. The question and the key wait
// are both requested but no keys are supplied, and neither banner nor run follows: the shell is
// checked before anything else happens.
TEST_F(FrontEndShell, NoShellToStartIsSaidAndNothingRuns) {
  const std::vector<Cell> before = Cells();
  for (std::string shell : {work_.Path() + "/missing", work_.Path()}) {
    SCOPED_TRACE(shell);
    env_.Set("COMSPEC", shell);
    // Emptied for the second round, as the log is compared whole.
    WriteFile(outside_ / "screen.log", "");
    ::testing::internal::CaptureStdout();
    DosShell("", false, true, true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Log(), "Unable to locate Shell\n");
    EXPECT_TRUE(runs_.empty());
    EXPECT_EQ(Cells(), before);
  }
}

// The prompt takes row 25, so the child's output must move up when the cursor stands there. With
// the cursor on 25 the last line goes from row 25 to 24; with the cursor on 11 the line on row 10
// stays where it is.
TEST_F(FrontEndShell, TheKeyWaitScrollsOnceWhenTheCursorIsOnTheLastRow) {
  struct Case {
    int cursorRow;
    int childLineRow;  // where the child's last line shows at the wait
  };
  for (const Case c : {Case{25, 24}, Case{11, 10}}) {
    for (bool mono : {false, true}) {
      SCOPED_TRACE(std::to_string(c.cursorRow) + (mono ? " monochrome" : " colour"));
      SetMonochrome(mono);
      views_.clear();
      child_ = [&] {
        // The line is written on the cursor's row in the first case and on the row above it in the
        // second.
        TheScreen().WriteText(c.cursorRow == 25 ? 25 : 10, 1, "the child's last line", 0x07);
        TheScreen().SetCursor(c.cursorRow, 1);
      };
      rig_.Keys("x");
      DosShell("prog", false, true, false);

      const View* shown = ViewWith(25, "Press a key...");
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->rows[static_cast<size_t>(c.childLineRow - 1)], "the child's last line");
      // The prompt has 14 characters, so (80 - 14) / 2 = 33 blanks stand before it.
      EXPECT_EQ(shown->rows[24].find("Press a key..."), 33u) << "centred in 80 columns";
      const std::string attr = mono ? "70" : "4F";
      EXPECT_EQ(shown->attrs[24].substr(0, 2), attr);
      // An attribute takes three characters in the view's row, two hex digits and a separator, so
      // column 80 starts at 79 * 3 = 237.
      EXPECT_EQ(shown->attrs[24].substr(237, 2), attr) << "the whole row";
      EXPECT_TRUE(TheKeyboard().Exhausted()) << "the key was taken";
      EXPECT_EQ(rig_.Row(5), "         front end");
      EXPECT_EQ(rig_.Row(25), "banner");
    }
  }
}

// The third argument requests a key wait in all these runs, yet no key is queued for it and no
// prompt may show: after a failed start there is no output to read. The message names what was to
// be started, which for an empty command is the shell from COMSPEC.
TEST_F(FrontEndShell, AFailedStartIsSaidWithTheCommandAndNoKeyWaitFollows) {
  struct Case {
    const char* command;
    int result;
    const char* shown;
  };
  const Case cases[] = {
      {"no_such /x", 2, "Error 2 on no_such /x\n"},
      {"prog", -5, "Error -5 on prog\n"},
      {"", 8, "Error 8 on /bin/sh\n"},
  };
  // The shell with a command line typed at the question.
  WriteFile(outside_ / "screen.log", "");
  result_ = 2;
  rig_.Keys("dir /w<Enter>");
  DosShell("", false, true, true);
  // A command line typed at the question runs through the shell, so the message shows the shell,
  // its -c and the typed text.
  EXPECT_EQ(Log(), "Error 2 on /bin/sh -c dir /w\n");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    WriteFile(outside_ / "screen.log", "");
    views_.clear();
    result_ = c.result;
    ::testing::internal::CaptureStdout();
    DosShell(c.command, false, true, false);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Log(), c.shown);
    EXPECT_EQ(ViewWith(25, "Press a key..."), nullptr);
    EXPECT_EQ(rig_.Row(5), "         front end");
  }
}

// Time spent in a child must not count as elapsed. The three ways to run a program are put through
// the same check: the timer's start moves forward by the length of the absence, so the elapsed
// time reads as it did before the run.
TEST_F(FrontEndShell, RunningTimersLeaveTheTimeAwayOut) {
  struct Case {
    int64_t awayMs;
    uint32_t seconds;
  };
  // Two minutes five; ten hours, more than 16 bits of seconds.
  for (const Case c : {Case{125000, 125}, Case{36000 * 1000LL, 36000}}) {
    SCOPED_TRACE(c.seconds);
    for (auto run : std::vector<std::function<void()>>{[] { DosShell("prog", false, false, false); },
                                                       [] { RunProgram("prog"); },
                                                       [] { RunGifViewer("PIC.GIF"); }}) {
      // Moves on to the next full second, for example from 12345 ms to 13000 ms, so the rounds
      // begin on the same footing and the clock does not go back between them.
      rig_.clock().Set((rig_.clock().NowMs() / 1000 + 1) * 1000);
      StartTimer(1, 25, 60);
      StartTimer(3, 25, 73);
      rig_.clock().Advance(10000);
      const uint32_t start1 = TheElapsedTimer(1).timer.start;
      child_ = [&] { rig_.clock().Advance(c.awayMs); };
      run();
      // A start is a tick count within the day, so the moved value wraps at kTicksPerDay when the
      // absence carries it over midnight.
      EXPECT_EQ(TheElapsedTimer(1).timer.start, (start1 + SecondsToTicks(c.seconds)) % kTicksPerDay);
      // Ten seconds ran before the child started and only they may remain; one second of slack
      // covers the rounding between ticks and seconds.
      EXPECT_NEAR(TimerSeconds(3), 10u, 1u);
    }
  }
}

// The end of the run has a smaller time of day than its start, so a plain subtraction would go
// wrong. From 23:59:00 the start moves 120 seconds on and wraps to 00:01:00, the time at which the
// child ends, which leaves nothing elapsed.
TEST_F(FrontEndShell, ARunAcrossMidnightCountsItsRealLength) {
  rig_.clock().Set(CivilToMs(1993, 3, 5, 23, 59, 0));
  StartTimer(1, 25, 60);
  const uint32_t start = TheElapsedTimer(1).timer.start;
  child_ = [&] { rig_.clock().Advance(120000); };  // back at 00:01:00
  RunProgram("prog");
  EXPECT_EQ(TheElapsedTimer(1).timer.start, (start + SecondsToTicks(120)) % kTicksPerDay);
  EXPECT_EQ(TimerSeconds(1), 0u) << "the two minutes away are left out";
}

// Unlike DosShell, RunProgram leaves the screen uncleared for the child and uses a swap file name
// of its own. Cells, cursor position, cursor shape, directory and keyboard hook are all disturbed
// or watched here, and must be as before once it returns.
TEST_F(FrontEndShell, AProgramRunsOnTheScreenAsItIsWithoutTheShell) {
  RunProgram("");
  EXPECT_TRUE(runs_.empty()) << "an empty command does nothing";

  rig_.screen().SetCursorShape(CursorShape::Block);
  const std::vector<Cell> before = Cells();
  ASSERT_EQ(MakeDirectory("down"), 0);
  child_ = [] {
    TheScreen().WriteText(3, 1, "drawn by the child", 0x07);
    TheScreen().SetCursor(2, 2);
    ChangeDirectory("down");
  };
  RunProgram("viewer a b");
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].command, "viewer a b");
  EXPECT_FALSE(runs_[0].useShell);
  EXPECT_EQ(runs_[0].swapFile, "$KV0TMP$.$$$");
  EXPECT_NE(runs_[0].screen.find("front end"), std::string::npos) << "not cleared first";
  EXPECT_FALSE(runs_[0].hooked);
  EXPECT_EQ(Cells(), before);
  EXPECT_EQ(rig_.screen().CursorRow(), 12);
  EXPECT_EQ(rig_.screen().CursorCol(), 7);
  EXPECT_EQ(rig_.screen().GetCursorShape(), CursorShape::Block);
  EXPECT_EQ(CurrentDirectory(), work_.Path());
  EXPECT_TRUE(KeyboardHooked());

  // The child still draws and changes directory in this second run, so equal cells show that the
  // screen is restored after an error too.
  result_ = 2;
  RunProgram("viewer a b");
  EXPECT_EQ(Log(), "Error 2 on viewer a b\n");
  EXPECT_EQ(Cells(), before);
}

TEST_F(FrontEndShell, AGifPickedInTheGifDirectoryGoesToTheViewer) {
  Config().SetGifDir("/pics");
  // The file dialog is reached through the module table, so the real one is put in for this test.
  // The typed name gets its extension and the configured directory on the way to the viewer.
  Modules().popupFileSelect = dialogs::PopupFileSelect;
  rig_.Keys("SUNSET<Enter>");
  ViewGif();
  // Table and configuration are reset before the first ASSERT, which would leave the test early
  // and carry them into later ones.
  Modules() = FrontEndModules{};
  Config().SetGifDir("");
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].argv, (std::vector<std::string>{"/opt/kivra/kvgif", "/pics/SUNSET.GIF"}));
}

TEST_F(FrontEndShell, TheViewerAndTheMessageManagerComeFromTheHomeDirectory) {
  RunGifViewer("my picture.gif");
  RunMessageManager();
  ASSERT_EQ(runs_.size(), 2u);
  EXPECT_EQ(runs_[0].argv, (std::vector<std::string>{"/opt/kivra/kvgif", "my picture.gif"}));
  EXPECT_EQ(runs_[0].swapFile, "$KV0TMP$.$$$");
  EXPECT_EQ(runs_[1].argv, (std::vector<std::string>{"/opt/kivra/kvmsgmgr"}));

  // Without a home directory nothing is started from the current one.
  SetHomeDir("");
  // No path can be built without a home directory, so the runner is not called: the count stays at
  // 2 and the error names the bare program.
  RunMessageManager();
  EXPECT_EQ(runs_.size(), 2u);
  EXPECT_EQ(Log(), "Error 2 on kvmsgmgr\n");
}

TEST_F(FrontEndShell, TheViewerGetsTheFileAsOneArgument) {
  // Takes the recording hook out, so the real runner starts the script written below.
  SetRunDirectHook(nullptr);
  const std::string home = work_.Path() + "/home";
  ASSERT_EQ(MakeDirectory(home), 0);
  // The script writes its argument count and then its arguments, with a bar after each. A name
  // passed whole gives "1|name|"; one split at its blanks by a shell would give a higher count and
  // more pieces.
  WriteFile(home + "/kvgif", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$KV_TEST_OUT\"\n");
  // Written as a plain file, the script has to be made executable before it can be started.
  ASSERT_EQ(::chmod((home + "/kvgif").c_str(), 0755), 0);
  env_.Set("KV_TEST_OUT", outside_ / "args");
  SetHomeDir(home);
  RunGifViewer("my \"odd\" picture; rm -rf x.gif");
  EXPECT_EQ(ReadFile(outside_ / "args"), "1|my \"odd\" picture; rm -rf x.gif|");
  EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace kv
