/*
 * Turns a listening address text into a socket that accepts connections there. ParseListenAddress
 * splits the text into scheme, host and port; ListenOn then takes host and port, resolves them and
 * reports the port it really got. The two share no state: the rfc2217 flag stays with the caller,
 * since the socket is the same for both schemes.
 */
#include "platform/comms/listen_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kv {

// Fills address as it goes, so after a false return the scheme and host may already be
// overwritten.
bool ParseListenAddress(const std::string& text, ListenAddress& address, std::string& error) {
  std::string rest;
  if (text.rfind("rfc2217://", 0) == 0) {
    address.rfc2217 = true;
    rest = text.substr(10);
  } else if (text.rfind("tcp://", 0) == 0) {
    address.rfc2217 = false;
    rest = text.substr(6);
  } else {
    error = "the listening address is rfc2217://HOST:PORT or tcp://HOST:PORT";
    return false;
  }
  size_t colon;
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
      error = "an IPv6 address goes in brackets, followed by :PORT";
      return false;
    }
    // For "[::1]:2217" close is 4, so the host is the 3 characters "::1" and colon is 5, the one
    // just before the port.
    address.host = rest.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) {
      error = "the listening address needs HOST:PORT";
      return false;
    }
    address.host = rest.substr(0, colon);
  }
  const std::string port = rest.substr(colon + 1);
  // At most five digits, so std::stol can neither overflow nor throw; any other text becomes -1
  // and fails the range check below. Port 0 passes, as it asks for any free port.
  bool digits = !port.empty() && port.size() <= 5;
  for (char c : port) digits = digits && c >= '0' && c <= '9';
  const long p = digits ? std::stol(port) : -1;
  if (p < 0 || p > 65535) {
    error = "the port is a number from 0 to 65535";
    return false;
  }
  address.port = static_cast<uint16_t>(p);
  return true;
}

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

int ListenOn(const std::string& host, uint16_t port, uint16_t& boundPort, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* res = nullptr;
  const std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &res);
  if (rc != 0) {
    error = "cannot resolve " + host + ": " + gai_strerror(rc);
    return -1;
  }
  int listening = -1;
  // A name can resolve to several addresses, IPv6 and IPv4 alike; the first that binds and listens
  // ends the search.
  for (addrinfo* ai = res; ai && listening < 0; ai = ai->ai_next) {
    int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    int one = 1;
    // Must come before bind(): it lets a restarted program take the port again while old
    // connections are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && listen(fd, 4) == 0) {
      listening = fd;
    } else {
      // The message is built before the close, which could change errno.
      error = "cannot listen on " + host + ":" + service + ": " + std::strerror(errno);
      ::close(fd);
    }
  }
  freeaddrinfo(res);
  if (listening < 0) return -1;
  fcntl(listening, F_SETFL, fcntl(listening, F_GETFL) | O_NONBLOCK);
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  // With port 0 the kernel picks the number at bind(), so it has to be read back from the socket.
  getsockname(listening, reinterpret_cast<sockaddr*>(&ss), &len);
  boundPort = ss.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  return listening;
}

}  // namespace kv
