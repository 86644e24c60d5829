/*
 * Gathers the measuring and printing that the benchmarks call, keeping no state between calls.
 * Process figures come from text files under /proc: ReadFile loads one whole and StatusField picks
 * a number out of it. A failed read shows up as an empty string, which ReadCounters turns into ok
 * = false and the memory figures into 0. TimeShell reports failure as -1, a form PrintRow shows as
 * failed.
 */
#include "bench/bench_util.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::bench {

namespace {

int64_t StatusField(const std::string& status, const char* name) {
  size_t at = status.find(name);
  if (at == std::string::npos) return 0;
  return std::atoll(status.c_str() + at + std::strlen(name));
}

std::string ProcFile(pid_t pid, const char* name) {
  return ReadFile((pid == 0 ? std::string("/proc/self/") : "/proc/" + std::to_string(pid) + "/") + name);
}

}  // namespace

double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ProcessCounters ReadCounters(pid_t pid) {
  ProcessCounters c;
  std::string status = ProcFile(pid, "status");
  if (status.empty()) return c;
  // The search takes the first match, and this name is also the tail of
  // nonvoluntary_ctxt_switches, so the result depends on the kernel writing the voluntary line
  // first.
  c.voluntary = StatusField(status, "voluntary_ctxt_switches:");
  c.involuntary = StatusField(status, "nonvoluntary_ctxt_switches:");
  // schedstat's first field is the time on a processor in nanoseconds.
  std::string sched = ProcFile(pid, "schedstat");
  if (!sched.empty()) {
    c.cpuSeconds = std::atof(sched.c_str()) / 1e9;
  } else {
    std::string stat = ProcFile(pid, "stat");
    // The second field is the program's name in parentheses and may itself hold spaces or ')', so
    // counting starts after the last ')'. Field 3 then comes first, with user time in field 14 and
    // system time in 15, both in clock ticks.
    size_t close = stat.rfind(')');
    std::istringstream in(close == std::string::npos ? "" : stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; in >> field; ++i) {
      if (i == 14) utime = std::atol(field.c_str());
      if (i == 15) {
        stime = std::atol(field.c_str());
        break;
      }
    }
    c.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  c.ok = true;
  return c;
}

int64_t ResidentKb() { return StatusField(ProcFile(0, "status"), "VmRSS:"); }
int64_t PeakResidentKb() { return StatusField(ProcFile(0, "status"), "VmHWM:"); }

void ResetPeakResident() {
  // Writing 5 to clear_refs resets the peak (Linux 4.0 on).
  std::ofstream("/proc/self/clear_refs") << "5";
}

ScratchDir::ScratchDir() {
  // mkdtemp writes the chosen name over the X's, hence the writable string. When it fails path_
  // stays empty, and the destructor then removes nothing.
  std::string templ = (std::filesystem::temp_directory_path() / "kvbench.XXXXXX").string();
  if (char* made = ::mkdtemp(templ.data())) path_ = made;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double TimeShell(const std::string& command) {
  double start = NowSeconds();
  int rc = std::system(command.c_str());
  double took = NowSeconds() - start;
  return rc == 0 ? took : -1;
}

bool Have(const std::string& program) { return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0; }

void PrintHeader(const std::string& title, const std::string& reference) {
  std::printf("\n%s\n", title.c_str());
  std::printf("  %-50s %12s %12s %10s\n", "", "ours", reference.c_str(), "ours/ref");
}

void PrintRow(const std::string& what, double ours, double reference) {
  char ref[32] = "-", ratio[32] = "-";
  if (reference >= 0) std::snprintf(ref, sizeof ref, "%.2f", reference);
  // A reference of 0 is printed but gets no ratio, which would divide by zero; a negative one
  // leaves both as a dash.
  if (reference > 0) std::snprintf(ratio, sizeof ratio, "%.3f", ours / reference);
  if (ours >= 0) std::printf("  %-50s %12.2f %12s %10s\n", what.c_str(), ours, ref, ratio);
  else std::printf("  %-50s %12s %12s %10s\n", what.c_str(), "failed", ref, "-");
  std::fflush(stdout);
}

void PrintNote(const std::string& what, const std::string& text) {
  std::printf("  %-50s %s\n", what.c_str(), text.c_str());
  std::fflush(stdout);
}

std::string Option(int argc, char** argv, const std::string& name, const std::string& fallback) {
  // Stopping one short keeps argv[i + 1] in range, so a name given last without a value yields the
  // fallback.
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return argv[i + 1];
  return fallback;
}

}  // namespace kv::bench
