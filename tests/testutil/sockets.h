#pragma once
// Talking to a program of ours over a loopback socket or a pipe: connect,
// and read until what is wanted has come, the far side closed or a
// deadline on the real clock passed.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dos/clock.h"

namespace kv::testutil {

// A connection to 127.0.0.1:port, or -1.
inline int ConnectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline std::string ReadFdWhile(int fd, const std::function<bool(const std::string&)>& more,
                               int64_t deadlineMs = 5000) {
  std::string got;
  const int64_t end = TheClock().NowMs() + deadlineMs;
  while (more(got) && TheClock().NowMs() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[512];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

inline std::string ReadFdUntil(int fd, const std::string& text, int64_t deadlineMs = 5000) {
  return ReadFdWhile(fd, [&](const std::string& got) { return got.find(text) == std::string::npos; }, deadlineMs);
}

}  // namespace kv::testutil
