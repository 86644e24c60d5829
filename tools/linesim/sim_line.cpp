/*
 * Passes events and bytes between a near DceEnd and the far end that uses this object as its own.
 * Pump does the moving: it drains near_ into toFar_, turns what has arrived into farEvents_ for
 * NextEvent, writes arrived bytes back to near_, and then runs the far end's service. Calls from
 * the far end only queue into toNear_ until a Pump finds them due.
 */
#include "tools/linesim/sim_line.h"

#include "platform/dos/clock.h"

namespace kv::linesim {

// Equal seeds would draw the same fault sequence both ways. The unsigned arithmetic wraps; seed 1
// gives 2654448106.
Duplex Both(const LaneSettings& s) {
  Duplex both{s, s};
  both.toNear.seed = s.seed * 2654435761u + 12345u;
  return both;
}

// The line state starts as a copy of near's, because later changes reach these members only as
// events that have crossed the lane.
SimulatedLine::SimulatedLine(DceEnd& near, const Duplex& settings)
    : near_(near),
      toFar_(settings.toFar),
      toNear_(settings.toNear),
      dtr_(near.Dtr()),
      rts_(near.Rts()),
      open_(near.DteOpen()),
      line_(near.Line()),
      carrier_(near.Carrier()) {
  near_.SetService([this] { Pump(); });
}

SimulatedLine::~SimulatedLine() { near_.SetService(nullptr); }

int64_t SimulatedLine::NowUs() { return TheClock().NowMs() * 1000; }

void SimulatedLine::Pump() {
  const int64_t now = NowUs();
  DteEvent ev;
  while (near_.NextEvent(ev)) {
    if (ev.kind == DteEvent::Kind::Data) {
      toFar_.Push(ev.data, now);
      continue;
    }
    toFar_.PushAction(
        [this, ev] {
          switch (ev.kind) {
            case DteEvent::Kind::Dtr: dtr_ = ev.on; break;
            case DteEvent::Kind::Rts: rts_ = ev.on; break;
            case DteEvent::Kind::Line: line_ = ev.line; break;
            case DteEvent::Kind::Closed: open_ = false; break;
            default: break;
          }
          // The captured event is const inside the lambda, so a copy is stamped with the arrival
          // time.
          DteEvent copy = ev;
          copy.atMs = TheClock().NowMs();
          farEvents_.push_back(std::move(copy));
        },
        now);
  }
  auto toNear = [this](const std::string& bytes) { near_.Write(bytes); };
  toFar_.Deliver(now, [this](const std::string& bytes) {
    DteEvent data;
    data.kind = DteEvent::Kind::Data;
    data.data = bytes;
    data.atMs = TheClock().NowMs();
    farEvents_.push_back(std::move(data));
  });
  toNear_.Deliver(now, toNear);
  // inFar_ keeps the service from being entered again if it leads back into Pump.
  if (farService_ && !inFar_) {
    inFar_ = true;
    farService_();
    inFar_ = false;
    // What the far end just sent may be due at once (a line without speed).
    toNear_.Deliver(now, toNear);
  }
}

bool SimulatedLine::NextEvent(DteEvent& event) {
  if (farEvents_.empty()) return false;
  event = std::move(farEvents_.front());
  farEvents_.pop_front();
  return true;
}

void SimulatedLine::Write(std::string_view bytes) { toNear_.Push(bytes, NowUs()); }

// The far end sees its own change at once, while the near end gets it after the bytes sent before
// it.
void SimulatedLine::SetCarrier(bool on) {
  carrier_ = on;
  ToNear([this, on] { near_.SetCarrier(on); });
}

void SimulatedLine::SetCarrierSignal(bool present) {
  ToNear([this, present] { near_.SetCarrierSignal(present); });
}

void SimulatedLine::SetCts(bool on) {
  ToNear([this, on] { near_.SetCts(on); });
}

void SimulatedLine::SetDsr(bool on) {
  ToNear([this, on] { near_.SetDsr(on); });
}

}  // namespace kv::linesim
