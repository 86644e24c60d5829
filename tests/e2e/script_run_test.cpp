// Scripts in kvonline as a real process against the hostsim program: a
// custom pass file (/PC) checked byte for byte against the strict script of
// the simulated service, and a host on a direct line that logs on through
// its LOGON.SCR.

#include <gtest/gtest.h>

#include <filesystem>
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
  // Three kinds occur in these tests. Kind 0 dials and sends CIS with no LOGON.SCR in the home
  // folder, kind 2 dials and then leaves the dialogue to LOGON.SCR, and kind 3 runs LOGON.SCR on a
  // line that needs no dialling.
  home.hostFields = {"NetworkKind=" + std::to_string(networkKind)};
  MakeHome(dir, home);
}

TEST(ScriptRuns, ACustomPassFileRunsBetweenLogOnAndLogOff) {
  testutil::TempDir root;
  const std::string dir = root.path(), host = dir + "/host";
  ASSERT_NO_FATAL_FAILURE(MakeHomeOn(dir, 0));
  // #1 is 2, which is greater than 1, so the GOSUB sends HELLO, waits for its answer and returns.
  // Hex 44 is the letter D, so SEN sends READ, and it needs its own ^M where LSE and ULS end the
  // line themselves. GOTO must jump over the line that sends "never", and END keeps the run from
  // falling into greet a second time.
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
  // The file uses #1 without setting it: the value comes from MYPASS.SCR, so SET 2 on the line
  // shows that a file started by RUN shares its caller's variables.
  WriteFile(host + "/MORE.SCR", "LSE \"SET \"#1\r\nWAI \"!\"\r\n");
  // Each reply ends with the "!" that the pass file's next WAI looks for. A changed reply without
  // it would leave the script waiting.
  WriteFile(dir + "/fx/script.txt",
            "expect \"HELLO\"\nreply \"\\r\\nHello to you\\r\\n!\\a\"\n"
            "expect \"READ\"\nreply \"\\r\\nNothing to read\\r\\n!\\a\"\n"
            "expect \"SET 2\"\nreply \"\\r\\n!\\a\"\n"
            "expect \"TIME\"\nreply \"\\r\\n07:06 EST\\r\\n!\\a\"\n");
  RunResult r;
  ASSERT_NO_FATAL_FAILURE(RunKvonline(dir, testutil::HostsimWorld(), {"/PC", "/FMYPASS.SCR"}, r));
  SCOPED_TRACE("transcript:\n" + r.transcript + "\nnotes:\n" + r.notes);
  // These are raw strings, so \r is a backslash and a letter, as the record of sent bytes spells a
  // CR. The comparison is exact: a stray "never", a repeated HELLO or a missing CR fails it.
  EXPECT_EQ(r.sent, R"(\rATDT555-1234\r\rCIS\r@?\r70000,100/INT\r******\r)"
                    R"(HELLO\rREAD\rSET 2\rTIME\rOFF\rOFF\r)");
  EXPECT_TRUE(r.errors.empty());
  // The unknown command is reported but does not stop the pass: TIME, which stands behind it in
  // the file, was still sent.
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
  // The simulated side has to match kind 3 in the home folder, so both are set to a direct line.
  world.directLine = true;
  RunResult r;
  ASSERT_NO_FATAL_FAILURE(RunKvonline(dir, world, {"/P1"}, r));
  SCOPED_TRACE("transcript:\n" + r.transcript + "\nnotes:\n" + r.notes);
  // No ATDT goes out. The first CR is the script's USE ^M; the script ends once it sees "ID:", and
  // the user id and password follow without it. The end differs from a dialled run too: one OFF,
  // then \x04 in place of the second OFF.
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
  // The script holds no dial command, so ATDT comes from kvonline before the script starts. The
  // bytes up to the password are the same as on kind 0, with the CR and CIS now supplied by the
  // script.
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
  // The missing script is noticed before anything is sent, so not even a CR reaches the line.
  EXPECT_EQ(r.sent, "");
  EXPECT_NE(r.screenLog.find("LOGON.SCR not found"), std::string::npos) << r.screenLog;
}

}  // namespace
}  // namespace kv::e2e

namespace kv::e2e {
namespace {

// The message steps from a custom pass file, against the simulated forum's
// message store: what each leaves in the forum's files, and the store's
// events in order.
TEST(ScriptRuns, TheMessageStepsOfACustomPassFile) {
  testutil::TempDir root;
  const std::string dir = root.path(), host = dir + "/host", forum = dir + "/ibmnet";
  ASSERT_NO_FATAL_FAILURE(MakeHomeOn(dir, 0));
  // create_directory returns false for a folder that already exists, so this also fails if
  // MakeHome starts making the forum's folder.
  ASSERT_TRUE(std::filesystem::create_directory(forum));
  WriteFile(dir + "/fx/forums.txt",
            "[IBMNET]\ntitle = \"IBM Users Network\"\nsection 1 \"Hardware\"\nsection 2 \"Software\"\n");
  // With the high mark at 100 all three messages count as new. The ages 40, 35 and 1 put 101 and
  // 102, but not 103, within a scan for 30 days or older.
  WriteFile(dir + "/fx/messages.txt",
            "[IBMNET]\n"
            "high 100\n"
            "message 101 section 1 from \"Jane\" to \"John\" subject \"For you\" age 40 waiting\n"
            "body \"Hello John.\"\n"
            "message 102 section 1 from \"Bob\" to \"Ann\" subject \"Read long ago\" age 35 received\n"
            "message 103 section 2 from \"Ann\" to \"All\" subject \"Other\" age 1\n");
  WriteFile(forum + "/IBMNET.DLT", "103\r\n");
  // The order matters. RN 1 reads 101 and 102 and moves the high message to 102, which leaves 103
  // alone for QS ALL. QS has to come before DE, because DE deletes 103.
  WriteFile(host + "/MSGS.SCR", "EN IBMNET\r\nSW\r\nRW\r\nRN 1\r\nQS ALL\r\nDE\r\nSCR 1;;30\r\nHMN\r\n");
  RunResult r;
  ASSERT_NO_FATAL_FAILURE(RunKvonline(dir, testutil::HostsimWorld(), {"/PC", "/FMSGS.SCR"}, r));
  SCOPED_TRACE("transcript:\n" + r.transcript + "\nnotes:\n" + r.notes);
  EXPECT_TRUE(r.errors.empty());
  std::vector<std::string> events;
  // The prefix is 16 characters long, so substr(16) leaves the bare event. Lines that mention an
  // option are dropped, so they don't count in the order checked below.
  for (const std::string& line : Split(r.transcript, "\n"))
    if (line.rfind("* forum IBMNET: ", 0) == 0 && line.find("option") == std::string::npos)
      events.push_back(line.substr(16));
  // "sections 1" stands twice, once for RN 1 and once for the SCR step, which then deletes 102
  // before 101. The last event still gives 103 as the high message although 103 is deleted by
  // then.
  EXPECT_EQ(events, (std::vector<std::string>{
                        "a member arrives", "waiting messages scanned", "1 waiting message(s) read", "sections 1",
                        "2 new message(s) read, high message 102", "QuickScan of sections ALL: 1 header(s)",
                        "message 103 deleted", "sections 1", "scan of messages 30 days old or older: 2",
                        "message 102 deleted", "message 101 deleted", "high message 103"}));
  EXPECT_NE(ReadFile(forum + "/IBMNET.MHD").find("\r\n#: 101 S1/Hardware\r\n"), std::string::npos);
  const std::string mes = ReadFile(forum + "/IBMNET.MES");
  EXPECT_NE(mes.find("Sb: For you\r\nFr: Jane\r\nTo: John\r\n\r\nHello John.\r\n"), std::string::npos) << mes;
  // Only RN 1 reads 102, so this text shows that new messages go into the same file as the waiting
  // ones, and that they stay there after the store has deleted them.
  EXPECT_NE(mes.find("Sb: Read long ago\r\n"), std::string::npos) << mes;
  EXPECT_NE(ReadFile(forum + "/IBMNET.QS").find("\r\n103:  S2  Other  (Ann)\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(forum + "/IBMNET.DLT"));
}

}  // namespace
}  // namespace kv::e2e
