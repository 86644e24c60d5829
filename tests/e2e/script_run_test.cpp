// Scripts in kvonline as a real process against the hostsim program: a
// custom pass file (/PC) checked byte for byte against the strict script of
// the simulated service, and a host on a direct line that logs on through
// its LOGON.SCR.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/online_world.h"
#include "testutil/files.h"
#include "testutil/hostsim_world.h"
#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::ReadFile;
using testutil::WriteFile;

// The home folder of a run whose host is on this network kind.
void MakeHomeOn(const std::string& dir, int networkKind) {
  Home home;
  home.password = testutil::kWorldPassword;
  home.hostFields = {"NetworkKind=" + std::to_string(networkKind)};
  MakeHome(dir, home);
}

TEST(ScriptRuns, ACustomPassFileRunsBetweenLogOnAndLogOff) {
  testutil::TempDir root;
  const std::string dir = root.path(), host = dir + "/host";
  ASSERT_NO_FATAL_FAILURE(MakeHomeOn(dir, 0));
  WriteFile(host + "/MYPASS.SCR",
            "; A custom pass: variables, a condition with a subroutine, a send\r\n"
            "; with a hex byte and a control character, a file run, a pause, a word\r\n"
            "; that is no command, and a label with a wait behind it.\r\n"
            "SET $1 \"HELLO\"\r\n"
            "SET #1 \"2\"\r\n"
            "IF #1 > \"1\" GOSUB greet\r\n"
            "SEN \"REA\"x44^M\r\n"
            "WAI \"!\"\r\n"
            "RUN MORE.SCR\r\n"
            "DELETE 18\r\n"
            "FROBNICATE the widget\r\n"
            "ULS \"TIME\"\r\n"
            "GOTO ready\r\n"
            "ULS \"never\"\r\n"
            "ready:\r\n"
            "WAI \"!\"\r\n"
            "END\r\n"
            "greet:\r\n"
            "LSE $1\r\n"
            "WAI \"!\"\r\n"
            "RET\r\n");
  WriteFile(host + "/MORE.SCR", "LSE \"SET \"#1\r\nWAI \"!\"\r\n");
  WriteFile(dir + "/fx/script.txt",
            "expect \"HELLO\"\nreply \"\\r\\nHello to you\\r\\n!\\a\"\n"
            "expect \"READ\"\nreply \"\\r\\nNothing to read\\r\\n!\\a\"\n"
            "expect \"SET 2\"\nreply \"\\r\\n!\\a\"\n"
            "expect \"TIME\"\nreply \"\\r\\n07:06 EST\\r\\n!\\a\"\n");
  RunResult r;
  ASSERT_NO_FATAL_FAILURE(RunKvonline(dir, testutil::HostsimWorld(), {"/PC", "/FMYPASS.SCR"}, r));
  SCOPED_TRACE("transcript:\n" + r.transcript + "\nnotes:\n" + r.notes);
  EXPECT_EQ(r.sent, R"(\rATDT555-1234\r\rCIS\r@?\r70000,100/INT\r******\r)"
                    R"(HELLO\rREAD\rSET 2\rTIME\rOFF\rOFF\r)");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_NE(r.log.find("*Script: Inknown command \"FROBNICATE the widget\""), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("!OFF - "), std::string::npos) << r.log;
  EXPECT_NE(r.screenLog.find("Inknown command \"FROBNICATE the widget\""), std::string::npos) << r.screenLog;
}

TEST(ScriptRuns, AHostOnADirectLineLogsOnThroughItsLogonScript) {
  testutil::TempDir root;
  const std::string dir = root.path(), host = dir + "/host";
  ASSERT_NO_FATAL_FAILURE(MakeHomeOn(dir, 3));
  // The direct line answers a CR with the service's id question.
  WriteFile(host + "/LOGON.SCR", "TIM 20\r\nUSE ^M\r\nWAI \"ID:\"\r\n");
  hostsim::Fixture world = testutil::HostsimWorld();
  world.directLine = true;
  RunResult r;
  ASSERT_NO_FATAL_FAILURE(RunKvonline(dir, world, {"/P1"}, r));
  SCOPED_TRACE("transcript:\n" + r.transcript + "\nnotes:\n" + r.notes);
  EXPECT_EQ(r.sent, R"(\r@?\r70000,100/INT\r******\rOFF\r\x04)");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_NE(r.log.find("#Present system is KVS-01"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("!OFF - "), std::string::npos) << r.log;
  EXPECT_EQ(r.screenLog.find("Logon script failed"), std::string::npos);
}

TEST(ScriptRuns, AHostOnTheScriptNetworkDialsAndLogsOnThroughItsLogonScript) {
  testutil::TempDir root;
  const std::string dir = root.path(), host = dir + "/host";
  ASSERT_NO_FATAL_FAILURE(MakeHomeOn(dir, 2));
  // The network's own dialogue, written as a script.
  WriteFile(host + "/LOGON.SCR", "TIM 20\r\nDEL 36\r\nUSE ^M\r\nWAI \":\"\r\nULS \"CIS\"\r\nWAI \"ID:\"\r\n");
  RunResult r;
  ASSERT_NO_FATAL_FAILURE(RunKvonline(dir, testutil::HostsimWorld(), {"/P1"}, r));
  SCOPED_TRACE("transcript:\n" + r.transcript + "\nnotes:\n" + r.notes);
  EXPECT_EQ(r.sent, R"(\rATDT555-1234\r\rCIS\r@?\r70000,100/INT\r******\rOFF\rOFF\r)");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_NE(r.log.find("!OFF - "), std::string::npos) << r.log;
}

TEST(ScriptRuns, ADirectLineWithoutItsLogonScriptIsNotDialled) {
  testutil::TempDir root;
  const std::string dir = root.path();
  ASSERT_NO_FATAL_FAILURE(MakeHomeOn(dir, 3));
  hostsim::Fixture world = testutil::HostsimWorld();
  world.directLine = true;
  RunResult r;
  ASSERT_NO_FATAL_FAILURE(RunKvonline(dir, world, {"/P1"}, r));
  EXPECT_EQ(r.sent, "");
  EXPECT_NE(r.screenLog.find("LOGON.SCR not found"), std::string::npos) << r.screenLog;
}

}  // namespace
}  // namespace kv::e2e
