// kivra as a real process driving its online runs: first with a stand-in
// kvonline in the home folder that notes where and how it was started and
// edits the files as the real one does, then with the real kvonline against
// the hostsim program on loopback; and reading what a pass left. Each run
// has its own lock folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/online_world.h"
#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::ReadFile;
using testutil::Process;
using testutil::ProcessSpec;
using testutil::Tool;
using testutil::WriteFile;

class KivraOnline : public ::testing::Test {
 protected:
  // The configuration in the home folder, where both programs find it; the
  // data files in the work folder; one host and one forum with a pending
  // mark (its section names already fetched).
  void SetUp() override {
    host_ = work_ / "host";
    forum_ = work_ / "ibmnet";
    std::filesystem::create_directories(host_);
    std::filesystem::create_directories(forum_);
    Tool({KV_KVTOOL, "config", "init", home_.path(), "--data-dir", work_.path()});
    Tool({KV_KVTOOL, "hosts", "add", work_ / "HOSTS.DB", "IsDefault=1", "HostName=Sim", "ComPort=1",
          "LineSpeed=2400", "UserId=70000,100", "ToneDial=1", "DialWait=30", "PhoneNumber=555-1234",
          "HostDir=" + host_});
    Tool({KV_KVTOOL, "forums", "add", host_ + "/FORUMS.DB", "ForumId=IBMNET", "Title=IBM Users",
          "ServicePrefix=CIS", "ForumDir=" + forum_, "Active=1", "PassPending=1"});
    WriteFile(forum_ + "/IBMNET.SEC", "");
  }

  void StandIn() {
    const std::string script = home_ / "kvonline";
    WriteFile(script,
              "#!/bin/sh\n"
              "# Notes its folder and arguments, then does what a pass leaves behind.\n"
              "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >> \"$KV_STANDIN_RECORD\"\n"
              "\"$KV_STANDIN_KVTOOL\" config set \"$KVCPATH/KIVRA.CFG\" MailReceived=1 >/dev/null\n"
              "\"$KV_STANDIN_KVTOOL\" forums set FORUMS.DB 1 PassPending=0 >/dev/null\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  }

  ProcessSpec Spec(std::vector<std::string> args, const std::string& keys) {
    WriteFile(outside_ / "keys", keys);
    ProcessSpec spec;
    spec.argv = {KV_KIVRA};
    for (std::string& a : args) spec.argv.push_back(std::move(a));
    spec.cwd = work_.path();
    spec.env = {{"KVCPATH", home_.path()},
                {"XDG_RUNTIME_DIR", runtime_.path()},
                {"KV_SCREEN", "headless"},
                {"KV_KEYS", outside_ / "keys"},
                {"KV_SCREEN_DUMP", outside_ / "screen.txt"},
                {"KV_SCREEN_LOG", outside_ / "screen.log"},
                {"KV_NOW", kNow},
                {"KV_STANDIN_RECORD", outside_ / "runs"},
                {"KV_STANDIN_KVTOOL", KV_KVTOOL}};
    spec.stderrPath = outside_ / "stderr";
    return spec;
  }

  int Run(const ProcessSpec& spec, int64_t limitMs = 30000) {
    Process p;
    EXPECT_TRUE(p.Start(spec)) << p.error();
    int code = -1;
    EXPECT_TRUE(p.Wait(limitMs, code)) << "kivra did not end\n" << ReadFile(outside_ / "screen.log");
    return code;
  }

  std::string Host() const { return std::filesystem::canonical(host_).string(); }

  testutil::TempDir work_, home_, runtime_, outside_;
  std::string host_, forum_;
};

TEST_F(KivraOnline, FirstPassAtStartRunsKvonlineOnceAndLeavesWithoutAsking) {
  StandIn();
  Tool({KV_KVTOOL, "config", "set", home_ / "KIVRA.CFG", "ConfirmExit=1"});
  // No key at all: the pass and the end come from the options alone.
  EXPECT_EQ(Run(Spec({"/1", "/X"}, "")), 0) << ReadFile(outside_ / "stderr");
  EXPECT_EQ(ReadFile(outside_ / "runs"), Host() + "\n/P1\n--\n");
  EXPECT_EQ(ReadFile(outside_ / "screen.log").find("Exit Kivra?"), std::string::npos);
}

TEST_F(KivraOnline, SecondPassAtStartWithNothingPendingSaysSoAndStays) {
  StandIn();
  Tool({KV_KVTOOL, "forums", "set", host_ + "/FORUMS.DB", "1", "PassPending=0"});
  // A key for the message, then a look at the menu, then Alt-X.
  EXPECT_EQ(Run(Spec({"/2", "/X"}, "x<Wait 2><Alt-X>")), 0);
  EXPECT_EQ(ReadFile(outside_ / "screen.log"), "No pending 2nd Pass operations\n");
  EXPECT_FALSE(std::filesystem::exists(outside_ / "runs"));
  const std::vector<std::string> shots = Snapshots(ReadFile(outside_ / "screen.txt"));
  ASSERT_GE(shots.size(), 2u);
  // Still in the menu after the message: the bar and the Online pull-down.
  EXPECT_NE(shots[shots.size() - 2].find("2nd Automated Pass"), std::string::npos);
}

TEST_F(KivraOnline, AfterAPassTheMailIndicatorShowsAndThePendingMarkIsGone) {
  StandIn();
  // The start screen, the pass chosen from the menu, a look, Alt-X.
  EXPECT_EQ(Run(Spec({}, "<Wait 2><Enter><Wait 2><Alt-X>")), 0) << ReadFile(outside_ / "stderr");
  EXPECT_EQ(ReadFile(outside_ / "runs"), Host() + "\n/P1\n--\n");
  const std::vector<std::string> shots = Snapshots(ReadFile(outside_ / "screen.txt"));
  ASSERT_GE(shots.size(), 3u);
  // Before: the forum window is not up (the highlight is on the Online
  // items), the forum line's mark is in FORUMS.DB. After: the highlight on
  // Select Forum shows the window, its line without the mark (FDh, shown
  // as "²"), and the Mail indicator.
  const std::string& after = shots[shots.size() - 2];
  EXPECT_NE(after.find("Available Forums"), std::string::npos) << after;
  EXPECT_NE(after.find("║    IBM Users"), std::string::npos) << after;
  EXPECT_EQ(after.find("²"), std::string::npos);
  EXPECT_NE(after.find(" Mail! "), std::string::npos);
  EXPECT_EQ(shots.front().find(" Mail! "), std::string::npos);
}

TEST_F(KivraOnline, ReadingTheForumAndMarkingTwoMessagesLeavesTheirDeleteRequests) {
  auto message = [](int n) {
    return "#: " + std::to_string(n) + " S3/Printers\r\n    14-Mar-94  22:10:05\r\nSb: Drivers\r\n"
           "Fr: Jane Doe 71234,567\r\nTo: All\r\n\r\nText of " + std::to_string(n) + ".\r\n\r\n";
  };
  WriteFile(forum_ + "/IBMNET.MES", message(9) + message(10) + message(11));
  // Select the forum, Read current messages, 10 and 11 marked, back out, Alt-X.
  EXPECT_EQ(Run(Spec({}, "<Alt-F>S<Enter><Alt-F>R<Down><Del><Del><Esc><Alt-X>")), 0)
      << ReadFile(outside_ / "stderr");
  EXPECT_EQ(ReadFile(forum_ + "/IBMNET.DLT"), "10\r\n11\r\n");
  ProcessSpec show;
  show.argv = {KV_KVTOOL, "forums", "show", host_ + "/FORUMS.DB", "1"};
  const testutil::ProcessResult forum = testutil::RunToEnd(show);
  EXPECT_NE(forum.output.find("PendingFlags = 2\n"), std::string::npos) << forum.output;
  const std::string dump = ReadFile(outside_ / "screen.txt");
  EXPECT_NE(dump.find("║D       11 S3   Jane Doe 71234,567       Drivers"), std::string::npos) << dump;
}

TEST_F(KivraOnline, TheFirstPassFromTheMenuLogsOnAndOffWithTheRealKvonline) {
  const std::string fx = outside_ / "fx";
  std::filesystem::create_directories(fx);
  WriteFile(fx + "/modem.txt", "profile = E1 V1 Q0 X4 &C1 &D2\ndial 555-1234 3000 CONNECT 2400/ARQ\n");
  WriteFile(fx + "/accounts.txt", "70000,100 KIVRA-DEMO\n");
  Tool({KV_KVTOOL, "hosts", "password", work_ / "HOSTS.DB", "1"}, "KIVRA-DEMO\n");

  Process hostsim;
  ProcessSpec hs;
  hs.argv = {KV_HOSTSIM, "--listen", "rfc2217://127.0.0.1:0", "--fixture", fx,
             "--transcript", outside_ / "transcript.txt", "--no-times", "--once"};
  // Both clocks run 20 times faster: the dialling and the log-on's waits
  // take a second, not twenty.
  hs.env = {{"KV_NOW", kNow}, {"KV_CLOCK_RATE", "20"}};
  hs.stderrPath = outside_ / "hostsim.err";
  ASSERT_TRUE(hostsim.Start(hs)) << hostsim.error();
  std::string port;
  ASSERT_TRUE(hostsim.ReadLine(port, 10000)) << ReadFile(outside_ / "hostsim.err");

  // The real kvonline in the home folder.
  WrapKvonline(home_.path());
  ProcessSpec spec = Spec({}, "<Wait 2><Enter><Wait 2><Alt-X>");
  spec.env["KVCOM1"] = "rfc2217://127.0.0.1:" + port;
  spec.env["KV_CLOCK_RATE"] = "20";  // kivra's and, passed on, kvonline's
  spec.env["KV_ONLINE_DUMP"] = outside_ / "kvonline-screen.txt";
  spec.env["KV_ONLINE_LOG"] = outside_ / "kvonline.log";
  EXPECT_EQ(Run(spec, 150000), 0) << ReadFile(outside_ / "stderr");
  int hsCode = -1;
  EXPECT_TRUE(hostsim.Wait(15000, hsCode)) << "hostsim did not end after the log-off";

  const std::string log = ReadFile(host_ + "/MAR-93.LOG");
  EXPECT_NE(log.find("$ON - (1) Sim - AUTO_1 05-Mar-93"), std::string::npos) << log;
  EXPECT_NE(log.find("!OFF - "), std::string::npos) << log;
  const std::string transcript = ReadFile(outside_ / "transcript.txt");
  EXPECT_NE(transcript.find("OFF\\r"), std::string::npos) << transcript;
  EXPECT_NE(ReadFile(outside_ / "kvonline.log").find("Logging off..."), std::string::npos);
  // Back in the menu afterwards: the highlight on Select Forum.
  const std::vector<std::string> shots = Snapshots(ReadFile(outside_ / "screen.txt"));
  ASSERT_GE(shots.size(), 2u);
  EXPECT_NE(shots[shots.size() - 2].find("Available Forums"), std::string::npos);
}

TEST_F(KivraOnline, AForumMessageAndAMailComposedHeadlessLandInTheReplyFiles) {
  // The forum made current, a new message (the "To" left at All), its text
  // kept with F10; then a mail with a return receipt.
  const std::string keys =
      "<Wait 1><Alt-F>S<Enter><Wait 1><Alt-F>N<Enter>Hello all<Enter>1<Enter>Body text<F10><Wait 1>"
      "<Alt-M>N71234,56<Enter>Meeting<Enter>y<Wait 1>First line<Enter>second line<F10><Wait 1><Alt-X>";
  EXPECT_EQ(Run(Spec({}, keys)), 0) << ReadFile(outside_ / "stderr");
  const std::string eom = "\xCC" "EOM" "\xB9";
  EXPECT_EQ(ReadFile(forum_ + "/IBMNET.REP"), "\r\n;COMP;;All;Hello all;1\r\nBody text\r\n" + eom + "\r\n\r\n");
  EXPECT_EQ(ReadFile(host_ + "/CISMAIL.REP"),
            "\r\n;MAIL;Y;71234,56;Meeting\r\nFirst line\r\nsecond line\r\n" + eom + "\r\n\r\n");
  ProcessSpec show;
  show.argv = {KV_KVTOOL, "forums", "show", host_ + "/FORUMS.DB"};
  EXPECT_NE(testutil::RunToEnd(show).output.find("PendingFlags = 4"), std::string::npos);
}

}  // namespace
}  // namespace kv::e2e
