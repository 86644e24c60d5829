// kvonline ended by a signal, as a real process against the hostsim program:
// the simulated world holds an answer back at one point of the run, the
// test waits until the line's transcript shows the run standing there, and
// sends the signal. Every row checks the end: the activity log's last line,
// the hang-up on the line, SESSION.LOG holding what arrived, KIVRA.CFG
// written back, and the signal in the exit status.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "e2e/online_world.h"
#include "testutil/files.h"
#include "testutil/hostsim_world.h"
#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using hostsim::Fault;
using testutil::Process;
using testutil::ProcessSpec;
using testutil::ReadFile;


int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits until the file holds the text, at most limitMs: woken by the
// kernel each time the file's folder changes, never by a timer of its own.
bool WaitForText(const std::string& path, const std::string& text, int64_t limitMs) {
  const std::string folder = path.substr(0, path.rfind('/'));
  int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0 || inotify_add_watch(fd, folder.c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE) < 0) return false;
  const int64_t end = NowMs() + limitMs;
  bool found = false;
  while (!(found = ReadFile(path).find(text) != std::string::npos)) {
    int64_t left = end - NowMs();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) > 0) {
      char events[4096];
      while (read(fd, events, sizeof events) > 0) {
      }
    }
  }
  close(fd);
  return found;
}

struct Case {
  std::string name;
  int signal;
  Fault hold;         // the answer the world holds back
  std::string point;  // the transcript text that shows the run waiting for it
  std::vector<std::string> log;  // the whole activity log, a pattern a line
  int second = 0;     // a second signal, sent once the line is being hung up
  bool modemIgnoresDtr = false;  // &D0: the call outlasts DTR
  std::string hangUp = "* hang-up by DTR";  // how the call ended, in the transcript
  // Both programs' clock runs this much faster than real time; the ending
  // that a second signal cuts short runs at real time, so it cannot end
  // before the test has seen it begin.
  const char* clockRate = "4";
  std::vector<std::string> args = {"/P1", "/S"};
  std::string keys = "";  // KV_KEYS; empty: none
  std::string arrived = "Present system is KVS-01";  // a text SESSION.LOG must hold
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Fault Held(const char* point) { return Fault{Fault::Delay, point, 1, 100000}; }

class SignalEnd : public ::testing::TestWithParam<Case> {};

TEST_P(SignalEnd, EndsCleanly) {
  const Case& c = GetParam();
  testutil::TempDir root;
  const std::string dir = root.path(), host = dir + "/host", transcript = dir + "/transcript.txt";
  Home home;
  home.password = testutil::kWorldPassword;
  ASSERT_NO_FATAL_FAILURE(MakeHome(dir, home));
  hostsim::Fixture world = testutil::HostsimWorld();
  world.faults = {c.hold};
  if (c.modemIgnoresDtr) world.modem.profile += " &D0";
  Process hostsim;
  std::string port;
  ASSERT_NO_FATAL_FAILURE(StartHostsim(hostsim, dir, world, c.clockRate, port));

  Process kvonline;
  ProcessSpec kv = KvonlineRun(dir, port, c.args, c.clockRate);
  if (c.keys.empty()) {
    kv.unsetEnv = {"KV_KEYS"};
  } else {
    testutil::WriteFile(dir + "/keys.txt", c.keys);
    kv.env["KV_KEYS"] = dir + "/keys.txt";
  }
  ASSERT_TRUE(kvonline.Start(kv)) << kvonline.error();

  ASSERT_TRUE(WaitForText(transcript, c.point, 60000)) << ReadFile(transcript);
  // The configuration is written back at the end: emptied now, it is whole
  // again after a clean end.
  ASSERT_EQ(::truncate((dir + "/KIVRA.CFG").c_str(), 0), 0);
  ASSERT_EQ(::kill(kvonline.pid(), c.signal), 0);
  if (c.second) {
    ASSERT_TRUE(WaitForText(transcript, "DTR dropped", 30000)) << ReadFile(transcript);
    ASSERT_EQ(::kill(kvonline.pid(), c.second), 0);
  }
  int code = -1;
  ASSERT_TRUE(kvonline.Wait(60000, code)) << "kvonline did not end\n" << ReadFile(dir + "/screen.log");
  EXPECT_EQ(code, 128 + (c.second ? c.second : c.signal)) << ReadFile(dir + "/kvonline.err");
  int hsCode = -1;
  EXPECT_TRUE(hostsim.Wait(15000, hsCode)) << "hostsim did not end after the terminal left";

  const std::string line = ReadFile(transcript);
  SCOPED_TRACE("transcript:\n" + line + "\nscreen log:\n" + ReadFile(dir + "/screen.log"));
  ASSERT_NO_FATAL_FAILURE(ExpectLog(ReadFile(host + "/" + kLogName), c.log));
  // The line was hung up: DTR dropped in the call, or, when the modem kept
  // the call, the modem's own hang-up.
  EXPECT_NE(line.find(c.hangUp), std::string::npos);
  EXPECT_EQ(line.find("! "), std::string::npos);
  // SESSION.LOG holds what arrived: less than its buffer, so none of it
  // reached the disk before the end. A second signal ends the program at
  // once, without that end: the buffer and the configuration are lost.
  EXPECT_EQ(ReadFile(host + "/SESSION.LOG").find(c.arrived) != std::string::npos, !c.second);
  EXPECT_EQ(ReadFile(dir + "/KIVRA.CFG").size(), c.second ? 0u : 512u);
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  const std::vector<std::string> inLogOn = {kNewLog, kUserAbort};
  const std::vector<std::string> atLogOff = {kNewLog, "", kOn, kSystem, kUserAbort};
  for (auto [sig, name] : {std::pair{SIGTERM, "Term"}, {SIGHUP, "Hup"}, {SIGINT, "Int"}, {SIGQUIT, "Quit"}}) {
    // In the log-on: the password prompt held back.
    cases.push_back({std::string(name) + "InTheLogOn", sig, Held("password"), "* user id ", inLogOn});
    // After it: the greeting held back.
    cases.push_back({std::string(name) + "AfterTheLogOn", sig, Held("greeting"), "* log-on ", inLogOn});
    // During the log-off: the goodbye held back; the session had begun.
    // The log-off waits 15 program seconds for the goodbye: at real time
    // the signal lands inside that wait even on a loaded machine.
    Case off{std::string(name) + "InTheLogOff", sig, Held("off"), "* OFF received", atLogOff};
    off.clockRate = "1";
    cases.push_back(off);
  }
  // A modem that keeps the call when DTR drops is hung up with its own
  // command.
  Case soft{"TermWhereTheCallOutlastsDtr", SIGTERM, Held("greeting"), "* log-on ", inLogOn};
  soft.modemIgnoresDtr = true;
  soft.hangUp = "< \"ATH0\\r\"\n> \"ATH0\\r\"\n* hang-up by ATH";
  cases.push_back(soft);
  // A second signal while the line is being hung up (the modem keeps the
  // call, so the ending takes seconds) ends the program at once.
  Case twice{"SecondSignalEndsAtOnce", SIGTERM, Held("greeting"), "* log-on ", inLogOn, SIGINT, true};
  twice.hangUp = "* DTR dropped: ignored (&D0)";
  twice.clockRate = "1";
  cases.push_back(twice);
  // In the manual terminal, without dialling: the session ends there too.
  // The signal comes when the modem answers; its echo of the command came
  // a tenth of a second before (on the real clock), and is in SESSION.LOG.
  Case terminal{"TermInTheManualTerminal", SIGTERM, Held("prompt"), "> \"\\r\\nOK\\r\\n\"",
                {kNewLog, "", R"(\$ON - \(1\) Sim - MANUAL 05-Mar-93 07:0\d:\d\d)", kUserAbort}};
  terminal.args = {"/N", "/S"};
  terminal.keys = "AT<Enter>";
  terminal.hangUp = "= DTR down";
  terminal.arrived = "AT\r";
  terminal.clockRate = "1";
  cases.push_back(terminal);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, SignalEnd, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kv::e2e
