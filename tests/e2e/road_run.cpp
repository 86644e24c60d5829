/*
 * Plays a whole user session: builds a home folder with kvtool, starts the simulated service on a
 * private copy of the demo world, runs kvonline against it once or several times, and gathers what
 * the processes wrote. RunRoad drives the sequence; each listener reports its port on its first
 * output line, and that port is handed on to the next program in the chain. Record files are
 * listed before the first run and after the servers have ended, so ChangedFields can compare the
 * two listings. Setup failures stop RunRoad early, while a failed run is recorded and the results
 * are still collected.
 */
#include "e2e/road_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "e2e/online_world.h"
#include "testutil/files.h"
#include "testutil/process.h"

namespace kv::e2e {

namespace {

using testutil::Process;
using testutil::ProcessSpec;
using testutil::ReadFile;

// The demo world's account.
constexpr const char* kDemoUser = "70000,100";
constexpr const char* kDemoPassword = "KIVRA-DEMO";

// A failed listing marks the test as failed but still returns whatever was printed, so the caller
// carries on with that text.
std::string Listing(const std::string& kind, const std::string& file) {
  ProcessSpec spec;
  spec.argv = {KV_KVTOOL, kind, "show", file};
  testutil::ProcessResult r = testutil::RunToEnd(spec);
  EXPECT_TRUE(r.ran && r.exitCode == 0) << kind << " show " << file << ": " << r.error << r.output;
  return r.output;
}

// Returns void because ASSERT_FALSE needs it; callers wrap the call in ASSERT_NO_FATAL_FAILURE to
// stop as well.
void CopyWorld(const std::string& to) {
  std::error_code ec;
  std::filesystem::copy(DemoWorldDir(), to, std::filesystem::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << "copying the demo world: " << ec.message();
}

// The host and its forums as a user adds them in the front end.
void MakeRoadHome(const RoadSpec& spec, const std::string& dir) {
  const std::string host = dir + "/host";
  // mkdir fails on a folder that already exists, so the root must be fresh for each RunRoad. The
  // host folder comes first since the forum records are later created inside it.
  for (const std::string& d : {host, dir + "/ibmnet", dir + "/macforum", dir + "/down", dir + "/up"})
    ASSERT_EQ(::mkdir(d.c_str(), 0755), 0) << d;
  testutil::Tool({KV_KVTOOL, "config", "init", dir});
  std::vector<std::string> add{KV_KVTOOL,        "hosts",         "add",          dir + "/HOSTS.DB",
                               "IsDefault=1",    "HostName=Demo", "ComPort=1",    "LineSpeed=2400",
                               "UserId=" + std::string(kDemoUser), "ToneDial=1",  "DialWait=30",
                               "PhoneNumber=555-1234", "UserName=John Smith", "HostDir=" + host,
                               "DownloadDir=" + dir + "/down"};
  add.insert(add.end(), spec.hostFields.begin(), spec.hostFields.end());
  testutil::Tool(add);
  // The password goes in on standard input, ended by a newline, rather than among the arguments.
  testutil::Tool({KV_KVTOOL, "hosts", "password", dir + "/HOSTS.DB", "1"}, std::string(kDemoPassword) + "\n");
  std::vector<std::string> ibm{KV_KVTOOL,           "forums", "add", host + "/FORUMS.DB", "ForumId=IBMNET",
                               "Title=IBM Users",   "ServicePrefix=CIS", "ForumDir=" + dir + "/ibmnet",
                               "Active=1"};
  ibm.insert(ibm.end(), spec.forumFields.begin(), spec.forumFields.end());
  testutil::Tool(ibm);
  testutil::Tool({KV_KVTOOL, "forums", "add", host + "/FORUMS.DB", "ForumId=MACFORUM", "Title=Macintosh Forum",
                  "ServicePrefix=CIS", "ForumDir=" + dir + "/macforum", "Active=0"});
}

// Waits up to 10 s for the child's first output line and stores it in port. The caller owns the
// Process, so the listener outlives this call.
bool StartListener(Process& p, std::vector<std::string> argv, const std::map<std::string, std::string>& env,
                   const std::string& errPath, std::string& port) {
  ProcessSpec spec;
  spec.argv = std::move(argv);
  spec.env = env;
  spec.stderrPath = errPath;
  if (!p.Start(spec)) {
    ADD_FAILURE() << p.error();
    return false;
  }
  if (!p.ReadLine(port, 10000)) {
    ADD_FAILURE() << spec.argv[0] << " did not start: " << ReadFile(errPath);
    return false;
  }
  return true;
}

}  // namespace

std::string DemoWorldDir() {
  return testutil::SourcePath("tools/hostsim/fixtures/demo");
}

void RunRoad(const RoadSpec& spec, const std::string& root, RoadResult& out) {
  const std::string dir = root, host = dir + "/host", fx = dir + "/fx";
  out.dir = dir;
  ASSERT_NO_FATAL_FAILURE(MakeRoadHome(spec, dir));
  ASSERT_NO_FATAL_FAILURE(CopyWorld(fx));
  // Replacements are written over the copy, never the source tree, and before hostsim is started
  // on that folder.
  for (const auto& [name, text] : spec.worldFiles) testutil::WriteFile(fx + "/" + name, text);
  if (spec.prepare) {
    ASSERT_NO_FATAL_FAILURE(spec.prepare(dir));
  }
  // Taken after prepare, so changes made there belong to the starting state and do not show up as
  // differences later.
  out.hostsBefore = Listing("hosts", dir + "/HOSTS.DB");
  out.forumsBefore = Listing("forums", host + "/FORUMS.DB");

  // One simulated service for every run, so what the world keeps (posted
  // messages, faults that fired) carries over from one run to the next.
  const bool once = spec.runs == 1;
  const std::map<std::string, std::string> clock{{"KV_NOW", kNow}, {"KV_CLOCK_RATE", spec.clockRate}};
  const std::string scheme = spec.line == Line::Tcp ? "tcp://" : "rfc2217://";
  Process hostsim, linesim;
  std::string port;
  // Port 0 lets the system pick a free port, so tests running side by side do not collide.
  std::vector<std::string> hs{KV_HOSTSIM, "--listen", scheme + "127.0.0.1:0", "--fixture", fx, "--transcript",
                              dir + "/transcript.txt", "--no-times"};
  if (once) hs.push_back("--once");
  ASSERT_TRUE(StartListener(hostsim, hs, clock, dir + "/hostsim.err", port));
  if (spec.line == Line::LineSim) {
    // The argument list takes hostsim's port now, because StartListener below overwrites port with
    // linesim's own. kvonline then connects to linesim, which passes the traffic on. The rate is
    // scaled by the clock: 2400 bps at clock rate 20 gives --bps 48000. clockRate must therefore
    // be a whole decimal number here, or std::stoul throws.
    std::vector<std::string> argv{KV_LINESIM, "--listen", "rfc2217://127.0.0.1:0", "--connect",
                                  "rfc2217://127.0.0.1:" + port, "--bps",
                                  std::to_string(spec.lineBps * std::stoul(spec.clockRate))};
    if (once) argv.push_back("--once");
    if (!spec.lineNoise.empty())
      argv.insert(argv.end(), {"--corrupt", spec.lineNoise, "--faults", "packets", "--seed", std::to_string(spec.lineSeed)});
    ASSERT_TRUE(StartListener(linesim, argv, {}, dir + "/linesim.err", port));
  }

  for (int run = 0; run < spec.runs; ++run) {
    if (run > 0 && spec.betweenRuns) {
      // A copy, so the callback sees the notes, screen log and exit code gathered so far, with the
      // transcript, activity log and forum listing refreshed from disk. hostsAfter and hostsimExit
      // are not filled in yet.
      RoadResult sofar = out;
      sofar.transcript = ReadFile(dir + "/transcript.txt");
      sofar.activityLog = ReadFile(host + "/" + kLogName);
      sofar.forumsAfter = Listing("forums", host + "/FORUMS.DB");
      ASSERT_NO_FATAL_FAILURE(spec.betweenRuns(run, sofar));
    }
    const std::string keys = run == 0 ? spec.keys : spec.againKeys;
    if (!keys.empty()) testutil::WriteFile(dir + "/keys.txt", keys);
    Process kvonline;
    ProcessSpec kv;
    kv.argv = {KV_KVONLINE};
    const std::vector<std::string>& args = run == 0 ? spec.args : spec.againArgs;
    kv.argv.insert(kv.argv.end(), args.begin(), args.end());
    kv.cwd = host;
    kv.env = clock;
    // Each run starts twenty minutes after the one before it.
    if (run > 0) kv.env["KV_NOW"] = "1993-03-05 07:" + std::to_string(4 + 20 * run) + ":09";
    // insert leaves existing keys alone, so the clock values set above stay as they are.
    kv.env.insert({{"KV_SCREEN", "headless"},
                   {"KV_SCREEN_DUMP", dir + "/dump.txt"},
                   {"KV_SCREEN_LOG", dir + "/screen.log"},
                   {"KVCOM1", scheme + "127.0.0.1:" + port},
                   {"KVCPATH", dir}});
    if (!keys.empty()) kv.env["KV_KEYS"] = dir + "/keys.txt";
    kv.stderrPath = dir + "/kvonline-" + std::to_string(run + 1) + ".err";
    ASSERT_TRUE(kvonline.Start(kv)) << kvonline.error();
    int code = -1;
    const bool ended = kvonline.Wait(spec.limitMs, code);
    // The screen log is appended to; the notes are each run's own.
    out.screenLog = ReadFile(dir + "/screen.log");
    out.notes += ReadFile(kv.stderrPath);
    // Killed: what the line and the files say is still worth the look.
    EXPECT_TRUE(ended) << "kvonline ran past " << spec.limitMs / 1000 << " s and was killed\n" << out.screenLog;
    if (!ended) {
      // Overrides the exit codes of earlier runs. The -1 also tells the shutdown below to signal
      // the servers even when they were started with --once.
      out.exitCode = -1;
      break;
    }
    EXPECT_EQ(code, 0) << "run " << run + 1;
    // Starts from the default -1, so a single run ending with 0 yields 0; out must come in fresh.
    out.exitCode = std::max(out.exitCode, code);
  }
  // With --once and a finished run the servers are left to end by themselves; otherwise they need
  // SIGTERM, or the waits below would run out.
  if (!once || out.exitCode == -1) {
    // Ended as a user ends it; what it says at its end is its exit code.
    ::kill(hostsim.pid(), SIGTERM);
    if (spec.line == Line::LineSim) ::kill(linesim.pid(), SIGTERM);
  }
  if (spec.line == Line::LineSim) {
    int code = -1;
    EXPECT_TRUE(linesim.Wait(15000, code)) << "linesim did not end after the terminal left";
    // Read only after the wait, when linesim has finished writing its counts.
    out.lineStats = ReadFile(dir + "/linesim.err");
  }
  EXPECT_TRUE(hostsim.Wait(15000, out.hostsimExit)) << "hostsim did not end after the terminal left";
  out.transcript = ReadFile(dir + "/transcript.txt");
  out.activityLog = ReadFile(host + "/" + kLogName);
  out.hostsAfter = Listing("hosts", dir + "/HOSTS.DB");
  out.forumsAfter = Listing("forums", host + "/FORUMS.DB");
}

// Compares line by line at the same position, so an inserted line makes the shifted lines after it
// count as changed too. With "[1]" above both, "  Active = 0" against "  Active = 1" gives "[1]
// Active = 1".
std::vector<std::string> ChangedFields(const std::string& before, const std::string& after) {
  const std::vector<std::string> a = Split(before, "\n"), b = Split(after, "\n");
  std::vector<std::string> changed;
  std::string record;
  for (size_t i = 0; i < b.size(); ++i) {
    if (!b[i].empty() && b[i][0] == '[') record = b[i];
    if (i >= a.size() || a[i] != b[i]) {
      size_t start = b[i].find_first_not_of(' ');
      changed.push_back(record + " " + (start == std::string::npos ? "" : b[i].substr(start)));
    }
  }
  // Lines past the end of the later listing have no counterpart to show, so only their number is
  // reported: 10 lines against 8 adds "(2 lines fewer)".
  if (a.size() > b.size()) changed.push_back("(" + std::to_string(a.size() - b.size()) + " lines fewer)");
  return changed;
}

void ExpectInOrder(const std::string& text, const std::vector<std::string>& events) {
  size_t at = 0;
  for (const std::string& e : events) {
    size_t found = text.find(e, at);
    EXPECT_NE(found, std::string::npos) << "\"" << e << "\" not found (after offset " << at << ")";
    // The search resumes past the match, so an event listed twice must occur twice. A missing
    // event leaves the position alone, and the remaining ones are still checked.
    if (found != std::string::npos) at = found + e.size();
  }
}

}  // namespace kv::e2e
