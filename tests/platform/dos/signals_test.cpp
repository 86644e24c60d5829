// The ending signals, each case in a child process of its own (holding the
// signals cannot be undone): what the child's restorer and its own code
// wrote to a pipe, and how the child ended.

#include "platform/dos/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/dos/wake.h"

namespace kv {
namespace {

int gOut = -1;

void Say(const char* text) {
  [[maybe_unused]] ssize_t n = write(gOut, text, std::char_traits<char>::length(text));
}

void Restorer() { Say("restored;"); }

bool FdReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return fd >= 0 && poll(&p, 1, 0) == 1;
}

struct Outcome {
  std::string said;
  int exitCode = -1;  // when it exited
  int signal = 0;     // when a signal ended it
};

Outcome InChild(const std::function<void()>& body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    gOut = fds[1];
    body();
    _exit(0);
  }
  close(fds[1]);
  Outcome o;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) o.said.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int how = 0;
  EXPECT_EQ(waitpid(child, &how, 0), child);
  if (WIFSIGNALED(how)) o.signal = WTERMSIG(how);
  else o.exitCode = WEXITSTATUS(how);
  return o;
}

TEST(EndSignals, NotHeldTheyEndTheProgramAfterTheRestorers) {
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    Outcome o = InChild([sig] {
      AddSignalRestorer(Restorer);
      AddSignalRestorer(Restorer);  // kept once
      raise(sig);
      Say("survived;");
    });
    EXPECT_EQ(o.signal, sig);
    EXPECT_EQ(o.said, "restored;");
  }
}

TEST(EndSignals, HeldTheFirstIsNotedAndWakesTheWaits) {
  Outcome o = InChild([] {
    AddSignalRestorer(Restorer);
    HoldEndSignals();
    if (EndSignal() == 0 && !FdReadable(EndSignalFd())) Say("quiet;");
    raise(SIGTERM);
    if (EndSignal() == SIGTERM) Say("noted;");
    if (FdReadable(EndSignalFd())) Say("readable;");
    // A wait without a limit that begins after the signal still wakes for
    // it (the alarm ends a child that would wait for good), and takes the
    // wake so the next wait does not spin.
    alarm(10);
    BlockForWake(nullptr, 0, -1);
    alarm(0);
    if (!FdReadable(EndSignalFd())) Say("woken;");
  });
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.said, "quiet;noted;readable;woken;");
}

TEST(EndSignals, ASecondSignalEndsAtOnceButARepeatedHangUpDoesNot) {
  struct Case {
    int first, second;
    int endedBy;  // 0: the program goes on
  } cases[] = {
      {SIGTERM, SIGINT, SIGINT}, {SIGINT, SIGINT, SIGINT}, {SIGHUP, SIGTERM, SIGTERM},
      {SIGHUP, SIGHUP, 0},       {SIGTERM, SIGHUP, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    Outcome o = InChild([c] {
      AddSignalRestorer(Restorer);
      HoldEndSignals();
      raise(c.first);
      raise(c.second);
      if (EndSignal() == c.first) Say("still the first;");
    });
    EXPECT_EQ(o.signal, c.endedBy);
    EXPECT_EQ(o.said, c.endedBy ? "restored;" : "still the first;");
  }
}

TEST(EndSignals, OneIgnoredAtTheStartStaysIgnored) {
  Outcome o = InChild([] {
    signal(SIGHUP, SIG_IGN);  // as nohup leaves it
    HoldEndSignals();
    raise(SIGHUP);
    if (EndSignal() == 0) Say("ignored;");
  });
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.said, "ignored;");
}

TEST(EndSignals, EndBySignalEndsAsTheSignalWould) {
  Outcome o = InChild([] {
    AddSignalRestorer(Restorer);
    HoldEndSignals();
    raise(SIGQUIT);
    RemoveSignalRestorer(Restorer);  // the clean end put everything back
    EndBySignal(EndSignal());
  });
  EXPECT_EQ(o.signal, SIGQUIT);
  EXPECT_EQ(o.said, "");
}

}  // namespace
}  // namespace kv
