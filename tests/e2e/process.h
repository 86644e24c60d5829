#pragma once
// Child processes for the end-to-end tests: started with an environment of
// their own, in a directory of their own, each under a hard wall-clock
// limit. A child that overruns its limit is killed and the wait says so.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kv::e2e {

struct ProcessSpec {
  std::vector<std::string> argv;
  std::map<std::string, std::string> env;  // added to (or replacing in) the test's own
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

// Runs a short helper program to its end (a limit of 30 s); its output.
bool RunToEnd(const ProcessSpec& spec, int& exitCode, std::string& output, std::string& error);

// A helper program (kvtool and the like) run to its end with the input on
// its standard input; one that fails or ends with another code than 0 fails
// the test.
void Tool(std::vector<std::string> argv, const std::string& input = "");

}  // namespace kv::e2e
