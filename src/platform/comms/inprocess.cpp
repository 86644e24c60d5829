/*
 * Joins a buffered port to its far end through one shared state block, with no device between
 * them. What the port sends, and its line changes, become a queue of timestamped events; bytes for
 * the port go through a plain byte queue. Both ends hold the block by shared pointer, so it
 * outlives whichever goes first. The port's poll runs the far end's service callback before it
 * reads, so a reply written there arrives in the same poll.
 */
#include <algorithm>
#include <deque>

#include "platform/comms/buffered_port.h"
#include "platform/comms/dce_end.h"
#include "platform/dos/clock.h"

namespace kv {

namespace {

struct Shared {
  std::deque<uint8_t> toDte;
  std::deque<DteEvent> toDce;
  bool dtr = true;
  bool rts = true;
  bool dcd = false;
  bool carrierSignal = true;
  bool cts = true;
  bool dsr = true;
  bool dteOpen = true;
  LineSettings line;
  std::function<void()> service;
  bool inService = false;

  // The time is stamped here, so an event carries the moment it was queued, not when the far end
  // takes it.
  void Push(DteEvent event) {
    event.atMs = TheClock().NowMs();
    toDce.push_back(std::move(event));
  }
};

class InProcessDriver : public LineDriver {
 public:
  explicit InProcessDriver(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
  // The order matters: the far end sees DTR and RTS fall before Closed. The flags change at once,
  // so DteOpen() can be false while earlier events still wait.
  ~InProcessDriver() override {
    if (s_->dtr) SetDtr(false);
    if (s_->rts) SetRts(false);
    s_->dteOpen = false;
    DteEvent ev;
    ev.kind = DteEvent::Kind::Closed;
    s_->Push(ev);
  }

  long Read(uint8_t* buf, size_t n) override {
    auto& q = s_->toDte;
    size_t got = std::min(n, q.size());
    std::copy_n(q.begin(), got, buf);
    q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(got));
    return static_cast<long>(got);
  }

  long Write(const uint8_t* buf, size_t n) override {
    auto& q = s_->toDce;
    // Joins adjacent writes: "AT" then "OK" gives one event "ATOK" with the first write's time.
    // Any other event between them starts a new one, which keeps data in order with line changes.
    if (q.empty() || q.back().kind != DteEvent::Kind::Data) {
      DteEvent ev;
      ev.kind = DteEvent::Kind::Data;
      s_->Push(ev);
    }
    q.back().data.append(reinterpret_cast<const char*>(buf), n);
    return static_cast<long>(n);
  }

  bool SetLine(const LineSettings& line) override {
    s_->line = line;
    DteEvent ev;
    ev.kind = DteEvent::Kind::Line;
    ev.line = line;
    s_->Push(ev);
    return true;
  }

  void SetDtr(bool on) override { Level(s_->dtr, on, DteEvent::Kind::Dtr); }
  void SetRts(bool on) override { Level(s_->rts, on, DteEvent::Kind::Rts); }
  // Without a carrier signal the line reads as up, as a pty does.
  bool Carrier() override { return s_->carrierSignal ? s_->dcd : true; }
  bool CarrierSignal() override { return s_->carrierSignal; }
  bool Cts() override { return s_->cts; }
  bool Dsr() override { return s_->dsr; }

  void Break(uint32_t ms) override {
    DteEvent ev;
    ev.kind = DteEvent::Kind::Break;
    ev.ms = ms;
    s_->Push(ev);
    // The event is queued before the delay, so its time is the start of the break.
    TheClock().Delay(ms);
  }

  // False leaves flow control to the port, so the far end sees its RTS changes or XON/XOFF bytes.
  bool SetFlow(FlowControl) override { return false; }
  void FlushIn() override { s_->toDte.clear(); }

  void Service() override {
    // The flag stops a callback that polls the port from entering itself again.
    if (!s_->service || s_->inService) return;
    s_->inService = true;
    s_->service();
    s_->inService = false;
  }

 private:
  void Level(bool& level, bool on, DteEvent::Kind kind) {
    if (level == on) return;
    level = on;
    DteEvent ev;
    ev.kind = kind;
    ev.on = on;
    s_->Push(ev);
  }

  std::shared_ptr<Shared> s_;
};

class InProcessDce : public DceEnd {
 public:
  explicit InProcessDce(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
  // Drops the callback so that a port still in use cannot call into a far end that is gone.
  ~InProcessDce() override { s_->service = nullptr; }

  bool NextEvent(DteEvent& event) override {
    if (s_->toDce.empty()) return false;
    event = std::move(s_->toDce.front());
    s_->toDce.pop_front();
    return true;
  }
  void Write(std::string_view bytes) override { s_->toDte.insert(s_->toDte.end(), bytes.begin(), bytes.end()); }
  size_t Unread() const override { return s_->toDte.size(); }
  bool Dtr() const override { return s_->dtr; }
  bool Rts() const override { return s_->rts; }
  bool DteOpen() const override { return s_->dteOpen; }
  LineSettings Line() const override { return s_->line; }
  void SetCarrier(bool on) override { s_->dcd = on; }
  void SetCarrierSignal(bool present) override { s_->carrierSignal = present; }
  void SetCts(bool on) override { s_->cts = on; }
  void SetDsr(bool on) override { s_->dsr = on; }
  bool Carrier() const override { return s_->dcd; }
  void SetService(std::function<void()> service) override { s_->service = std::move(service); }

 private:
  std::shared_ptr<Shared> s_;
};

}  // namespace

InProcessLine MakeInProcessLine(int portNumber, const PortOptions& options) {
  auto shared = std::make_shared<Shared>();
  // Set directly, so the opening settings show in Line() without a Line event.
  shared->line = options.line;
  InProcessLine line;
  line.dte = std::make_unique<BufferedPort>(portNumber, options, std::make_unique<InProcessDriver>(shared));
  line.dce = std::make_unique<InProcessDce>(shared);
  return line;
}

}  // namespace kv
