#pragma once
// Helpers for tests that talk to real file descriptors: everything waits on
// the real clock against a short deadline, so a broken back end fails the
// test instead of hanging it.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/wake.h"

namespace kv::testio {

inline constexpr int64_t kDeadlineMs = 3000;

// Calls `step` until `done` holds or the deadline passes. What it looks at
// may be a descriptor no idle wait knows of, so it looks again every few
// milliseconds.
inline bool Eventually(const std::function<bool()>& done, const std::function<void()>& step = [] {}) {
  const int64_t end = TheClock().NowMs() + kDeadlineMs;
  for (;;) {
    step();
    if (done()) return true;
    if (TheClock().NowMs() >= end) return false;
    WakeBy(TheClock().NowMs() + 5);
    TheClock().Idle();
  }
}

// Whatever the descriptor has now, without waiting; sets *eof at end of stream.
inline std::string ReadNow(int fd, bool* eof = nullptr) {
  std::string s;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      s.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n == 0 && eof) *eof = true;
    if (n < 0 && errno == EIO && eof) *eof = true;
    return s;
  }
}

inline void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  Eventually([&] { return done == s.size(); },
             [&] {
               ssize_t n = write(fd, s.data() + done, s.size() - done);
               if (n > 0) done += static_cast<size_t>(n);
             });
}

inline void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A pty: its master side, non-blocking, and the path of its other side; -1
// when none can be had.
inline int OpenPty(std::string& slave) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return -1;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    close(master);
    return -1;
  }
  slave = ptsname(master);
  SetNonBlocking(master);
  return master;
}

// A listener on 127.0.0.1 with an ephemeral port.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(fd_); }
  uint16_t port() const { return port_; }
  // The next connection, or -1 when none came in time.
  int Accept() {
    int c = -1;
    Eventually([&] {
      c = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      return c >= 0;
    });
    return c;
  }
  bool Pending() {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace kv::testio
