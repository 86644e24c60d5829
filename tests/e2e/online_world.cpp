/*
 * Builds a throwaway home folder with kvtool, runs the simulated service and kvonline on it as
 * real processes, and turns the files they leave into values a test can compare. MakeHome comes
 * first because the other steps write into the folders it makes. StartHostsim then yields the port
 * that KvonlineRun puts in kvonline's environment, and RunKvonline joins the two and collects the
 * results. Fatal assertions here leave only the function they stand in, so callers need
 * ASSERT_NO_FATAL_FAILURE to stop as well.
 */
#include "e2e/online_world.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "testutil/files.h"
#include "testutil/hostsim_world.h"

namespace kv::e2e {

// Must stay above kOff and kUserAbort, which copy it while the file's constants are initialised in
// order.
const std::string kStats = R"(\d\d:\d\d:\d\d, \d+ chars, \d+cps)";
// The minute pattern 07:0\d holds until 07:09:59. From a start at 07:04:09 that is 350 simulated
// seconds, or 17.5 real ones at rate 20.
const std::string kNewLog = R"(; New log file started 05-Mar-93 07:0\d:\d\d)";
const std::string kOn = R"(\$ON - \(1\) Sim - AUTO_1 05-Mar-93 07:0\d:\d\d)";
const std::string kSystem = "#Present system is KVS-01";
const std::string kOff = "!OFF - " + kStats;
const std::string kUserAbort = R"(!Session ABORTED \(User abort\) - )" + kStats;

// Neighbouring separators give an empty piece, but one at the end gives none: "a\r\n\r\nb\r\n"
// becomes "a", "", "b", and empty text gives no pieces. sep must not be empty, or the position
// would never advance.
std::vector<std::string> Split(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(sep, at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + sep.size();
  }
  return out;
}

void ExpectLog(const std::string& log, const std::vector<std::string>& patterns) {
  std::vector<std::string> lines = Split(log, "\r\n");
  // Fatal, because the loop below indexes patterns by log line.
  ASSERT_EQ(lines.size(), patterns.size()) << log;
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << "log line " << i + 1 << ": " << lines[i];
}

void MakeHome(const std::string& dir, const Home& home) {
  const std::string host = dir + "/host";
  ASSERT_EQ(::mkdir(host.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir + "/fx").c_str(), 0755), 0);
  testutil::Tool({KV_KVTOOL, "config", "init", dir});
  if (!home.configFields.empty()) {
    std::vector<std::string> argv{KV_KVTOOL, "config", "set", dir + "/KIVRA.CFG"};
    argv.insert(argv.end(), home.configFields.begin(), home.configFields.end());
    testutil::Tool(argv);
  }
  std::vector<std::string> add{KV_KVTOOL,    "hosts",         "add",           dir + "/HOSTS.DB",
                               "IsDefault=1", "HostName=Sim", "ComPort=1",     "LineSpeed=2400",
                               "UserId=" + home.userId, "ToneDial=1", "DialWait=30", "PhoneNumber=" + home.phone,
                               "HostDir=" + host};
  // The caller's fields go after the defaults, so a test's DialWait=8 follows the DialWait=30
  // above.
  add.insert(add.end(), home.hostFields.begin(), home.hostFields.end());
  testutil::Tool(add);
  if (!home.password.empty())
    testutil::Tool({KV_KVTOOL, "hosts", "password", dir + "/HOSTS.DB", "1"}, home.password + "\n");
  testutil::Tool({KV_KVTOOL, "forums", "add", host + "/FORUMS.DB", "ForumId=IBMNET", "Title=IBM Users",
                  "ServicePrefix=CIS", "ForumDir=" + dir + "/ibmnet", "Active=1"});
}

void StartHostsim(testutil::Process& hostsim, const std::string& dir, const hostsim::Fixture& world,
                  const std::string& clockRate, std::string& port,
                  const std::map<std::string, std::string>& files) {
  testutil::WriteHostsimWorld(world, dir + "/fx");
  for (const auto& [name, text] : files) testutil::WriteFile(dir + "/fx/" + name, text);
  testutil::ProcessSpec hs;
  // Port 0 lets the system pick a free port, so the number is known only from the line read below.
  hs.argv = {KV_HOSTSIM, "--listen",   "rfc2217://127.0.0.1:0",  "--fixture", dir + "/fx",
             "--transcript", dir + "/transcript.txt", "--no-times", "--once"};
  hs.env = {{"KV_NOW", kNow}, {"KV_CLOCK_RATE", clockRate}};
  hs.stderrPath = dir + "/hostsim.err";
  ASSERT_TRUE(hostsim.Start(hs)) << hostsim.error();
  ASSERT_TRUE(hostsim.ReadLine(port, 10000)) << testutil::ReadFile(dir + "/hostsim.err");
}

std::vector<std::string> Snapshots(const std::string& dump) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < dump.size()) {
    size_t end = dump.find("\f\n", at);
    if (end == std::string::npos) end = dump.size();
    out.push_back(dump.substr(at, end - at));
    // Steps over the two-character separator; after a last screen without one this passes the end
    // and stops the loop.
    at = end + 2;
  }
  return out;
}

void WrapKvonline(const std::string& dir) {
  const std::string wrapper = dir + "/kvonline";
  // The inner quotes are escaped so that the shell expands the variables when the wrapper runs.
  // exec keeps the process, so whoever started the wrapper gets kvonline's own exit status.
  testutil::WriteFile(wrapper, "#!/bin/sh\n"
                               "KV_KEYS= KV_SCREEN_DUMP=\"$KV_ONLINE_DUMP\" KV_SCREEN_LOG=\"$KV_ONLINE_LOG\" exec \"" +
                                   std::string(KV_KVONLINE) + "\" \"$@\"\n");
  ASSERT_EQ(::chmod(wrapper.c_str(), 0755), 0);
}

TranscriptSplit SplitTranscript(const std::string& transcript) {
  TranscriptSplit out;
  for (const std::string& line : Split(transcript, "\n")) {
    // Drops the three opening characters and the closing quote: < "AT" has 6 characters, so 2 are
    // kept from position 3. Joining the records hides how the bytes were grouped.
    if (line.rfind("< \"", 0) == 0 && line.size() >= 4) out.sent += line.substr(3, line.size() - 4);
    if (line.rfind("! ", 0) == 0) out.errors.push_back(line.substr(2));
  }
  return out;
}

testutil::ProcessSpec KvonlineRun(const std::string& dir, const std::string& port,
                                  const std::vector<std::string>& args, const std::string& clockRate) {
  testutil::ProcessSpec kv;
  kv.argv = {KV_KVONLINE};
  kv.argv.insert(kv.argv.end(), args.begin(), args.end());
  kv.cwd = dir + "/host";
  // Callers may change these entries before starting the process, for example to add KV_KEYS.
  kv.env = {{"KV_SCREEN", "headless"},
            {"KV_SCREEN_LOG", dir + "/screen.log"},
            {"KVCOM1", "rfc2217://127.0.0.1:" + port},
            {"KV_NOW", kNow},
            {"KVCPATH", dir},
            {"KV_CLOCK_RATE", clockRate}};
  kv.stderrPath = dir + "/kvonline.err";
  return kv;
}

void RunKvonline(const std::string& dir, const hostsim::Fixture& world, const std::vector<std::string>& args,
                 RunResult& r, const std::string& clockRate) {
  testutil::Process hostsim;
  std::string port;
  ASSERT_NO_FATAL_FAILURE(StartHostsim(hostsim, dir, world, clockRate, port));
  testutil::Process kvonline;
  ASSERT_TRUE(kvonline.Start(KvonlineRun(dir, port, args, clockRate))) << kvonline.error();
  int code = -1;
  ASSERT_TRUE(kvonline.Wait(150000, code)) << "kvonline ran too long\n" << testutil::ReadFile(dir + "/screen.log");
  EXPECT_EQ(code, 0) << testutil::ReadFile(dir + "/kvonline.err");
  int hsCode = -1;
  EXPECT_TRUE(hostsim.Wait(15000, hsCode));
  EXPECT_EQ(hsCode, 0) << "the simulated service met something it did not expect";
  // Read only after both processes have ended, so the files are complete.
  r.transcript = testutil::ReadFile(dir + "/transcript.txt");
  r.log = testutil::ReadFile(dir + "/host/" + kLogName);
  r.screenLog = testutil::ReadFile(dir + "/screen.log");
  r.notes = testutil::ReadFile(dir + "/kvonline.err");
  TranscriptSplit split = SplitTranscript(r.transcript);
  r.sent = std::move(split.sent);
  r.errors = std::move(split.errors);
}

}  // namespace kv::e2e
