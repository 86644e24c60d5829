/*
 * Runs real child processes through the swap runner and checks three things: the result code, what
 * the child reports about its start, and what the run leaves behind in the calling process. The
 * fixture supplies a directory with the probe program, and the probe's report file shows whether a
 * child ran and with which arguments. Hooks for the terminal, the messages and the program call
 * are shared by the whole process, so the teardown clears them. The last test works on the swap
 * space alone, without the fixture.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/handoff.h"
#include "shared/swap/env_guard.h"
#include "shared/swap/swap.h"
#include "testutil/files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using Report = std::map<std::string, std::string>;

using testutil::ReadFile;

// The list includes the descriptor the directory iterator itself has open. Two calls still agree
// when nothing leaked, because the system hands out the lowest free number each time.
std::vector<int> OpenDescriptors() {
  std::vector<int> fds;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    fds.push_back(std::stoi(entry.path().filename().string()));
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

// A null new action makes sigaction report the current handler without changing it.
sighandler_t HandlerOf(int sig) {
  struct sigaction sa {};
  sigaction(sig, nullptr, &sa);
  return sa.sa_handler;
}

// Each test runs in a fresh directory holding a link "probe" to the probe
// program, which reports to the file "report" there.
class RunSwappedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the finished name over the X characters, so the pattern has to be a writable
    // array.
    char pattern[] = "/tmp/kvswapXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    oldDir_ = fs::current_path();
    fs::create_symlink(KV_SWAP_PROBE, dir_ / "probe");
    // Commands such as "probe" are looked up from the current directory, so each test works inside
    // its own.
    fs::current_path(dir_);
    env_.Set("KV_PROBE_OUT", (dir_ / "report").string());
    env_.Set("COMSPEC", "/bin/sh");
    SwapMessages(true);
    ClearSwapMessageRecord();
  }
  void TearDown() override {
    // The tests install lambdas that hold references to their local variables; these must be gone
    // before another test can trigger them.
    SetTerminalHandoff({});
    SetSwapReporter(nullptr);
    SetRunProgramHook(nullptr);
    // The process leaves the directory before it is deleted. The environment comes back later,
    // when env_ is destroyed.
    fs::current_path(oldDir_);
    fs::remove_all(dir_);
  }

  std::string Probe() const { return (dir_ / "probe").string(); }
  bool Reported() const { return fs::exists(dir_ / "report"); }
  // Splits each line at its first blank only, so "arg2 two words" gives the key arg2 with the
  // value "two words". A line without a blank, such as a bare "fds", gives an empty value.
  Report ReadReport() const {
    Report r;
    std::istringstream in(ReadFile(dir_ / "report"));
    std::string line;
    while (std::getline(in, line)) {
      size_t blank = line.find(' ');
      r[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    return r;
  }

  fs::path dir_;
  fs::path oldDir_;
  testing::EnvGuard env_;
};

TEST_F(RunSwappedTest, DirectRunPassesTheTailAsArguments) {
  EXPECT_EQ(RunSwapped("probe one  \"two words\"\tthree", false, kSwapFileProgram), 0);
  Report r = ReadReport();
  EXPECT_EQ(r["argc"], "4");
  EXPECT_EQ(r["arg0"], "probe");
  EXPECT_EQ(r["arg1"], "one");
  EXPECT_EQ(r["arg2"], "two words");
  EXPECT_EQ(r["arg3"], "three");
}

TEST_F(RunSwappedTest, ArgumentsGivenWholeReachTheProgramAsTheyAre) {
  const std::string odd = "two \"quoted\" words; and $(more)";
  const std::string longArg(300, 'a');  // no DOS limit on these
  // The quotes, the semicolon and the $(...) must arrive unchanged, which shows that no shell and
  // no tail splitting come between.
  EXPECT_EQ(RunSwappedDirect({Probe(), odd, longArg}, kSwapFileProgram), 0);
  Report r = ReadReport();
  EXPECT_EQ(r["argc"], "3");
  EXPECT_EQ(r["arg1"], odd);
  EXPECT_EQ(r["arg2"], longArg);

  // An empty list gives the same result as a program that is not found, 2. A zero byte gives 13,
  // since an argument passed to exec ends at its first zero.
  EXPECT_EQ(RunSwappedDirect({}, kSwapFileProgram), 2);
  EXPECT_EQ(RunSwappedDirect({"nosuch"}, kSwapFileProgram), 2);
  EXPECT_EQ(RunSwappedDirect({Probe(), std::string("a\0b", 3)}, kSwapFileProgram), 13);
  EXPECT_FALSE(SwapHeld());
  // 99 stands for "never called". The reporter runs while the outer call holds the swap space, so
  // the inner call must be turned away with kSwapNoSpace.
  int inner = 99;
  SetSwapReporter([&](std::string_view text) {
    if (text == "Swapping out...") inner = RunSwappedDirect({Probe()}, kSwapFileProgram);
  });
  EXPECT_EQ(RunSwappedDirect({Probe()}, kSwapFileProgram), 0);
  EXPECT_EQ(inner, kSwapNoSpace);
}

TEST_F(RunSwappedTest, DirectRunFindsTheProgramByItsDosName) {
  // The link is named "probe" in small letters, so the capitals match only if the lookup ignores
  // case.
  EXPECT_EQ(RunSwapped("PROBE x", false, kSwapFileProgram), 0);
  EXPECT_EQ(ReadReport()["arg1"], "x");
}

TEST_F(RunSwappedTest, EmptyCommandRunsTheShellWithNoArguments) {
  env_.Set("COMSPEC", Probe());
  for (bool useShell : {false, true}) {
    // The old report is removed so that the second pass cannot succeed on the first pass's file.
    fs::remove(dir_ / "report");
    EXPECT_EQ(RunSwapped("", useShell, kSwapFileShell), 0);
    Report r = ReadReport();
    EXPECT_EQ(r["argc"], "1");
    EXPECT_EQ(r["arg0"], Probe());
  }
}

TEST_F(RunSwappedTest, ShellRunGivesTheWholeCommandToDashC) {
  env_.Set("COMSPEC", Probe());
  EXPECT_EQ(RunSwapped("dir /w *.txt", true, kSwapFileShell), 0);
  Report r = ReadReport();
  EXPECT_EQ(r["argc"], "3");
  EXPECT_EQ(r["arg1"], "-c");
  EXPECT_EQ(r["arg2"], "dir /w *.txt");
}

TEST_F(RunSwappedTest, ShellFallsBackToShellVariable) {
  env_.Unset("COMSPEC");
  env_.Set("SHELL", Probe());
  EXPECT_EQ(RunSwapped("", false, kSwapFileOnline), 0);
  EXPECT_EQ(ReadReport()["arg0"], Probe());
}

TEST_F(RunSwappedTest, ExitCodeOfTheChildIsNotTheResult) {
  // The result tells only whether the program could be started; the child's own code 3 is dropped
  // in both forms.
  EXPECT_EQ(RunSwapped("exit 3", true, kSwapFileShell), 0);
  EXPECT_EQ(RunSwapped("probe exit 3", false, kSwapFileProgram), 0);
  EXPECT_TRUE(Reported());
}

TEST_F(RunSwappedTest, FailedStartGivesTheDosError) {
  std::ofstream(dir_ / "plain") << "not a program\n";
  std::ofstream(dir_ / "garbage") << "\x01\x02\x03 not a program either\n";
  fs::permissions(dir_ / "garbage", fs::perms::owner_all);
  fs::create_directory(dir_ / "sub");
  // The results are 2 for a missing file or directory, 3 when a file stands where a directory is
  // needed, 5 for a file without execute permission or for a directory, and 11 for an executable
  // file in no known format. Each failure must also give the swap space back.
  struct Case {
    const char* command;
    int result;
  } cases[] = {
      {"nosuch", 2},  {"nosuch.exe arg", 2}, {"sub/nosuch", 2}, {"nodir/probe", 2},
      {"probe/x", 3}, {"plain", 5},          {"sub", 5},        {"garbage", 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(RunSwapped(c.command, false, kSwapFileProgram), c.result);
    EXPECT_FALSE(SwapHeld());
  }
  EXPECT_FALSE(Reported());
}

TEST_F(RunSwappedTest, DirectRunDoesNotSearchPath) {
  fs::create_directory(dir_ / "elsewhere");
  fs::current_path(dir_ / "elsewhere");
  // PATH names the directory that holds the probe while the current directory lacks it, so a
  // search along PATH would wrongly return 0 here.
  env_.Set("PATH", dir_.string());
  EXPECT_EQ(RunSwapped("probe", false, kSwapFileProgram), 2);
  EXPECT_FALSE(Reported());
  EXPECT_EQ(RunSwapped("../probe", false, kSwapFileProgram), 0);
  EXPECT_TRUE(Reported());
}

TEST_F(RunSwappedTest, ChildStartsWithDefaultSignalsAndOnlyStandardDescriptors) {
  // This file and the pipe are deliberately inheritable: the child's list is empty only if the
  // runner closes them on the child's side.
  int file = open((dir_ / "held").c_str(), O_WRONLY | O_CREAT, 0600);  // no O_CLOEXEC
  int pipeFds[2];
  ASSERT_GE(file, 0);
  ASSERT_EQ(pipe(pipeFds), 0);
  struct sigaction ignore {}, oldUsr1 {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGUSR1, &ignore, &oldUsr1);  // SIG_IGN survives exec unless reset
  sigset_t usr2, oldMask;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  // A blocked signal stays blocked across exec, so the runner has to clear the mask for the child
  // as well.
  sigprocmask(SIG_BLOCK, &usr2, &oldMask);

  int result = RunSwapped("probe", false, kSwapFileProgram);

  EXPECT_EQ(HandlerOf(SIGUSR1), SIG_IGN);  // the caller's own settings are left alone
  // The changed settings are undone before the remaining checks, so a failure there cannot carry
  // them into later tests.
  sigaction(SIGUSR1, &oldUsr1, nullptr);
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  close(file);
  close(pipeFds[0]);
  close(pipeFds[1]);

  EXPECT_EQ(result, 0);
  Report r = ReadReport();
  // at() throws when the key is missing, whereas operator[] would supply an empty string and let
  // an incomplete report pass.
  EXPECT_EQ(r.at("fds"), "");
  EXPECT_EQ(r.at("nondefault"), "");
  EXPECT_EQ(r.at("blocked"), "");
}

// volatile sig_atomic_t is the type the language lets a signal handler write while other code
// reads it.
volatile sig_atomic_t g_interrupts = 0;
void CountInterrupt(int) { g_interrupts = g_interrupts + 1; }

TEST_F(RunSwappedTest, CtrlCWhileTheChildRunsDoesNotReachTheCaller) {
  struct sigaction count {}, oldInt {};
  count.sa_handler = CountInterrupt;
  sigemptyset(&count.sa_mask);
  sigaction(SIGINT, &count, &oldInt);
  sighandler_t quitBefore = HandlerOf(SIGQUIT);
  g_interrupts = 0;

  // The probe sends SIGINT and SIGQUIT to us and then ends itself by SIGINT;
  // either signal arriving here would show in the count or end this test.
  int result = RunSwapped("probe interrupt", false, kSwapFileProgram);
  // The count and both handlers are read before the old SIGINT action returns, because restoring
  // it would hide what the runner left in place.
  int counted = g_interrupts;
  sighandler_t intAfter = HandlerOf(SIGINT);
  sighandler_t quitAfter = HandlerOf(SIGQUIT);
  sigaction(SIGINT, &oldInt, nullptr);

  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Reported());
  EXPECT_EQ(counted, 0);
  EXPECT_EQ(intAfter, &CountInterrupt);
  EXPECT_EQ(quitAfter, quitBefore);
}

TEST_F(RunSwappedTest, RefusedCommandStartsNothing) {
  std::vector<std::string> calls;
  SetTerminalHandoff({[&] { calls.push_back("release"); }, [&] { calls.push_back("retake"); }});
  // The name is 5 + 59 = 64 characters, one over the limit. The next two tails are 1 + 126 and 3 +
  // 124 characters, 127 each and also one over.
  EXPECT_EQ(RunSwapped("probe" + std::string(59, 'x'), false, kSwapFileProgram), 3);
  EXPECT_EQ(RunSwapped("probe " + std::string(126, 'x'), false, kSwapFileProgram), 13);
  EXPECT_EQ(RunSwapped(std::string(124, 'x'), true, kSwapFileShell), 13);
  EXPECT_FALSE(Reported());
  // The refusal comes before any side effect: the terminal is not released, no message is recorded
  // and no swap space is taken.
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(SwapMessageRecord().empty());
  EXPECT_FALSE(SwapHeld());
  // At the limits the run goes ahead, the tail whole.
  EXPECT_EQ(RunSwapped("probe " + std::string(125, 'x'), false, kSwapFileProgram), 0);
  EXPECT_EQ(ReadReport()["arg1"], std::string(125, 'x'));
}

TEST_F(RunSwappedTest, TerminalIsHandedOverAroundTheChild) {
  std::vector<std::string> calls;
  // The labels depend on whether the report file exists yet, which places each call before or
  // after the child's work. A release that came too late would show as "release after".
  SetTerminalHandoff({[&] { calls.push_back(Reported() ? "release after" : "release"); },
                      [&] { calls.push_back(Reported() ? "retake" : "retake before"); }});
  EXPECT_EQ(RunSwapped("probe", false, kSwapFileProgram), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"release", "retake"}));
  calls.clear();
  fs::remove(dir_ / "report");
  EXPECT_EQ(RunSwapped("nosuch", false, kSwapFileProgram), 2);
  // A failed start still takes the terminal back; the label says "before" only because no child
  // wrote a report.
  EXPECT_EQ(calls, (std::vector<std::string>{"release", "retake before"}));
}

TEST_F(RunSwappedTest, SwapMessagesFollowTheirSwitch) {
  std::vector<std::string> seen;
  SetSwapReporter([&](std::string_view text) { seen.emplace_back(text); });
  // Each message is followed by an empty text that clears it. All four come even though this start
  // fails.
  const std::vector<std::string> expected{"Swapping out...", "", "Swapping in...", ""};
  EXPECT_EQ(RunSwapped("nosuch", false, kSwapFileProgram), 2);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(SwapMessageRecord(), expected);

  seen.clear();
  ClearSwapMessageRecord();
  SwapMessages(false);
  EXPECT_FALSE(SwapMessagesOn());
  EXPECT_EQ(RunSwapped("probe", false, kSwapFileProgram), 0);
  // With the switch off, the messages reach neither the reporter nor the record.
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(SwapMessageRecord().empty());
}

TEST_F(RunSwappedTest, SecondRunDuringARunGetsNoSwapSpace) {
  int inner = 99;
  SetSwapReporter([&](std::string_view text) {
    if (text == "Swapping out...") inner = RunSwapped("probe", false, kSwapFileProgram);
  });
  EXPECT_EQ(RunSwapped("probe exit 3", false, kSwapFileProgram), 0);
  EXPECT_EQ(inner, kSwapNoSpace);
  EXPECT_EQ(ReadReport()["arg1"], "exit");  // only the outer run started a child
  EXPECT_FALSE(SwapHeld());
}

TEST_F(RunSwappedTest, TwoRunsInARowLeaveNothingBehind) {
  // Descriptors and handlers are noted first, because the test runner may have opened or changed
  // some of its own.
  std::vector<int> fdsBefore = OpenDescriptors();
  sighandler_t intBefore = HandlerOf(SIGINT);
  sighandler_t quitBefore = HandlerOf(SIGQUIT);
  EXPECT_EQ(RunSwapped("probe", false, kSwapFileProgram), 0);
  EXPECT_EQ(RunSwapped("exit 3", true, kSwapFileShell), 0);
  EXPECT_EQ(OpenDescriptors(), fdsBefore);
  EXPECT_EQ(HandlerOf(SIGINT), intBefore);
  EXPECT_EQ(HandlerOf(SIGQUIT), quitBefore);
  EXPECT_FALSE(SwapHeld());
  errno = 0;
  // Waiting for any child gives -1 with ECHILD only when none is left, running or finished. An
  // uncollected child would give its process number, and one still running would give 0.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left to collect
  EXPECT_EQ(errno, ECHILD);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // The link and the report are the only names left, so the runs put no swap file in this
  // directory.
  EXPECT_EQ(names, (std::vector<std::string>{"probe", "report"}));
}

TEST_F(RunSwappedTest, CallerOutputComesBeforeTheChilds) {
  fflush(stdout);
  // Standard output is pointed at a file by descriptor, because the child writes to descriptor 1
  // and knows nothing of this process's stdio buffer.
  int saved = dup(1);
  int out = open((dir_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(saved, 0);
  ASSERT_GE(out, 0);
  dup2(out, 1);
  close(out);
  // The runner has to flush this text before the child starts; otherwise "child" would come first
  // in the file.
  std::fputs("banner ", stdout);  // still in the stdio buffer
  int result = RunSwapped("probe say child", false, kSwapFileProgram);
  std::fputs(" after", stdout);
  // The flush comes before descriptor 1 is restored, or " after" would go to the real output
  // instead of the file.
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(dir_ / "out"), "banner child after");
}

TEST_F(RunSwappedTest, RunProgramHookTakesADoubleOrRunsTheProgram) {
  std::string seen;
  SetRunProgramHook([&](std::string_view command, bool useShell, std::string_view swapFile) {
    seen = std::string(command) + "|" + (useShell ? "shell" : "direct") + "|" + std::string(swapFile);
    return 7;
  });
  // With a double installed, its result 7 is passed back and no child starts. Without one, the
  // same call runs the probe and returns 0.
  EXPECT_EQ(CallRunProgramHook("probe x", true, kSwapFileOnline), 7);
  EXPECT_EQ(seen, "probe x|shell|$KV2TMP$.$$$");
  EXPECT_FALSE(Reported());
  SetRunProgramHook(nullptr);
  EXPECT_EQ(CallRunProgramHook("probe x", false, kSwapFileOnline), 0);
  EXPECT_EQ(ReadReport()["arg1"], "x");
}

TEST(SwapModule, ExitProcedureFreesAHeldSwapSpace) {
  SwapInit();
  EXPECT_FALSE(SwapHeld());
  ASSERT_TRUE(PrepareSwap());
  // Only one holder is allowed, so a second prepare fails until the space is released.
  EXPECT_FALSE(PrepareSwap());
  RunExitProcs();  // the program ends between a prepare and a release
  EXPECT_FALSE(SwapHeld());
  // A new prepare succeeds, which shows that the exit procedure freed the space itself and did not
  // merely clear a flag for SwapHeld.
  EXPECT_TRUE(PrepareSwap());
  ReleaseSwap();
}

}  // namespace
}  // namespace kv
