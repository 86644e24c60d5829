#pragma once
// The simulated line between two sockets: it listens where the terminal
// connects (tcp:// or rfc2217://) and, for each terminal, connects to the
// far end (tcp:// or rfc2217://, the simulated service for one). Data bytes
// cross both ways through a Lane each (speed, delay, garbling, loss);
// line-state changes pass in order with them:
//   rfc2217 <-> rfc2217   the terminal's COM-port commands (DTR, RTS, speed,
//                         break) go on to the far end, its modem-state
//                         notifications (carrier) come back;
//   tcp terminal          the far end's DTR and RTS are raised for it; a
//                         carrier that drops closes the terminal's connection;
//   tcp far end           the terminal is told carrier, DSR and CTS are up.
// One terminal at a time; a second connection is refused.

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/comms/open_port.h"
#include "platform/comms/telnet.h"
#include "tools/linesim/sim_line.h"

namespace kv::linesim {

struct RelayOptions {
  PortSpec listen;   // Rfc2217 or Tcp
  PortSpec connect;  // Rfc2217 or Tcp
  Duplex line;
  bool once = false;  // finish when the first terminal has gone
};

// "tcp://HOST:PORT" or "rfc2217://HOST:PORT"; false with a message otherwise.
bool ParseEndpoint(const std::string& text, PortSpec& spec, std::string& error);

class Relay {
 public:
  explicit Relay(const RelayOptions& options);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  bool Listen(std::string& error);
  uint16_t port() const { return port_; }
  void Run(const volatile std::sig_atomic_t* stop);
  // Waits up to maxWaitMs for the sockets or the lanes, then moves what came.
  void Step(int maxWaitMs);
  bool Finished() const { return options_.once && served_ && term_ < 0; }

  // Totals over every connection so far.
  const Lane::Stats& toFarStats() const { return toFarTotal_; }
  const Lane::Stats& toNearStats() const { return toNearTotal_; }

 private:
  struct Side {
    int fd = -1;
    bool rfc2217 = false;
    std::unique_ptr<telnet::Codec> codec;
    std::string out;
  };
  void Accept();
  bool ConnectFar();
  void ReadTerminal();
  void ReadFar();
  void Deliver();
  void FlushSide(Side& side);
  void CloseBoth(const std::string& why);
  void AddStats();
  std::vector<telnet::Event> Take(Side& side, Lane& toward, bool& closeOther);

  RelayOptions options_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  int term_ = -1;  // mirrors terminal_.fd for Finished()
  Side terminal_;
  Side far_;
  std::unique_ptr<Lane> toFar_;
  std::unique_ptr<Lane> toNear_;
  bool served_ = false;
  bool carrierSeen_ = false;
  bool closeTerminal_ = false;  // set by an action once earlier data has gone
  bool closeFar_ = false;
  Lane::Stats toFarTotal_, toNearTotal_;
};

}  // namespace kv::linesim
