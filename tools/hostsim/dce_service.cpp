/*
 * Events queued by the DTE are handed to the service in order by Pump(), and what the service
 * sends or does to the carrier returns through Send() and SetCarrier() to the same DceEnd.
 */
#include "tools/hostsim/dce_service.h"

#include <cstdio>

namespace kv::hostsim {

DceService::DceService(DceEnd& dce, const Fixture& fixture, Transcript& transcript, CommandRegistry commands)
    : dce_(dce), service_(fixture, *this, transcript, std::move(commands)) {
  service_.Start();
  dce_.SetService([this] { Pump(); });
}

// The hook captures this, so it has to be cleared before the object goes.
DceService::~DceService() { dce_.SetService(nullptr); }

void DceService::Pump() {
  DteEvent ev;
  while (dce_.NextEvent(ev)) {
    switch (ev.kind) {
      case DteEvent::Kind::Data: service_.Input(ev.data); break;
      case DteEvent::Kind::Dtr: service_.Dtr(ev.on); break;
      case DteEvent::Kind::Rts: service_.Rts(ev.on); break;
      case DteEvent::Kind::Break: service_.Break(); break;
      case DteEvent::Kind::Line: {
        char buf[48];
        std::snprintf(buf, sizeof buf, "line %u %d-%c-%d", ev.line.baud, ev.line.dataBits, ev.line.parity,
                      ev.line.stopBits);
        service_.Note(buf);
        break;
      }
      case DteEvent::Kind::Closed: service_.Note("port closed"); break;
    }
  }
  // Polled even without an event: timers come due by the clock alone.
  service_.Poll();
}

void DceService::Send(const std::string& bytes) { dce_.Write(bytes); }

void DceService::SetCarrier(bool up) { dce_.SetCarrier(up); }

}  // namespace kv::hostsim
