/*
 * Joins a BpHost to a DceEnd: the host's output is written to the line, and the line's service
 * callback feeds it input and runs its timers.
 */
#include "tools/hostsim/bplus_dce.h"

namespace kv::hostsim {

BpDce::BpDce(DceEnd& dce, BpJob job, Transcript& transcript)
    : dce_(dce), host_(std::move(job), transcript, [this](const std::string& bytes) { dce_.Write(bytes); }) {
  dce_.SetCarrier(true);
  dce_.SetService([this] { Pump(); });
}

// The callback captures this, so it must be cleared before the object is gone.
BpDce::~BpDce() { dce_.SetService(nullptr); }

void BpDce::Pump() {
  DteEvent ev;
  // Waiting bytes are fed before Poll, so an answer already here counts before a time-out does.
  while (dce_.NextEvent(ev))
    if (ev.kind == DteEvent::Kind::Data) host_.Input(ev.data);
  host_.Poll();
}

}  // namespace kv::hostsim
