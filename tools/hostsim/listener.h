#pragma once
// One simulated line behind a listening socket, as a network serial server
// with a modem on its port: rfc2217:// speaks the Telnet COM-port control
// protocol (DTR, RTS and break from the terminal, carrier detect back to it),
// tcp:// carries bare bytes (DTR is the connection being open, and the carrier
// cannot be told). The simulated world lives as long as the server: a
// terminal that closes and opens the connection again (a tcp:// line does so
// to drop DTR) finds the modem as it left it.

#include <csignal>
#include <cstdint>
#include <string>

#include "platform/comms/listen_socket.h"
#include "platform/comms/telnet.h"
#include "tools/hostsim/service.h"

namespace kv::hostsim {

struct ListenSpec {
  bool rfc2217 = true;
  std::string host = "127.0.0.1";
  uint16_t port = 0;  // 0: any free port
};

// "rfc2217://HOST:PORT" or "tcp://HOST:PORT" (an IPv6 HOST in brackets).
bool ParseListenSpec(const std::string& text, ListenSpec& spec, std::string& error);
using kv::IsLoopbackHost;

class LineServer : private Line {
 public:
  struct Options {
    bool once = false;      // finish after the first terminal has gone
    int64_t graceMs = 2000; // tcp://: how long a closed connection may take to come back
  };

  LineServer(const Fixture& fixture, Transcript& transcript, const ListenSpec& spec, const Options& options,
             CommandRegistry commands = ServiceCommands());
  ~LineServer() override;
  LineServer(const LineServer&) = delete;
  LineServer& operator=(const LineServer&) = delete;

  // Binds and listens; false with a message. port() is then the real port.
  bool Listen(std::string& error);
  uint16_t port() const { return port_; }

  // Serves until Finished() or *stop is set.
  void Run(const volatile std::sig_atomic_t* stop);
  // One round: waits up to maxWaitMs for the sockets or the service's next
  // due time, then handles what came.
  void Step(int maxWaitMs);
  bool Finished() const;
  Service& service() { return service_; }

 private:
  void Send(const std::string& bytes) override;
  void SetCarrier(bool up) override;

  void Accept();
  void Read();
  void Close(const std::string& why);
  void Flush();
  void ComPortEvent(const telnet::Event& ev);
  void NoteLine();
  uint8_t ModemState() const;

  const ListenSpec spec_;
  const Options options_;
  Service service_;
  int listenFd_ = -1;
  int clientFd_ = -1;
  uint16_t port_ = 0;
  telnet::Codec codec_{telnet::Codec::Role::Server};
  bool comPort_ = false;  // the terminal agreed to the COM-port option
  std::string out_;
  std::string lost_;  // why the connection failed, until Step() closes it
  bool carrier_ = false;
  bool served_ = false;
  int64_t closedAtMs_ = 0;
  std::string lineNote_;
};

}  // namespace kv::hostsim
