// A spooler program fed through a pipe, started without a shell.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/files.h"
#include "platform/printer/fd_channel.h"

extern char** environ;

namespace kv {

namespace {

class SpoolerChannel : public detail::FdChannel {
 public:
  SpoolerChannel(int fd, pid_t pid) : FdChannel(fd), pid_(pid) {}
  ~SpoolerChannel() override { SpoolerChannel::Close(); }

  // The end of the input is the end of the job; the spooler's exit status
  // says whether it took it.
  int Close() override {
    int err = FdChannel::Close();
    if (pid_ < 0) return err;
    int status = 0;
    pid_t got;
    do {
      got = ::waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
    pid_ = -1;
    // ECHILD: SIGCHLD is ignored and the status is gone; nothing says it failed.
    if (got < 0) return err;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return err;
  }

 private:
  pid_t pid_;
};

// The spooler's start: standard input from the pipe, output and errors
// away from the screen, no other descriptor, every signal at its default.
int SpawnReadingFrom(int input, const std::vector<std::string>& argv, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return ENOMEM;
  }
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  int err = posix_spawn_file_actions_adddup2(&actions, input, 0);
  if (!err) err = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (!err) err = posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!err) err = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!err) err = posix_spawnattr_setsigdefault(&attr, &all);
  if (!err) err = posix_spawnattr_setsigmask(&attr, &none);
  if (!err) err = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (!err) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    err = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}

}  // namespace

int StartPrinterSpooler(const std::vector<std::string>& argv, std::unique_ptr<PrinterChannel>& out) {
  out.reset();
  if (argv.empty() || argv[0].empty()) return kDosFileNotFound;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return DosErrorFromErrno(errno);
  pid_t pid = -1;
  int err = SpawnReadingFrom(fds[0], argv, pid);
  ::close(fds[0]);
  if (err != 0) {
    ::close(fds[1]);
    return DosErrorFromErrno(err);
  }
  out = std::make_unique<SpoolerChannel>(fds[1], pid);
  return 0;
}

}  // namespace kv
