/*
 * Starts a child process with its own environment and process group, feeds it text and reads its
 * output against deadlines. Start forks and keeps the pid, a pidfd that turns readable when the
 * child ends, and the read end of the output pipe. ReadLine and ReadAll share one buffer, so bytes
 * read past a line are kept for the next call. Wait reaps the child and clears the pid, after
 * which Kill does nothing. RunToEnd reads before it waits, because a child blocked on a full pipe
 * would not end.
 */
#include "testutil/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace kv::testutil {

namespace {

int64_t WallMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Blocks until fd is readable or the time is over; true when readable.
bool AwaitReadable(int fd, int64_t untilMs) {
  for (;;) {
    int64_t left = untilMs - WallMs();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    // A hang-up counts as readable too, so a closed pipe is noticed by the read that follows,
    // which returns 0.
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

}  // namespace

Process::~Process() {
  Kill();
  if (outFd_ >= 0) ::close(outFd_);
}

bool Process::Start(const ProcessSpec& spec) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv(*e);
    size_t eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : spec.env) env[k] = v;
  // Removal comes last: a name in both env and unsetEnv is absent from the child.
  for (const std::string& k : spec.unsetEnv) env.erase(k);
  std::vector<std::string> envText;
  for (const auto& [k, v] : env) envText.push_back(k + "=" + v);

  // Without O_CLOEXEC the child would keep the write end of its own input open and not see that
  // input end.
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
  if (::pipe2(inPipe, O_CLOEXEC) != 0 || (spec.stdoutPath.empty() && ::pipe2(outPipe, O_CLOEXEC) != 0)) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return false;
  }

  // Everything the child needs is made before the fork.
  std::vector<char*> argv, envp;
  for (const std::string& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(inPipe[0], 0);
    int out = spec.stdoutPath.empty() ? outPipe[1] : ::open(spec.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(spec.stderrPath.empty() ? "/dev/null" : spec.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                     0644);
    // After the fork a failure shows only as an exit code, 126 here and 127 when execve fails;
    // Start can still return true.
    if (out < 0 || err < 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // The redirect paths are opened before this, so relative ones start from the test's directory,
    // while a relative argv[0] starts from cwd.
    if (!spec.cwd.empty() && ::chdir(spec.cwd.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  pid_ = pid;
  ::close(inPipe[0]);
  if (!spec.stdinText.empty()) {
    ssize_t n = ::write(inPipe[1], spec.stdinText.data(), spec.stdinText.size());
    (void)n;
  }
  ::close(inPipe[1]);
  if (spec.stdoutPath.empty()) {
    ::close(outPipe[1]);
    outFd_ = outPipe[0];
  }
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd_ < 0) {
    error_ = std::string("pidfd_open: ") + std::strerror(errno);
    Kill();
    return false;
  }
  return true;
}

bool Process::ReadLine(std::string& line, int64_t limitMs) {
  int64_t until = WallMs() + limitMs;
  for (;;) {
    size_t nl = pending_.find('\n');
    if (nl != std::string::npos) {
      line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return true;
    }
    if (outFd_ < 0 || !AwaitReadable(outFd_, until)) return false;
    char buf[512];
    ssize_t n = ::read(outFd_, buf, sizeof buf);
    if (n <= 0) return false;
    pending_.append(buf, static_cast<size_t>(n));
  }
}

bool Process::Wait(int64_t limitMs, int& exitCode) {
  if (pid_ < 0) return false;
  bool inTime = AwaitReadable(pidfd_, WallMs() + limitMs);
  // The group takes in the child's own children; the single pid covers a child that has not made
  // its group yet.
  if (!inTime) ::kill(-pid_, SIGKILL), ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 128 + 9 = 137.
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ::close(pidfd_);
  pidfd_ = -1;
  pid_ = -1;
  return inTime;
}

void Process::Kill() {
  if (pid_ < 0) return;
  int code = 0;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  Wait(5000, code);
}

bool Process::ReadAll(std::string& out, int64_t limitMs) {
  int64_t until = WallMs() + limitMs;
  out = std::move(pending_);
  pending_.clear();
  for (;;) {
    if (outFd_ < 0) return true;
    if (!AwaitReadable(outFd_, until)) return false;
    char buf[4096];
    ssize_t n = ::read(outFd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    out.append(buf, static_cast<size_t>(n));
  }
}

ProcessResult RunToEnd(const ProcessSpec& spec, int64_t limitMs) {
  ProcessResult r;
  Process p;
  if (!p.Start(spec)) {
    r.error = p.error();
    return r;
  }
  int64_t until = WallMs() + limitMs;
  bool read = p.ReadAll(r.output, limitMs);
  // Reading and waiting share one limit: of 30000 ms, a read of 29000 leaves 1000, and at least 1
  // is left.
  int64_t left = std::max<int64_t>(until - WallMs(), 1);
  if (!p.Wait(left, r.exitCode) || !read) {
    r.error = spec.argv[0] + " ran past its limit of " + std::to_string(limitMs / 1000) + " s";
    return r;
  }
  r.ran = true;
  return r;
}

}  // namespace kv::testutil
