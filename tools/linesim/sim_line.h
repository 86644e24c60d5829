#pragma once
// The simulated line inside one process: it sits on the far side of the
// comms layer's in-process pair and is itself a DceEnd, so whatever far end
// talks to a DceEnd (the simulated service, the B+ host) talks through it.
// Bytes cross it at the line's speed with its faults; DTR, RTS, break and
// carrier changes follow the bytes in order. It runs inside the terminal
// port's polls, on TheClock().
//
//   auto line = MakeInProcessLine();
//   linesim::SimulatedLine sim(*line.dce, linesim::Both(settings));
//   hostsim::BpDce host(sim, job, transcript);   // the far end sees `sim`

#include <deque>
#include <functional>

#include "platform/comms/dce_end.h"
#include "tools/linesim/lane.h"

namespace kv::linesim {

struct Duplex {
  LaneSettings toFar;   // what the terminal sends
  LaneSettings toNear;  // what the far end sends
};

// The same speed, faults and delay both ways, with a different seed each way.
Duplex Both(const LaneSettings& s);

class SimulatedLine : public DceEnd {
 public:
  SimulatedLine(DceEnd& near, const Duplex& settings);
  ~SimulatedLine() override;
  SimulatedLine(const SimulatedLine&) = delete;
  SimulatedLine& operator=(const SimulatedLine&) = delete;

  // Moves what is due both ways and runs the far end's service.
  void Pump();

  bool NextEvent(DteEvent& event) override;
  void Write(std::string_view bytes) override;
  size_t Unread() const override { return toNear_.BytesInFlight() + near_.Unread(); }
  bool Dtr() const override { return dtr_; }
  bool Rts() const override { return rts_; }
  bool DteOpen() const override { return open_; }
  kv::LineSettings Line() const override { return line_; }
  void SetCarrier(bool on) override;
  void SetCarrierSignal(bool present) override;
  void SetCts(bool on) override;
  void SetDsr(bool on) override;
  bool Carrier() const override { return carrier_; }
  void SetService(std::function<void()> service) override { farService_ = std::move(service); }

  const Lane& toFar() const { return toFar_; }
  const Lane& toNear() const { return toNear_; }

 private:
  static int64_t NowUs();
  void ToNear(std::function<void()> action) { toNear_.PushAction(std::move(action), NowUs()); }

  DceEnd& near_;
  Lane toFar_;
  Lane toNear_;
  std::deque<DteEvent> farEvents_;
  std::function<void()> farService_;
  bool inFar_ = false;
  bool dtr_, rts_, open_;
  kv::LineSettings line_;
  bool carrier_ = false;
};

}  // namespace kv::linesim
