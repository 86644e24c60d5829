#pragma once
// The tests' one way to run another program (the programs under test,
// kvtool, hostsim): a child started with an environment of its own, in a
// directory of its own, its input given as text and its output read back,
// each under a hard wall-clock limit. A child that overruns its limit is
// killed and the wait says so.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kv::testutil {

struct ProcessSpec {
  std::vector<std::string> argv;
  std::map<std::string, std::string> env;  // added to (or replacing in) the test's own
  std::vector<std::string> unsetEnv;       // taken out of the test's own
  std::string cwd;                         // empty: the test's
  std::string stdinText;                   // written to the child's standard input
  std::string stdoutPath;                  // empty: the child's output goes to a pipe the test reads
  std::string stderrPath;                  // empty: /dev/null
};

class Process {
 public:
  Process() = default;
  ~Process();  // kills a child still running
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // False with the reason in error() when the child cannot be started.
  bool Start(const ProcessSpec& spec);
  // The first line of the child's standard output (its pipe), waiting at
  // most limitMs; false when none came.
  bool ReadLine(std::string& line, int64_t limitMs);
  // Everything the child writes to its standard output until it closes it
  // (or limitMs passes; false then).
  bool ReadAll(std::string& out, int64_t limitMs);
  // Waits for the child to end, at most limitMs; on overrun it is killed
  // and the result is false. exitCode is the exit code, or 128 + signal.
  bool Wait(int64_t limitMs, int& exitCode);
  void Kill();
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int outFd_ = -1;
  std::string pending_;
  std::string error_;
};

struct ProcessResult {
  bool ran = false;    // started, and ended within its limit
  int exitCode = -1;   // the exit code, or 128 + signal
  std::string output;  // all of its standard output
  std::string error;   // why it did not run, or ran past its limit
};

// Runs a program to its end, at most limitMs, and collects its output.
ProcessResult RunToEnd(const ProcessSpec& spec, int64_t limitMs = 30000);

// A helper program (kvtool and the like) run to its end with the input on
// its standard input; one that fails or ends with another code than 0 fails
// the test. (In tool.cpp, apart from the launcher, which the benchmarks
// build without the test framework.)
void Tool(std::vector<std::string> argv, const std::string& input = "");

}  // namespace kv::testutil
