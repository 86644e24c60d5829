#pragma once
// The simulated service on the far end of an in-process line: it takes what
// the DTE port did (bytes, DTR, RTS, break) from the DceEnd and drives the
// carrier back, running inside the DTE's own waits, so a test on the test
// clock talks to it through an ordinary ComPort.
//
//   auto line = MakeInProcessLine();
//   hostsim::DceService sim(*line.dce, fixture, transcript);
//   line.dte->PutString("ATZ\r");   // sim answers as the port polls

#include <string>

#include "platform/comms/dce_end.h"
#include "tools/hostsim/service.h"

namespace kv::hostsim {

class DceService : private Line {
 public:
  DceService(DceEnd& dce, const Fixture& fixture, Transcript& transcript,
             CommandRegistry commands = ServiceCommands());
  ~DceService() override;
  DceService(const DceService&) = delete;
  DceService& operator=(const DceService&) = delete;

  // Takes the DTE's events and runs what is due; the DTE's polls call it.
  void Pump();
  Service& service() { return service_; }

 private:
  void Send(const std::string& bytes) override;
  void SetCarrier(bool up) override;

  DceEnd& dce_;
  Service service_;
};

}  // namespace kv::hostsim
