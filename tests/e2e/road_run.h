#pragma once
// One run of kvonline as a user makes it: a home folder made with kvtool
// (the configuration, the demo world's account as the default host, its
// forums), the work prepared in it, the simulated service started on a copy
// of the bundled demo world, and kvonline started against it over the line
// the row chooses. What a row checks afterwards comes back in a RoadResult.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kv::e2e {

// How kvonline reaches the simulated service.
enum class Line {
  Rfc2217,  // a network serial server: DTR and carrier over Telnet
  Tcp,      // a raw TCP line: the carrier is the connection
  LineSim,  // rfc2217 through tools/linesim at a modest bit rate
};

struct RoadResult;

struct RoadSpec {
  std::vector<std::string> args;
  Line line = Line::Rfc2217;
  std::string keys;                         // KV_KEYS; empty: none
  std::string clockRate = "20";             // both programs' KV_CLOCK_RATE
  // LineSim only: the line's speed as the programs see it (their clocks run
  // clockRate times faster, so the line does too).
  uint32_t lineBps = 2400;
  std::string lineNoise;                    // LineSim only: --corrupt inside the B+ packets
  uint32_t lineSeed = 1;                    // LineSim only: the noise's seed
  std::map<std::string, std::string> worldFiles;  // demo-world files replaced (name -> text)
  std::vector<std::string> forumFields;     // more FIELD=VALUE for the IBMNET forum
  std::vector<std::string> hostFields;      // more FIELD=VALUE for the host
  // Called with the home folder once it is made and before the run: the
  // work the row prepares.
  std::function<void(const std::string& dir)> prepare;
  int64_t limitMs = 200000;
  // More runs against the same simulated service (its world as the run
  // before left it), with againArgs and againKeys; betweenRuns looks at
  // what each run but the last left.
  int runs = 1;
  std::vector<std::string> againArgs;
  std::string againKeys;
  std::function<void(int run, const RoadResult& sofar)> betweenRuns;
};

struct RoadResult {
  std::string dir;  // the home folder; DIR/host is the host's folder
  int exitCode = -1;  // the highest of the runs' exit codes
  int hostsimExit = -1;
  std::string transcript;
  std::string activityLog;
  std::string screenLog;  // every run's, one after the other
  std::string notes;      // kvonline's standard error, every run's
  std::string lineStats;  // what linesim counted (LineSim only)
  // kvtool's listing of each record file before and after the run.
  std::string hostsBefore, hostsAfter, forumsBefore, forumsAfter;
};

// The demo world's folder in the source tree.
std::string DemoWorldDir();

// Runs the row; the result's folder lives as long as `root`.
void RunRoad(const RoadSpec& spec, const std::string& root, RoadResult& out);

// The lines of kvtool's listing that differ between two listings, each as
// "[n] Field = value" of the later one.
std::vector<std::string> ChangedFields(const std::string& before, const std::string& after);

// The events in order: each must come after the one before it.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& events);

}  // namespace kv::e2e
