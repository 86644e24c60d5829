// kvonline as a real process, headless, against the hostsim program on
// loopback: one table row per way a run can go. Each row makes its own
// configuration, host and forum files with kvtool, its own simulated world,
// and checks the activity log, what the program sent (in order, from the
// simulated line's transcript) and the files left behind.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/online_world.h"
#include "testutil/hostsim_world.h"
#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::Process;
using testutil::ProcessSpec;
using hostsim::DialOutcome;
using hostsim::Fault;
using hostsim::NetworkKind;

// Both programs' clocks run this many times faster than real time, so the
// rows' minutes of dialling, waiting and timing out take seconds.
constexpr const char* kClockRate = "20";
// What a log-on over network A sends, up to the password (as the
// transcript shows it: one star a character).
const std::string kLogOnA = R"(\rATDT555-1234\r\rCIS\r@?\r70000,100/INT\r******\r)";

struct Case {
  std::string name;
  std::vector<std::string> args{"/P1"};
  std::string phone = "555-1234";
  std::string password = testutil::kWorldPassword;
  bool passwordStored = true;  // else HOSTS.DB holds none and the keys type it
  std::vector<std::string> hostFields;    // FIELD=VALUE for kvtool
  std::vector<std::string> configFields;  // FIELD=VALUE for kvtool
  hostsim::Fixture world = testutil::HostsimWorld();
  std::string keys;  // KV_KEYS; empty: none

  std::vector<std::string> log;               // the whole activity log, a pattern a line
  std::string sent;                           // every byte sent, in order, escaped as in the transcript
  std::string sentPattern;                    // in place of sent: a pattern for all of it (B+ bytes vary)
  std::map<std::string, std::string> hostFiles;  // host-directory files written before the run
  std::vector<std::string> transcriptErrors;  // the error records, by a part of each
  std::vector<std::string> shown;             // texts in the screen log
  std::vector<std::string> notShown;
  std::map<std::string, std::string> files;   // host-directory file -> a pattern its text must hold
  std::vector<std::string> absent;            // host-directory files that must not be there
  std::vector<std::string> notes;             // what kvonline says on standard error
  std::string portSetting;                    // KVCOM1 in place of the simulated service's port
  std::vector<std::string> fullFiles;         // host-directory files on a full disk (links to /dev/full)
  int64_t limitMs = 150000;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Read(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

void Write(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}


class OnlineRun : public ::testing::TestWithParam<Case> {};

TEST_P(OnlineRun, AgainstTheSimulatedService) {
  const Case& c = GetParam();
  testutil::TempDir root;
  const std::string dir = root.path(), host = dir + "/host", fx = dir + "/fx";
  Home home;
  home.configFields = c.configFields;
  home.hostFields = c.hostFields;
  home.phone = c.phone;
  if (c.passwordStored) home.password = c.password;
  ASSERT_NO_FATAL_FAILURE(MakeHome(dir, home));
  for (const std::string& name : c.fullFiles) ASSERT_EQ(::symlink("/dev/full", (host + "/" + name).c_str()), 0);
  auto onFullDisk = [&](const std::string& name) {
    return std::find(c.fullFiles.begin(), c.fullFiles.end(), name) != c.fullFiles.end();
  };
  if (!c.keys.empty()) Write(dir + "/keys.txt", c.keys);
  for (const auto& [name, text] : c.hostFiles) Write(host + "/" + name, text);

  Process hostsim;
  std::string port;
  ASSERT_NO_FATAL_FAILURE(StartHostsim(hostsim, dir, c.world, kClockRate, port));

  Process kvonline;
  ProcessSpec kv = KvonlineRun(dir, port, c.args, kClockRate);
  kv.env["KV_SCREEN_DUMP"] = dir + "/dump.txt";
  if (!c.portSetting.empty()) kv.env["KVCOM1"] = c.portSetting;
  if (!c.keys.empty()) kv.env["KV_KEYS"] = dir + "/keys.txt";
  ASSERT_TRUE(kvonline.Start(kv)) << kvonline.error();
  int code = -1;
  ASSERT_TRUE(kvonline.Wait(c.limitMs, code)) << "kvonline ran past " << c.limitMs / 1000 << " s and was killed\n"
                                              << Read(dir + "/screen.log");
  EXPECT_EQ(code, 0) << Read(dir + "/kvonline.err");
  int hsCode = -1;
  if (c.portSetting.empty()) EXPECT_TRUE(hostsim.Wait(15000, hsCode)) << "hostsim did not end after the terminal left";
  else hostsim.Kill();
  std::string notes = Read(dir + "/kvonline.err");
  for (const std::string& n : c.notes) EXPECT_NE(notes.find(n), std::string::npos) << n << " in:\n" << notes;

  std::string transcript = Read(dir + "/transcript.txt");
  std::string screenLog = Read(dir + "/screen.log");
  SCOPED_TRACE("transcript:\n" + transcript + "\nscreen log:\n" + screenLog);

  // The activity log, line by line.
  ASSERT_NO_FATAL_FAILURE(ExpectLog(onFullDisk(kLogName) ? "" : Read(host + "/" + kLogName), c.log));

  // What the program sent, in order, and what the simulated world did not expect.
  const auto [sent, errors] = SplitTranscript(transcript);
  if (c.sentPattern.empty()) EXPECT_EQ(sent, c.sent);
  else EXPECT_TRUE(std::regex_match(sent, std::regex(c.sentPattern))) << sent;
  ASSERT_EQ(errors.size(), c.transcriptErrors.size()) << transcript;
  for (size_t i = 0; i < errors.size(); ++i)
    EXPECT_NE(errors[i].find(c.transcriptErrors[i]), std::string::npos) << errors[i];

  for (const std::string& s : c.shown) EXPECT_NE(screenLog.find(s), std::string::npos) << s;
  for (const std::string& s : c.notShown) EXPECT_EQ(screenLog.find(s), std::string::npos) << s;
  for (const auto& [name, pattern] : c.files) {
    std::string text = Read(host + "/" + name);
    EXPECT_TRUE(std::regex_search(text, std::regex(pattern))) << name << ":\n" << text;
  }
  for (const std::string& name : c.absent) EXPECT_EQ(::access((host + "/" + name).c_str(), F_OK), -1) << name;
  // The password is in no file the run left behind: logs, captures, the
  // screen's records, both programs' notes, the line's transcript. Only the
  // inputs made for the test hold it.
  int looked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || path.rfind(fx + "/", 0) == 0 || path == dir + "/keys.txt") continue;
    ++looked;
    EXPECT_EQ(Read(path).find(c.password), std::string::npos) << path;
  }
  EXPECT_GE(looked, 6);
  // The configuration is written back at the end of every run.
  EXPECT_EQ(Read(dir + "/KIVRA.CFG").size(), 512u);
}

Case NetworkA() {
  Case c;
  c.name = "NetworkALogOnAndOff";
  c.args = {"/P1", "/S"};
  c.log = {kNewLog, "", kOn, kSystem, kOff};
  c.sent = kLogOnA + R"(OFF\rOFF\r)";
  c.shown = {"Logging off...", "Disconnecting modem..."};
  c.files = {{"SESSION.LOG", "Present system is KVS-01"}};
  c.absent = {"WHATSNEW"};
  return c;
}

Case NetworkB() {
  Case c;
  c.name = "NetworkBLogOnAndOff";
  c.phone = "555-7000";
  c.hostFields = {"NetworkKind=1"};
  c.world.modem.dials = {{"5557000", {{3000, "CONNECT 9600", NetworkKind::B}}}};
  c.log = {kNewLog, "", kOn, kSystem, kOff};
  c.sent = R"(\rATDT555-7000\rACPS\r@?\r70000,100/INT\r******\rOFF\r)";
  return c;
}

Case BusyTwice() {
  Case c;
  c.name = "BusyTwiceThenConnect";
  c.world.modem.dials[testutil::kWorldNumber] = {{3000, "BUSY"}, {3000, "BUSY"}, {3000, "CONNECT 2400"}};
  c.log = {kNewLog, "", kOn, kSystem, kOff};
  c.sent = R"(\rATDT555-1234\r\rATDT555-1234\r)" + kLogOnA + R"(OFF\rOFF\r)";
  return c;
}

Case NoDialtone() {
  Case c;
  c.name = "NoDialtoneThenEsc";
  // The result comes at once with the echo of the dial command; Esc in the
  // redial wait ends the dialling without a message.
  c.world.modem.dials[testutil::kWorldNumber] = {{200, "NO DIALTONE"}};
  c.keys = "<Wait 10><Esc>";
  c.sent = R"(\rATDT555-1234\r)";
  c.notShown = {"Timed out", "User aborted"};
  c.absent = {kLogName};
  return c;
}

Case Silence() {
  Case c;
  c.name = "SilenceUntilDialWait";
  c.hostFields = {"DialWait=8"};
  c.world.modem.dials[testutil::kWorldNumber] = {{3000, "SILENCE"}};
  c.sent = R"(\rATDT555-1234\r\rAT\r)";
  c.shown = {"Timed out waiting for data"};
  c.absent = {kLogName};
  return c;
}

Case TypedPassword() {
  Case c;
  c.name = "PasswordTypedAtTheQuestion";
  c.passwordStored = false;
  // Long enough for the log-on to reach the question first (at about 11 s),
  // so no key goes to the service; the margin holds on a fast clock too.
  c.keys = "<Wait 30>" + c.password + "<Enter>";
  c.log = {kNewLog, "", kOn, kSystem, kOff};
  c.sent = kLogOnA + R"(OFF\rOFF\r)";
  c.limitMs = 200000;
  return c;
}

Case WrongPassword() {
  Case c;
  c.name = "WrongPasswordTimesOut";
  c.password = "WRONG";
  // The service asks for the id again; the after-log-on wait sees none of
  // its prompts, times out, and silence answers the question.
  c.log = {kNewLog, R"(!Session ABORTED \(Timeout\) - )" + kStats};
  c.sent = R"(\rATDT555-1234\r\rCIS\r@?\r70000,100/INT\r*****\r)";
  c.transcriptErrors = {"wrong password"};
  c.shown = {"A WAIT timed out.  Abort session? (30 seconds to respond) [N]"};
  c.limitMs = 200000;
  return c;
}

Case CarrierDrop() {
  Case c;
  c.name = "CarrierDroppedByTheService";
  // Before the greeting (100 ms) arrives: the after-log-on wait sees the loss.
  c.world.faults = {Fault{Fault::Drop, "greeting", 1, 50}};
  c.log = {kNewLog, R"(!Session ABORTED \(Carrier dropped\) - )" + kStats};
  c.sent = kLogOnA;
  c.shown = {"Carrier dropped - aborting session"};
  return c;
}

// Esc while the service holds its greeting back, and each answer. The
// password goes at about 11 s; the Esc comes well after it and well before
// the greeting, so a fast clock keeps the order.
Case Esc(const std::string& name, const std::string& answer, std::vector<std::string> log, bool loggedOff) {
  Case c;
  c.name = "Esc" + name;
  c.world.faults = {Fault{Fault::Delay, "greeting", 1, 60000}};
  c.keys = "<Wait 25><Esc>" + answer;
  c.log = std::move(log);
  c.sent = kLogOnA + (loggedOff ? R"(OFF\rOFF\r)" : "");
  c.shown = {"Abort requested - [Y]es, (N)o, (T)erminal (30 seconds to respond) [Y]"};
  c.limitMs = 200000;
  return c;
}

Case PortRefused() {
  Case c;
  c.name = "PortThatCannotBeOpened";
  c.portSetting = "rfc2217://127.0.0.1:1";
  c.shown = {"Error 2931 opening COM1"};
  c.absent = {kLogName};
  return c;
}

Case Brief() {
  Case c;
  c.name = "BriefLogOn";
  c.configFields = {"BriefLogOn=1"};
  c.world.accounts[0].briefLogon = true;
  c.log = {kNewLog, "", kOn, kSystem, kOff};
  c.sent = kLogOnA + R"(\x10SET BRIEF YES\rSET BLANK YES\rSET PAGED NO\rOFF\rOFF\r)";
  return c;
}

Case MailWaiting() {
  Case c;
  c.name = "MailWaitingSeen";
  c.hostFields = {"MailFirst=1"};
  c.world.accounts[0].mailWaiting = true;
  // The mail exchange is fetched first because the log-on saw the notice;
  // the mailbox is empty.
  c.log = {kNewLog, "", kOn, kSystem, R"( CISMAIL             00:00:0\d)", kOff};
  c.sent = kLogOnA + R"(GO MAIL\rREAD ALL\rOFF\rOFF\r)";
  c.files = {{"CISMAIL.MES", "^\r\n \xCCSOM\xB9\\|05-Mar-93\\|07:0\\d:\\d\\d\r\n\r\n\\s*No messages pending\r\n\\s*$"}};
  return c;
}

// kvonline /PM: a text and a binary letter fetched (the binary one by B+
// into the download directory) and deleted on the service, then the outbox
// sent and gone.
Case MailPass() {
  Case c;
  c.name = "MailPassExchangesMail";
  c.args = {"/PM"};
  c.world.accounts[0].mailWaiting = true;
  hostsim::MailLetter text;
  text.to = testutil::kWorldUserId;
  text.subject = "Lunch";
  text.lines = {"See you at noon.", "Jane"};
  hostsim::MailLetter binary = text;
  binary.subject = "Sheet";
  binary.binary = true;
  binary.data = std::string(1500, 'b') + "\x80\xFF\x10\x13";
  binary.lines.clear();
  c.world.mail.letters = {text, binary};
  c.hostFiles = {{"CISMAIL.REP", "\r\n;MAIL;;72222,333;Thanks\r\nThank you.\r\n\xCC" "EOM\xB9\r\n\r\n"}};
  c.log = {kNewLog, "", R"(\$ON - \(1\) Sim - MAIL 05-Mar-93 07:0\d:\d\d)", kSystem, "~Download .*CM030593\\.1 Successful",
           R"( CISMAIL             00:00:\d\d)", kOff};
  c.sentPattern = std::regex_replace(kLogOnA, std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)") +
                  R"(GO MAIL\\rREAD ALL\\rDEL \\rDOW /PROTO:B\\rCM030593\.1\\r.*DEL \\r)"
                  R"(COMPOSE\\rThank you\.\\r/SEND\\r72222,333\\rThanks\\rY\\rOFF\\rOFF\\r)";
  c.files = {{"CISMAIL.MES", "Subj:  Lunch\r\n\r\nSee you at noon\\.\r\nJane\r\n[^]*Subj:  Sheet\r\n"},
             {"CM030593.1", "^b{1500}\x80\xFF\x10\x13$"}};
  c.absent = {"CISMAIL.REP", "CISMAIL.FLG"};
  return c;
}

Case WhatsNew() {
  Case c;
  c.name = "WhatsNewCaptured";
  c.world.whatsNew = "What's New This Week\r\n\r\n 1 Kivra reads your forums offline\r\n 2 Simulated weather\r\n";
  c.log = {kNewLog, "", kOn, kSystem, kOff};
  c.sent = kLogOnA + R"(OFF\rOFF\r)";
  c.files = {{"WHATSNEW", "^What's New This Week, 05-Mar-93 \\(FREE\\)\r\n[^]*"
                          " 1 Kivra reads your forums offline\r\n 2 Simulated weather\r\n"}};
  return c;
}

// The manual terminal without dialling: a capture opened with the offered
// name, "AT" typed to the modem, its answer read, the capture closed.
Case TerminalCapture() {
  Case c;
  c.name = "ManualTerminalCapturesTheModemsAnswer";
  c.args = {"/N"};
  c.keys = "<Alt-C><Enter>AT<Enter><Wait 2><Alt-C><Esc>";
  c.log = {kNewLog, "", R"(\$ON - \(1\) Sim - MANUAL 05-Mar-93 07:0\d:\d\d)", R"(@ManualTerminal 00:00:0\d)", kOff};
  c.sent = R"(AT\r)";
  c.files = {{"CAPTURE.CAP", "^AT\r\nOK\r\n$"}};
  c.notShown = {"Logging off..."};
  return c;
}

// Each file written through a buffer on a disk that refuses every write:
// the failure is told as its write failures are, and the run goes on to its
// log-off without the file.
Case FullDisk(const std::string& name, const std::string& file) {
  Case c;
  c.name = "FullDisk" + name;
  c.args = {"/P1", "/S"};
  c.fullFiles = {file};
  c.log = {kNewLog, "", kOn, kSystem, kOff};
  c.sent = kLogOnA + R"(OFF\rOFF\r)";
  if (file == "SESSION.LOG") c.shown = {"Error writing to session log, session capture aborted. Press any key:"};
  if (file == "WHATSNEW") {
    c.world.whatsNew = "What's New This Week\r\n\r\n 1 Kivra reads your forums offline\r\n";
    c.log.insert(c.log.begin() + 1, R"(\*Capture FAILED - Error 101 writing WHATSNEW)");
  }
  if (file == kLogName) c.log.clear();  // nothing can be read back; the run ends as ever
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OnlineRun,
    ::testing::Values(NetworkA(), NetworkB(), MailPass(), BusyTwice(), NoDialtone(), Silence(), TypedPassword(), WrongPassword(), CarrierDrop(),
                      Esc("Yes", "<Wait 2>y", {kNewLog, kUserAbort}, false),
                      Esc("Enter", "<Wait 2><Enter>", {kNewLog, kUserAbort}, false),
                      Esc("Silence", "", {kNewLog, kUserAbort}, false),
                      Esc("No", "<Wait 2>n", {kNewLog, "", kOn, kSystem, kOff}, true),
                      Esc("Terminal", "<Wait 2>t<Wait 2><Esc>",
                          {kNewLog, R"(\|Session STOPPED \(manual terminal\))",
                           R"(!Session TERMINATED - )" + kStats + R"(, \d+ cps)"},
                          false),
                      Brief(), MailWaiting(), WhatsNew(), PortRefused(), TerminalCapture(),
                      FullDisk("SessionLog", "SESSION.LOG"), FullDisk("Capture", "WHATSNEW"),
                      FullDisk("ActivityLog", kLogName)),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kv::e2e
