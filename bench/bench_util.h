#pragma once
// What the benchmarks share: wall time, a process's counters from /proc,
// scratch folders, reference commands run to their end, and the table rows
// that print our figure beside the reference's.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kv::bench {

// Monotonic wall time.
double NowSeconds();

// What /proc says about a process (0 for this one): wake-ups are its
// context switches, CPU its time on a processor.
struct ProcessCounters {
  int64_t voluntary = 0;     // it blocked and was woken
  int64_t involuntary = 0;   // the scheduler took the processor away
  double cpuSeconds = 0;     // user and system time
  bool ok = false;
};
ProcessCounters ReadCounters(pid_t pid);

// Resident memory of this process now and at its peak, in kB.
int64_t ResidentKb();
int64_t PeakResidentKb();
// Starts the peak anew from what is resident now.
void ResetPeakResident();

// A scratch folder, removed with its contents at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Runs `sh -c command` to its end; the wall seconds it took, or -1 when it
// could not run or failed.
double TimeShell(const std::string& command);
// True when the program is on the PATH.
bool Have(const std::string& program);

// A table of comparisons: each row our figure, the reference's and their
// ratio (ours / reference: above 1 is better for rates, below 1 for
// costs). A negative figure is one that could not be taken.
void PrintHeader(const std::string& title, const std::string& reference);
void PrintRow(const std::string& what, double ours, double reference);
// A figure with nothing to compare it with.
void PrintNote(const std::string& what, const std::string& text);

// Options of the form --name VALUE.
std::string Option(int argc, char** argv, const std::string& name, const std::string& fallback);

}  // namespace kv::bench
