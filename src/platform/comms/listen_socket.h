#pragma once
// The far side of a network line, for the programs that stand at it (the
// simulated service, the simulated line): a listening address written as
// rfc2217://HOST:PORT or tcp://HOST:PORT, and the socket that listens there.

#include <cstdint>
#include <string>

namespace kv {

struct ListenAddress {
  bool rfc2217 = true;
  std::string host = "127.0.0.1";
  uint16_t port = 0;  // 0: any free port
};

// HOST may be a name, an IPv4 address or an IPv6 address in brackets.
// False with a message when the text is not such an address.
bool ParseListenAddress(const std::string& text, ListenAddress& address, std::string& error);
bool IsLoopbackHost(const std::string& host);

// A non-blocking socket listening on the address; -1 with a message when it
// cannot be had. boundPort is the port it got (the one asked for, or the
// free one chosen for port 0).
int ListenOn(const std::string& host, uint16_t port, uint16_t& boundPort, std::string& error);

}  // namespace kv
