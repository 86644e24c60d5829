#pragma once
// The B+ host on the far end of a line that the comms layer's in-process
// pair (or the simulated line) gives: it takes what the terminal sends from
// the DceEnd and runs inside the terminal port's own waits.
//
//   auto line = MakeInProcessLine();
//   hostsim::BpDce host(*line.dce, job, transcript);
//   host.Start();            // ENQ goes out; the terminal's waits do the rest

#include "platform/comms/dce_end.h"
#include "tools/hostsim/bplus_host.h"

namespace kv::hostsim {

class BpDce {
 public:
  BpDce(DceEnd& dce, BpJob job, Transcript& transcript);
  ~BpDce();
  BpDce(const BpDce&) = delete;
  BpDce& operator=(const BpDce&) = delete;

  void Start() { host_.Start(); }
  void Pump();
  BpHost& host() { return host_; }

 private:
  DceEnd& dce_;
  BpHost host_;
};

}  // namespace kv::hostsim
