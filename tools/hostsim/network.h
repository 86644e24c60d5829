#pragma once
// The data networks between the modem and the service, and the direct line:
//
// - network A, the service's own: it waits for a CR, asks for the host name,
//   and after the service's log-off asks again ("OFF" there clears the call);
// - network B, the second network: it asks for a terminal identifier a while
//   after the carrier, takes one letter, asks the user to log in with the host
//   name, and clears the call itself after the log-off (EOT or a plain hang-up);
// - the direct line: the service asks for the user id after a CR and wants an
//   EOT after the log-off.

#include <memory>
#include <string>

#include "tools/hostsim/commands.h"
#include "tools/hostsim/remote.h"
#include "tools/hostsim/session.h"

namespace kv::hostsim {

class NetworkFront : public Remote, public SessionHost {
 public:
  NetworkFront(World& world, Call& call, const CommandRegistry& commands, NetworkKind kind);
  ~NetworkFront() override;

  void Start() override;
  void Input(uint8_t byte) override;
  bool SecretInput() const override { return session_ && session_->SecretInput(); }
  void ServiceEnded() override;

 private:
  enum class State { AwaitCr, AwaitIdent, HostName, Service, AwaitEot, Cleared };

  const NetworkSettings& net() const { return world_.fixture.Network(kind_); }
  std::string Name() const;
  int64_t AnswerDelay(const std::string& point);
  void ShowPrompt(const std::string& before);
  void SendBanner();
  void HostLine(const std::string& line);
  void StartSession();
  void Unexpected(const std::string& what, uint8_t c);

  World& world_;
  Call& call_;
  const CommandRegistry& commands_;
  NetworkKind kind_;
  TimerSet timers_;
  State state_ = State::AwaitCr;
  std::string line_;
  std::string ident_;
  bool afterOff_ = false;
  bool noted_ = false;
  std::unique_ptr<Session> session_;
  std::unique_ptr<Session> retired_;  // the session that just logged off, freed on the next turn
};

}  // namespace kv::hostsim
