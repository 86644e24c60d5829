/*
 * Puts one handler on the ending signals. Unless signals are held, it runs the restorers and lets
 * the default action end the process. While they are held, the first signal is stored and a byte
 * goes into a pipe that wakes the blocking wait; a later one ends the program, apart from a
 * repeated SIGHUP.
 */
#include "platform/dos/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/dos/wake.h"

namespace kv {

namespace {

constexpr int kEndSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr int kMaxRestorers = 8;

// Everything the handler touches is lock-free atomic data.
std::atomic<SignalRestorer> gRestorers[kMaxRestorers];
std::atomic<bool> gHolding{false};
std::atomic<int> gWakeWrite{-1};
int gWakeRead = -1;
bool gInstalled = false;

void RunRestorers() {
  for (auto& slot : gRestorers) {
    if (SignalRestorer r = slot.load()) r();
  }
}

[[noreturn]] void DieBy(int sig) {
  RunRestorers();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  // The default action must be back and the signal unblocked before raise, because the signal is
  // blocked while its handler runs and would otherwise stay pending.
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  // A signal whose default is not to end the program cannot get here.
  _exit(128 + sig);
}

void OnEndSignal(int sig) {
  // The write below can change errno, which the interrupted code may be about to read.
  int saved = errno;
  if (gHolding.load()) {
    int expected = 0;
    if (detail::gNotedEndSignal.compare_exchange_strong(expected, sig)) {
      int fd = gWakeWrite.load();
      if (fd >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = write(fd, &byte, 1);
      }
      errno = saved;
      return;
    }
    // The failed exchange left the earlier signal in expected: SIGHUP after SIGHUP is dropped, but
    // SIGHUP after SIGTERM ends the program.
    if (expected == SIGHUP && sig == SIGHUP) {
      errno = saved;
      return;
    }
  }
  DieBy(sig);
}

// The blocking wait wakes when a signal is noted, also one that came just
// before the wait began.
class EndSignalWake : public WakeSource {
 public:
  int WakeFd(short& events) override {
    events = POLLIN;
    return gWakeRead;
  }
  void Woken(short) override {
    char drained[16];
    // The pipe does not block, so the loop stops once it is empty.
    while (read(gWakeRead, drained, sizeof drained) > 0) {
    }
  }
};

void Install() {
  if (gInstalled) return;
  gInstalled = true;
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  // Blocking all of them keeps one ending signal from interrupting the handler of another.
  for (int sig : kEndSignals) sigaddset(&sa.sa_mask, sig);
  for (int sig : kEndSignals) {
    struct sigaction before {};
    sigaction(sig, nullptr, &before);
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

void AddSignalRestorer(SignalRestorer restorer) {
  Install();
  for (auto& slot : gRestorers) {
    if (slot.load() == restorer) return;
  }
  for (auto& slot : gRestorers) {
    SignalRestorer empty = nullptr;
    if (slot.compare_exchange_strong(empty, restorer)) return;
  }
}

void RemoveSignalRestorer(SignalRestorer restorer) {
  for (auto& slot : gRestorers) {
    // Set anew for each slot, since a failed exchange overwrites it with the slot's content.
    SignalRestorer mine = restorer;
    slot.compare_exchange_strong(mine, nullptr);
  }
}

void HoldEndSignals() {
  Install();
  if (gWakeRead < 0) {
    int fds[2];
    // Non-blocking, so a full pipe cannot stall the handler.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      gWakeRead = fds[0];
      gWakeWrite.store(fds[1]);
      static EndSignalWake wake;
    }
  }
  // Set last, so the handler starts noting signals only after the pipe has been set up.
  gHolding.store(true);
}

int EndSignalFd() { return gHolding.load() ? gWakeRead : -1; }

void EndBySignal(int sig) { DieBy(sig); }

void NoteEndSignalForTest(int sig) { detail::gNotedEndSignal.store(sig); }

}  // namespace kv
