#pragma once
// What the end-to-end runs of kvonline against the hostsim program share:
// the moment they run at, the activity log's texts, the home folder as the
// front end leaves it, and the simulated service started on its world.

#include <map>
#include <string>
#include <vector>

#include "testutil/process.h"
#include "tools/hostsim/fixture.h"

namespace kv::e2e {

inline constexpr const char* kNow = "1993-03-05 07:04:09";
inline constexpr const char* kLogName = "MAR-93.LOG";
// Activity-log lines as patterns.
extern const std::string kStats;
extern const std::string kNewLog;
extern const std::string kOn;
extern const std::string kSystem;
extern const std::string kOff;
extern const std::string kUserAbort;

std::vector<std::string> Split(const std::string& text, const std::string& sep);
// The activity log, line by line, one pattern a line.
void ExpectLog(const std::string& log, const std::vector<std::string>& patterns);

// The files the front end would have left for a run: DIR/KIVRA.CFG, one
// host in DIR/HOSTS.DB (COM1 at 2400 bit/s, HostDir DIR/host) and one forum
// in its FORUMS.DB; DIR/host and DIR/fx (the world's folder) are made.
struct Home {
  std::vector<std::string> configFields;  // FIELD=VALUE for kvtool
  std::vector<std::string> hostFields;
  std::string phone = "555-1234";
  std::string userId = "70000,100";
  std::string password;  // stored when not empty
};
void MakeHome(const std::string& dir, const Home& home);

// hostsim on the world in DIR/fx over rfc2217, its transcript (without
// times) in DIR/transcript.txt, its notes in DIR/hostsim.err; the port it
// listens on. files (name, text) are written into the world's folder over
// what the world wrote there.
void StartHostsim(testutil::Process& hostsim, const std::string& dir, const hostsim::Fixture& world,
                  const std::string& clockRate, std::string& port,
                  const std::map<std::string, std::string>& files = {});

// The screen dump's snapshots, each a screen of rows.
std::vector<std::string> Snapshots(const std::string& dump);

// DIR/kvonline, which kivra starts from its home folder: the real kvonline
// with keys and screen records of its own (the key script is kivra's), its
// screen in $KV_ONLINE_DUMP, its texts in $KV_ONLINE_LOG.
void WrapKvonline(const std::string& dir);

// kvonline with these arguments, headless, in DIR/host, on the simulated
// service's port at the given clock rate, with its screen log in
// DIR/screen.log and its notes in DIR/kvonline.err.
testutil::ProcessSpec KvonlineRun(const std::string& dir, const std::string& port,
                                  const std::vector<std::string>& args, const std::string& clockRate);

// A transcript's two halves that the runs check: every byte sent, escaped
// as the transcript records it ('< "..."' lines), and its error records
// ("! ..." lines).
struct TranscriptSplit {
  std::string sent;
  std::vector<std::string> errors;
};
TranscriptSplit SplitTranscript(const std::string& transcript);

// What a run of kvonline left.
struct RunResult {
  std::string transcript, log, screenLog, notes;
  std::string sent;                 // every byte sent, escaped as in the transcript
  std::vector<std::string> errors;  // the transcript's error records
};

// Runs kvonline, headless, with the arguments in DIR/host against hostsim
// on the world (after extra fixture files were put into DIR/fx), both on a
// clock that runs clockRate times faster; both must end cleanly.
void RunKvonline(const std::string& dir, const hostsim::Fixture& world, const std::vector<std::string>& args,
                 RunResult& r, const std::string& clockRate = "20");

}  // namespace kv::e2e
