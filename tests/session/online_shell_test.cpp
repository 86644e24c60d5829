// The online DOS shell and external programs: what the user sees before,
// during and after the run, and what comes back afterwards.

#include "session/online_shell.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/handoff.h"
#include "platform/kit/window.h"
#include "platform/screen/attributes.h"
#include "platform/screen/headless.h"
#include "platform/screen/key_codes.h"
#include "session/rig.h"
#include "session/scratch_dir.h"
#include "shared/swap/env_guard.h"
#include "shared/swap/swap.h"
#include "shared/ui/statusclock.h"
#include "shared/ui/ui_state.h"
#include "testutil/view_recorder.h"

namespace kv {
namespace {

using testutil::View;
using testutil::ViewRecorder;

// One call of the run-program hook, and what the screen looked like then.
struct HookCall {
  // Empty when the bare shell was asked for.
  std::string command;
  bool useShell = false;
  std::string swapFile;
  std::string screen;
  int cursorRow = 0;
  int cursorCol = 0;
  CursorShape shape = CursorShape::Hidden;
};

// The form DumpText gives a screen of 25 empty rows: a newline for each row and no blanks.
std::string BlankScreen() {
  std::string s;
  for (int r = 0; r < 25; ++r) s += "\n";
  return s;
}

// Runs RunExternal with the run-program hook in place of a real start. The hook notes the call and
// the screen at that moment, lets child_ act as the program, and returns result_. Tests set child_
// and result_ before the run and look at runs_, views_ and the screen log after it.
class OnlineShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUiProgram(UiProgram::kOnline);
    SetScreenLogPath(dir_.Path() + "/screen.log");
    // A known shell, which the error text for a failed bare shell names.
    env_.Set("COMSPEC", "/bin/sh");
    rig_.screen().SetBackend(std::make_unique<ViewRecorder>(views_));
    // Something of the session to come back: text, a cursor, its shape.
    rig_.screen().WriteText(5, 10, "session text", 0x1E);
    rig_.screen().WriteText(25, 1, "status line", 0x70);
    // Position and shape both differ from the 1,1 and underline the child is to start with, so a
    // cursor that was not put back would show.
    rig_.screen().SetCursor(12, 7);
    rig_.screen().SetCursorShape(CursorShape::Block);
    SetRunProgramHook([this](std::string_view command, bool useShell, std::string_view swapFile) {
      Screen& s = TheScreen();
      // Noted before child_ runs, so the record shows the screen the program was given and not
      // what it wrote. The views are copied into strings because the record outlives the call.
      runs_.push_back({std::string(command), useShell, std::string(swapFile), s.DumpText(), s.CursorRow(),
                       s.CursorCol(), s.GetCursorShape()});
      if (child_) child_();
      return result_;
    });
  }
  void TearDown() override {
    // The hook refers to this fixture and must not stay installed after it. The other settings are
    // global too and would carry over into the next test.
    SetRunProgramHook(nullptr);
    SetScreenLogPath("");
    SetMonochrome(false);
    for (int n = 1; n <= kTimerCount; ++n) StopTimer(n);
  }

  std::string ScreenLogText() { return test::ReadFile(dir_.Path() + "/screen.log"); }
  // The first view the program waited on whose row shows text.
  const View* ViewWith(int row, const std::string& text) const { return testutil::ViewWith(views_, row, text); }

  test::ScratchDir dir_;
  testing::EnvGuard env_;
  test::SessionRig rig_;
  std::vector<View> views_;
  std::vector<HookCall> runs_;
  std::function<void()> child_;  // what the stand-in child does
  // kSwapStarted means the program ran; another value is the error number the user is shown.
  int result_ = kSwapStarted;
};

TEST_F(OnlineShellTest, BareShellRunsOnAClearedScreenAfterItsBannerAndEverythingComesBack) {
  // The whole screen before the run, to be compared cell by cell once the session is back.
  const CellBlock before = rig_.screen().Save(rig_.screen().Bounds());
  const size_t windows = TheWindowStack().Size();
  ASSERT_EQ(MakeDirectory("elsewhere"), 0);
  // The child leaves another directory current, so the check on the directory below can only pass
  // if it was changed back.
  child_ = [] { ASSERT_EQ(ChangeDirectory("elsewhere"), 0); };

  ::testing::internal::CaptureStdout();
  RunExternal("", false, false);
  const std::string out = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(out, ">>> DOS Shell - \"EXIT\" to return to Kivra. <<<\n");
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].command, "") << "the runner starts the shell itself";
  EXPECT_FALSE(runs_[0].useShell);
  // Spelled out here, so a changed constant fails this test; the table of cases in the next one
  // would follow the constant.
  EXPECT_EQ(runs_[0].swapFile, "$KV2TMP$.$$$");
  EXPECT_EQ(runs_[0].screen, BlankScreen()) << "the child starts on a cleared screen";
  EXPECT_EQ(runs_[0].cursorRow, 1);
  EXPECT_EQ(runs_[0].cursorCol, 1);
  EXPECT_EQ(runs_[0].shape, CursorShape::Underline) << "the normal cursor";

  EXPECT_EQ(rig_.screen().Save(rig_.screen().Bounds()).cells, before.cells) << "the screen comes back";
  EXPECT_EQ(rig_.screen().CursorRow(), 12);
  EXPECT_EQ(rig_.screen().CursorCol(), 7);
  EXPECT_EQ(rig_.screen().GetCursorShape(), CursorShape::Block);
  EXPECT_EQ(TheWindowStack().Size(), windows) << "the full-screen window is gone";
  EXPECT_EQ(CurrentDirectory(), dir_.Path()) << "the directory of the start is current again";
  EXPECT_EQ(ViewWith(25, "Press a key..."), nullptr) << "no wait asked for";
  EXPECT_EQ(ScreenLogText(), "") << "nothing to report";
}

// The empty command alone decides: the first two cases differ in throughShell and both show the
// banner.
TEST_F(OnlineShellTest, TheBannerIsForTheBareShellOnly) {
  struct Case {
    const char* command;
    bool throughShell;
    bool banner;
  };
  const Case cases[] = {
      {"", false, true},
      {"", true, true},
      {"ls -l", true, false},
      {"EDIT.EXE A.TXT", false, false},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that runs_[0] is the call of this one.
    runs_.clear();
    ::testing::internal::CaptureStdout();
    RunExternal(c.command, c.throughShell, false);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find(kShellBanner) != std::string::npos, c.banner) << c.command;
    ASSERT_EQ(runs_.size(), 1u);
    EXPECT_EQ(runs_[0].command, c.command);
    EXPECT_EQ(runs_[0].useShell, c.throughShell) << c.command;
    EXPECT_EQ(runs_[0].swapFile, kSwapFileOnline);
  }
}

// Where standard output stands: the banner must reach the terminal after it
// has been handed over, or the screen's own hand-over would wipe it.
long OutputPosition() {
  // Flushed so that the text is really out when the position is taken. There is a position to ask
  // for because the capture points standard output at a file.
  std::fflush(stdout);
  return std::ftell(stdout);
}

TEST_F(OnlineShellTest, TheTerminalIsHandedOverBeforeTheBannerAndLentAgainForTheWait) {
  std::vector<std::string> calls;
  // The first function is called when the terminal is given away, the second when it is taken
  // back. Noting the output position with each call shows on which side of the banner it fell.
  SetTerminalHandoff({[&] { calls.push_back("release at " + std::to_string(OutputPosition())); },
                      [&] { calls.push_back("retake"); }});
  child_ = [&] { calls.push_back("run at " + std::to_string(OutputPosition())); };
  // Queued ahead, so the wait at the end finds its key.
  rig_.Key('x');

  ::testing::internal::CaptureStdout();
  const long start = OutputPosition();
  RunExternal("", false, true);
  ::testing::internal::GetCapturedStdout();
  // The functions refer to calls, a local of this test, so they have to be dropped before it
  // returns.
  SetTerminalHandoff({});

  // The banner's 46 characters and its newline: from position 0 the program would start at 47.
  const std::string banner = std::to_string(start + static_cast<long>(kShellBanner.size()) + 1);
  const std::vector<std::string> expected = {
      "release at " + std::to_string(start), "run at " + banner, "retake",
      // The wait: the program's output lies on the terminal's own screen.
      "release at " + banner, "retake"};
  EXPECT_EQ(calls, expected);
}

TEST_F(OnlineShellTest, WaitForKeyShowsTheCentredPromptUntilAKey) {
  for (bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    SetMonochrome(mono);
    // ViewWith returns the first match, so a view left from the colour pass would be taken for the
    // monochrome one.
    views_.clear();
    // The key is due 10 s from now and the child uses up 3 s, which leaves about 7 s for the
    // prompt to stand.
    const int64_t keyAt = rig_.Now() + 10000;
    child_ = [&] {
      // The child's last output, the cursor below it.
      TheScreen().WriteText(10, 1, "last line of the program", 0x07);
      TheScreen().SetCursor(11, 1);
      rig_.clock().Advance(3000);
    };
    rig_.KeyAt(keyAt, 'x');
    RunExternal("prog", false, true);

    const View* shown = ViewWith(25, "Press a key...");
    ASSERT_NE(shown, nullptr);
    const std::string& bottom = shown->rows[24];
    // The prompt has 14 characters, and (80 - 14) / 2 = 33 blanks go before it. It ends at 33 + 14
    // = 47, the size checked next.
    EXPECT_EQ(bottom.find("Press a key..."), 33u) << "centred: columns 34 to 47";
    EXPECT_EQ(bottom.size(), 47u) << "nothing else on the row";
    const std::string attr = mono ? "70" : "4F";
    std::string row;
    // The attributes of a row are kept as two hex digits for each cell with a blank between, here
    // 80 times the same.
    for (int c = 0; c < 80; ++c) row += (c ? " " : "") + attr;
    EXPECT_EQ(shown->attrs[24], row) << "the whole bottom row";
    EXPECT_EQ(shown->rows[9], "last line of the program") << "no scroll: the cursor was not on the bottom row";

    EXPECT_GE(rig_.Now(), keyAt) << "it waited for the key";
    EXPECT_EQ(rig_.KeysLeft(), 0u) << "and took it";
    EXPECT_EQ(rig_.screen().RowText(5), "         session text");
    EXPECT_EQ(rig_.screen().RowText(25), "status line");
  }
}

TEST_F(OnlineShellTest, WithTheCursorOnTheBottomRowTheScreenScrollsBeforeThePrompt) {
  child_ = [] {
    TheScreen().WriteText(24, 1, "next to last", 0x07);
    TheScreen().WriteText(25, 1, "the child's last line", 0x07);
    // The cursor stands just behind the 21 characters of the last line. Its row is what matters:
    // on row 25 the prompt would overwrite that line.
    TheScreen().SetCursor(25, 22);
  };
  rig_.Key('x');
  RunExternal("prog", false, true);

  const View* shown = ViewWith(25, "Press a key...");
  ASSERT_NE(shown, nullptr);
  // The views count rows from 0, so rows[23] is row 24: the last line moved up from 25, the one
  // before it from 24 to 23.
  EXPECT_EQ(shown->rows[23], "the child's last line") << "scrolled up once, so it stays in sight";
  EXPECT_EQ(shown->rows[22], "next to last");
  EXPECT_EQ(rig_.screen().RowText(25), "status line") << "and all came back";
}

// A timer holds the tick at which it started. Moving that start forward by the whole seconds spent
// away keeps the program's time out of the reading, while a timer that is not running must keep
// its old value.
TEST_F(OnlineShellTest, RunningTimersLeaveTheTimeAwayOut) {
  struct Case {
    int64_t awayMs;
    uint32_t seconds;
  };
  // Two minutes five; ten hours, more than a 16-bit count holds; part of a
  // second more is not a whole second.
  const Case cases[] = {{125000, 125}, {36000 * 1000LL, 36000}, {125600, 125}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.awayMs);
    // The clock at a whole second, so the part of a second is the run's own.
    rig_.clock().Set((rig_.clock().NowMs() / 1000 + 1) * 1000);
    StartTimer(1, 25, 60);
    StopTimer(2);
    StartTimer(3, 25, 73);
    // Ten seconds of session before the run; this is the time timer 3 must still show at the end.
    rig_.clock().Advance(10000);
    // Read just before the run, so that the difference afterwards is the run's alone.
    const uint32_t start1 = TheElapsedTimer(1).timer.start;
    const uint32_t start2 = TheElapsedTimer(2).timer.start;
    const uint32_t start3 = TheElapsedTimer(3).timer.start;
    child_ = [&] { rig_.clock().Advance(c.awayMs); };

    RunExternal("prog", false, false);

    // Starts are ticks within a day, so both the shift and the sum wrap at kTicksPerDay; a run
    // past midnight would otherwise give a start outside the day.
    const uint32_t moved = SecondsToTicks(c.seconds) % kTicksPerDay;
    EXPECT_EQ(TheElapsedTimer(1).timer.start, (start1 + moved) % kTicksPerDay);
    EXPECT_EQ(TheElapsedTimer(3).timer.start, (start3 + moved) % kTicksPerDay);
    EXPECT_EQ(TheElapsedTimer(2).timer.start, start2) << "a stopped timer is left alone";
    EXPECT_FALSE(TimerRunning(2));
    // In the first case an unmoved start would read 10 + 125 = 135 s. The tolerance of one second
    // covers the rounding between ticks and seconds and the part of a second in the last case.
    EXPECT_NEAR(TimerSeconds(3), 10u, 1u) << "the time online leaves the program's time out";
  }
}

TEST_F(OnlineShellTest, NoShellToStartIsReportedAndNothingRuns) {
  test::WriteFile(dir_.Path() + "/plain", "not a program");
  // The file exists but has no execute permission, which makes it no shell either.
  chmod((dir_.Path() + "/plain").c_str(), 0644);
  const CellBlock before = rig_.screen().Save(rig_.screen().Bounds());
  // Three ways to have no shell: a path that is not there, a directory, and a file that cannot be
  // executed.
  for (std::string shell : {dir_.Path() + "/missing", dir_.Path(), dir_.Path() + "/plain"}) {
    SCOPED_TRACE(shell);
    env_.Set("COMSPEC", shell);
    // Emptied each time, so that the text compared below comes from this pass.
    test::WriteFile(dir_.Path() + "/screen.log", "");
    ::testing::internal::CaptureStdout();
    RunExternal("", false, true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no banner";
    EXPECT_EQ(ScreenLogText(), "Unable to locate Shell\n");
    EXPECT_TRUE(runs_.empty());
    EXPECT_EQ(rig_.screen().Save(rig_.screen().Bounds()).cells, before.cells);
  }
}

TEST_F(OnlineShellTest, WithoutComspecOrShellBinShIsStillFound) {
  // With both variables gone, the shell has to be found without help from the environment.
  env_.Unset("COMSPEC");
  env_.Unset("SHELL");
  ::testing::internal::CaptureStdout();
  RunExternal("", false, false);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find(kShellBanner), std::string::npos);
  EXPECT_EQ(runs_.size(), 1u) << "the shell could be found, so it ran";
  EXPECT_EQ(ScreenLogText(), "");
}

TEST_F(OnlineShellTest, AFailedStartIsReportedOnTheErrorLineOverTheSessionsScreen) {
  struct Case {
    const char* command;
    int result;
    const char* text;
  };
  // The text gives the result with its sign and the command with its arguments. With no command,
  // the shell's path from COMSPEC takes its place.
  const Case cases[] = {
      {"FOO.EXE /X", 2, "Error 2 on FOO.EXE /X"},
      {"prog", 8, "Error 8 on prog"},
      {"prog", -5, "Error -5 on prog"},
      {"", 2, "Error 2 on /bin/sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    views_.clear();
    test::WriteFile(dir_.Path() + "/screen.log", "");
    result_ = c.result;
    // One key for the error line. The wait for the program's output, though asked for, must not
    // come up and want another.
    rig_.Key('x');
    ::testing::internal::CaptureStdout();
    RunExternal(c.command, false, true);
    ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(ScreenLogText(), std::string(c.text) + ". Press any key:\n");
    const View* shown = ViewWith(1, c.text);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rows[4], "         session text") << "shown once the session's screen is back";
    EXPECT_EQ(ViewWith(25, "Press a key..."), nullptr) << "nothing ran, so no output to wait on";
    EXPECT_EQ(rig_.KeysLeft(), 0u) << "the error line took the key";
    EXPECT_EQ(rig_.screen().RowText(1), "") << "row 1 comes back";
  }
}

// The real runner, with small programs.
class OnlineShellRunTest : public OnlineShellTest {
 protected:
  void SetUp() override {
    OnlineShellTest::SetUp();
    // Has to follow the base SetUp, which installs the hook. From here on programs really start,
    // and runs_, child_ and result_ play no part.
    SetRunProgramHook(nullptr);
  }
};

TEST_F(OnlineShellRunTest, ProgramsRunAndTheirOwnExitCodeIsNoError) {
  // The redirection and the semicolon need a shell, hence throughShell. The exit code 3 is the
  // program's own affair and must leave the screen log empty.
  RunExternal("echo ran > marker; exit 3", true, false);
  EXPECT_EQ(test::ReadFile(dir_.Path() + "/marker"), "ran\n");
  RunExternal("/bin/true", false, false);
  // As the shell, /bin/true ends at once instead of reading commands from the test's input.
  env_.Set("COMSPEC", "/bin/true");
  ::testing::internal::CaptureStdout();
  RunExternal("", false, false);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(kShellBanner) + "\n");
  EXPECT_EQ(ScreenLogText(), "");
  EXPECT_EQ(CurrentDirectory(), dir_.Path());
}

TEST_F(OnlineShellRunTest, StartsTheRunnerRefusesReachTheUser) {
  const std::string longName(70, 'p');
  const std::string longTail = "/bin/true " + std::string(130, 'a');
  struct Case {
    std::string command;
    std::string text;
  };
  // Each refusal keeps its own number: 2 for a program that is not there, 3 for the 70-character
  // name, 13 for the 130-character argument. The long commands appear in the log uncut.
  const Case cases[] = {
      {"no_such_program", "Error 2 on no_such_program"},
      {longName, "Error 3 on " + longName},
      {longTail, "Error 13 on " + longTail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    test::WriteFile(dir_.Path() + "/screen.log", "");
    RunExternal(c.command, false, false);
    EXPECT_EQ(ScreenLogText(), c.text + ". Press any key:\n");
  }
}

TEST_F(OnlineShellTest, ExternalProgramLeavesTheLineWorking) {
  // The service sends while the program has the screen, when nobody reads the line.
  child_ = [this] { rig_.HostSends("sent while away"); };
  RunExternalProgram(rig_.window(), "KVGIF.EXE PIC.GIF", false, false);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].command, "KVGIF.EXE PIC.GIF");
  EXPECT_FALSE(runs_[0].useShell);

  std::string got;
  // Reads until no further byte comes within the timeout, so bytes lost or added during the run
  // would both show in the comparison.
  uint8_t ch = 0;
  while (rig_.port().GetCharTimeout(ch, 18)) got += static_cast<char>(ch);
  EXPECT_EQ(got, "sent while away") << "what came meanwhile waits for the session";
  // The other direction as well: the port must still send after the program has ended.
  EXPECT_TRUE(rig_.port().PutString("ok"));
  EXPECT_EQ(rig_.HostReceived(), "ok");
}

}  // namespace
}  // namespace kv
