// The online program run as the front end runs it, headless.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/comms/open_port.h"
#include "platform/comms/real_io.h"
#include "testutil/files.h"
#include "testutil/process.h"
#include "testutil/run_tool.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

// The exit code stays at -1 when the process could not be run, which keeps that case apart from
// the 0 that the tests expect.
struct RunResult {
  int exitCode = -1;
  std::string screenLog;
  std::string screenDump;
  std::string out;  // standard output
  std::string err;  // standard error
};

using testutil::ReadFile;

// Runs kvonline in `dir` with the arguments, headless (unless told not to),
// KVCPATH at `home`; its standard input is empty, its output goes to files.
RunResult RunKvonline(const std::string& dir, const std::string& home, const std::vector<std::string>& args,
                      const testutil::TempDir& outside, bool headless = true) {
  // The logs go to a third directory so that listings of the work and home directories show just
  // what the program left there.
  std::string log = outside / "screen.log";
  std::string dump = outside / "screen.txt";
  std::string out = outside / "stdout.txt";
  std::string err = outside / "stderr.txt";
  // Files from an earlier run are removed first; otherwise a run that writes nothing would be
  // judged by old output.
  for (const std::string& f : {log, dump, out, err}) std::filesystem::remove(f);
  testutil::ProcessSpec spec;
  spec.argv = {KVONLINE_PATH};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.cwd = dir;
  spec.env = {{"KV_SCREEN_LOG", log}, {"KVCPATH", home}, {"KV_SCREEN_DUMP", dump}};
  if (headless) spec.env["KV_SCREEN"] = "headless";
  // Taking these variables out keeps settings in the tester's own environment from changing the
  // run.
  spec.unsetEnv = {"KV_KEYS"};
  if (!headless) spec.unsetEnv.push_back("KV_SCREEN");
  spec.stdoutPath = out;
  spec.stderrPath = err;
  testutil::ProcessResult r = testutil::RunToEnd(spec);
  // A non-fatal check is needed here because ASSERT_TRUE cannot be used in a function that returns
  // a value. The output files are still read afterwards.
  EXPECT_TRUE(r.ran) << r.error;
  RunResult run;
  if (r.ran) run.exitCode = r.exitCode;
  run.screenLog = ReadFile(log);
  run.screenDump = ReadFile(dump);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

// The walk is recursive, so a file made in a new subdirectory shows up as well.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) names.push_back(e.path().string());
  return names;
}

TEST(Kvonline, WithoutAConfigurationFileItStopsWithTheFatalMessage) {
  testutil::TempDir work, home, outside;
  RunResult run = RunKvonline(work.path(), home.path(), {"/P1"}, outside);
  // The fatal stop also ends with code 0, so the tests have to tell outcomes apart by the text and
  // not by the exit code.
  EXPECT_EQ(run.exitCode, 0);
  // The box says where it looked; headless, standard error says it too.
  const std::string where = "No KIVRA.CFG in " + work.path() + "\n";
  EXPECT_NE(run.screenLog.find("FATAL: Missing or corrupt configuration file\n" + where + "nor in " + home.path() + "\n"),
            std::string::npos)
      << run.screenLog;
  EXPECT_NE(run.screenDump.find("FATAL: Missing or corrupt configuration file"), std::string::npos)
      << run.screenDump;
  EXPECT_NE(run.screenDump.find("No KIVRA.CFG in " + work.path()), std::string::npos) << run.screenDump;
  // The whole of standard error is compared, so an extra line would fail the test. The path lines
  // are indented by two blanks here but not in the screen log.
  EXPECT_EQ(run.err, "kvonline: FATAL: Missing or corrupt configuration file\n  " + where + "  nor in " + home.path() +
                         "\n");
  EXPECT_TRUE(Listing(work.path()).empty()) << "no file is created";
  EXPECT_TRUE(Listing(home.path()).empty());
}

TEST(Kvonline, AShortConfigurationFileIsCorrupt) {
  testutil::TempDir work, home, outside;
  // One byte less than the 512 that the help test writes. The bytes are compared again after the
  // run to show that the bad file was neither repaired nor replaced.
  work.Write("KIVRA.CFG", std::string(511, '\x01'));
  RunResult run = RunKvonline(work.path(), home.path(), {"/P1"}, outside);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.screenLog.find("FATAL: Missing or corrupt configuration file\n"), std::string::npos) << run.screenLog;
  EXPECT_EQ(Listing(work.path()), std::vector<std::string>{work / "KIVRA.CFG"});
  EXPECT_EQ(work.Read("KIVRA.CFG"), std::string(511, '\x01'));
  EXPECT_TRUE(Listing(home.path()).empty());
}

TEST(Kvonline, HelpPrintsTheSwitchesAndPlacesNoCall) {
  // The help switch comes second, after /P1, so this also checks that an ordinary switch before it
  // does not start a call.
  for (const char* asked : {"--help", "-h", "/?"}) {
    SCOPED_TRACE(asked);
    testutil::TempDir work, home, outside;
    work.Write("KIVRA.CFG", std::string(512, '\0'));
    RunResult run = RunKvonline(work.path(), home.path(), {"/P1", asked}, outside);
    EXPECT_EQ(run.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this is a test that the
    // output begins with the usage line.
    EXPECT_EQ(run.out.rfind("usage: kvonline [SWITCH...]\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("  /PS1 /PS2 "), std::string::npos);
    EXPECT_NE(run.out.find("KVCOM1..KVCOM4"), std::string::npos);
    // The screen was never opened, nothing written.
    EXPECT_EQ(run.screenDump, "");
    EXPECT_EQ(Listing(work.path()), std::vector<std::string>{work / "KIVRA.CFG"});
  }
  // Other unknown switches stay ignored: the run goes on to its FATAL stop.
  testutil::TempDir work, home, outside;
  // No configuration file is written here, which gives the run a known place to stop. Reaching
  // that message proves the unknown switches did not end the program earlier.
  RunResult run = RunKvonline(work.path(), home.path(), {"-x", "--verbose", "/H2"}, outside);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.screenLog.find("FATAL: Missing or corrupt configuration file"), std::string::npos);
}

// A line another program holds: the opening error, and the program ends
// without touching the line.
TEST(Kvonline, ASerialLineInUseIsReportedAtOpen) {
  // The test keeps the master end of a pseudo-terminal, and the slave path stands for the serial
  // line. Anything the program wrote to that line could be read back from the master.
  std::string slave;
  int master = testio::OpenPty(slave);
  ASSERT_GE(master, 0);
  int status = -1;
  // The holder must stay open across the whole run, since it is what makes the line busy. It is
  // released before the master is closed.
  auto holder = OpenTtyPort(0, slave, {}, &status);
  ASSERT_TRUE(holder) << status;

  testutil::TempDir work, home, outside;
  // A valid configuration and a default host on COM1 are needed, or the run would stop at the
  // fatal message before trying the port.
  ASSERT_EQ(testutil::RunTool(KVTOOL_PATH, {"config", "init", home.path()}, outside).rc, 0);
  ASSERT_EQ(testutil::RunTool(KVTOOL_PATH,
                              {"hosts", "add", home / "HOSTS.DB", "IsDefault=1", "ComPort=1", "LineSpeed=2400",
                               "HostDir=" + work.path()},
                              outside)
                .rc,
            0);
  // Points COM1 at the pseudo-terminal through the environment the child inherits. It is unset
  // right after the run so that later tests do not see it.
  setenv("KVCOM1", slave.c_str(), 1);
  RunResult run = RunKvonline(work.path(), home.path(), {"/P1"}, outside);
  unsetenv("KVCOM1");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.screenLog.find("Error 2932 opening COM1: Serial port in use"), std::string::npos) << run.screenLog;
  EXPECT_EQ(testio::ReadNow(master), "") << "nothing was sent on the held line";
  holder.reset();
  close(master);
}

// Input is empty and output goes to files, so without the headless setting there is no terminal to
// use. There is no configuration file either, and the exact match shows that the terminal message
// is the one reported.
TEST(Kvonline, WithoutATerminalItSaysHowToRunHeadless) {
  testutil::TempDir work, home, outside;
  RunResult run = RunKvonline(work.path(), home.path(), {"/P1"}, outside, false);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "kvonline: standard input and output are not a terminal (KV_SCREEN=headless runs without one)\n");
}

}  // namespace
}  // namespace kv
