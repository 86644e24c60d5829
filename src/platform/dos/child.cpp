#include "platform/dos/child.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/files.h"

extern char** environ;

namespace kv {

namespace {

// Owns the spawn attributes and file actions for one start.
class SpawnSetup {
 public:
  SpawnSetup() {
    attrOk_ = posix_spawnattr_init(&attr_) == 0;
    actionsOk_ = posix_spawn_file_actions_init(&actions_) == 0;
  }
  ~SpawnSetup() {
    if (attrOk_) posix_spawnattr_destroy(&attr_);
    if (actionsOk_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // 0 or the errno of the failing step.
  int Configure() {
    if (!attrOk_ || !actionsOk_) return ENOMEM;
    // Whatever the caller ignores or blocks (it ignores SIGINT and SIGQUIT
    // right now) is not the child's business.
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigset_t none;
    sigemptyset(&none);
    if (int err = posix_spawnattr_setsigdefault(&attr_, &all)) return err;
    if (int err = posix_spawnattr_setsigmask(&attr_, &none)) return err;
    if (int err = posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK))
      return err;
    // The serial port, logs and data files stay the caller's.
    return posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
  }

  posix_spawnattr_t* Attr() { return &attr_; }
  posix_spawn_file_actions_t* Actions() { return &actions_; }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
  bool attrOk_ = false;
  bool actionsOk_ = false;
};

}  // namespace

int StartChildAndWait(const std::string& path, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  SpawnSetup setup;
  if (int err = setup.Configure()) return DosErrorFromErrno(err);

  pid_t pid = -1;
  // posix_spawn, not posix_spawnp: a bare name means the current directory.
  int err = posix_spawn(&pid, path.c_str(), setup.Actions(), setup.Attr(), args.data(), environ);
  if (err != 0) return DosErrorFromErrno(err);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) break;  // ECHILD: someone set SIGCHLD to be ignored; it has gone
  }
  return 0;
}

struct BreaksIgnored::Saved {
  struct sigaction interrupt {};
  struct sigaction quit {};
  bool interruptOk = false;
  bool quitOk = false;
};

BreaksIgnored::BreaksIgnored() : saved_(std::make_unique<Saved>()) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  saved_->interruptOk = sigaction(SIGINT, &ignore, &saved_->interrupt) == 0;
  saved_->quitOk = sigaction(SIGQUIT, &ignore, &saved_->quit) == 0;
}

BreaksIgnored::~BreaksIgnored() {
  if (saved_->quitOk) sigaction(SIGQUIT, &saved_->quit, nullptr);
  if (saved_->interruptOk) sigaction(SIGINT, &saved_->interrupt, nullptr);
}

}  // namespace kv
