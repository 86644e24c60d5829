/*
 * Ties one line together: bytes and signals enter through Service, pass to a front (a modem or the
 * direct wire defined here) and on to the remote end, whose text is queued in the output. Nothing
 * runs by itself; Poll() runs due timers and pumps due output. Bytes, DTR changes and breaks poll
 * first, so that what was due earlier happens before them, and poll again afterwards.
 */
#include "tools/hostsim/service.h"

#include <algorithm>
#include <climits>

#include "tools/hostsim/modem.h"
#include "tools/hostsim/network.h"

namespace kv::hostsim {

namespace {

// A terminal wired straight to the service: the carrier is always there, DTR
// dropped ends the session, and raising it again brings a fresh one.
class DirectLine : public Front, private Call {
 public:
  DirectLine(World& world, Line& line, RemoteFactory factory)
      : world_(world), line_(line), factory_(std::move(factory)), timers_(world.scheduler) {}

  void Start() override {
    line_.SetCarrier(true);
    world_.transcript.LineState("DCD up");
    // Set before Connect(), so the service's first text already goes out at this rate. A negative
    // pace falls back to 960.
    world_.output.SetRate(world_.fixture.paceCps < 0 ? 960 : world_.fixture.paceCps);
    Connect();
  }
  void Input(uint8_t byte) override {
    // Bytes that arrive during a stall are dropped, not kept for later.
    if (remote_ && !world_.faults.Stalled(Layer::Remote)) remote_->Input(byte);
  }
  void Dtr(bool up) override {
    if (!up && remote_) {
      End("DTR dropped: session ended");
    } else if (up && !remote_) {
      Connect();
    }
  }
  void Break() override {
    if (remote_) remote_->Break();
  }
  bool SecretInput() const override { return remote_ && remote_->SecretInput(); }
  bool CarrierUp() const override { return true; }

 private:
  void Connect() {
    ++session_;
    remote_ = factory_(NetworkKind::Direct, *this);
    remote_->Start();
  }
  void End(const std::string& why) {
    remote_.reset();
    // An XOFF left over from the old session would otherwise hold back the text of the next one.
    world_.output.SetHold(Output::kXoffHold, false);
    size_t dropped = world_.output.DropRemote();
    ++session_;
    world_.transcript.Event(why + (dropped ? " (" + std::to_string(dropped) + " bytes unsent)" : ""));
  }
  void Say(const std::string& text, int64_t delayMs, bool endOfAnswer, int tag) override {
    if (!remote_ || world_.faults.Stalled(Layer::Remote)) return;
    world_.output.Queue(Source::Remote, text, NowMs() + delayMs, endOfAnswer, tag);
  }
  size_t Unsay(int tag) override { return world_.output.DropTag(tag); }
  // The wire stays; the service just starts over.
  void HangUp(const std::string& why) override {
    // Remembered now and compared once the output has drained. If session 1 ends through DTR
    // meanwhile, End() makes the number 2 and a new Connect() makes it 3, so this late hang-up
    // leaves the new session alone.
    uint64_t s = session_;
    world_.output.WhenDrained([this, s, why] {
      if (s != session_) return;
      End(why);
      Connect();
    });
  }
  void Drop(const std::string& why, int64_t afterMs) override {
    uint64_t s = session_;
    // Unlike HangUp(), this does not wait for the output to drain, so End() discards and counts
    // what is still queued.
    timers_.After(afterMs, [this, s, why] {
      if (s != session_) return;
      End(why);
      Connect();
    });
  }

  World& world_;
  Line& line_;
  RemoteFactory factory_;
  TimerSet timers_;
  std::unique_ptr<Remote> remote_;
  uint64_t session_ = 0;
};

}  // namespace

Service::Service(const Fixture& fixture, Line& line, Transcript& transcript, CommandRegistry commands)
    : fixture_(fixture),
      transcript_(transcript),
      commands_(std::move(commands)),
      output_(line, transcript, fixture),
      faults_(fixture, transcript),
      world_{fixture, transcript, scheduler_, output_, faults_, state_} {
  RemoteFactory factory = [this](NetworkKind kind, Call& call) -> std::unique_ptr<Remote> {
    return std::make_unique<NetworkFront>(world_, call, commands_, kind);
  };
  if (fixture.directLine) front_ = std::make_unique<DirectLine>(world_, line, factory);
  else front_ = std::make_unique<Modem>(world_, line, factory);
}

Service::~Service() {
  // The front goes before the flush, so that anything its teardown records is still written out.
  front_.reset();
  transcript_.Flush();
}

void Service::Start() {
  front_->Start();
  Poll();
}

void Service::Input(const std::string& bytes) {
  Input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void Service::Input(const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Let whatever came due before this byte happen first.
    Poll();
    // The front is asked before it gets the byte, because the byte itself may change the answer,
    // as the CR that ends a password can.
    transcript_.In(data[i], front_->SecretInput());
    front_->Input(data[i]);
  }
  Poll();
}

void Service::Dtr(bool up) {
  // Only a change counts; both signals start as up, so a first Dtr(true) is neither recorded nor
  // passed on.
  if (up == dtr_) return;
  Poll();
  dtr_ = up;
  transcript_.LineState(up ? "DTR up" : "DTR down");
  front_->Dtr(up);
  Poll();
}

void Service::Rts(bool up) {
  if (up == rts_) return;
  rts_ = up;
  transcript_.LineState(up ? "RTS up" : "RTS down");
  // The modem keeps its data back while the terminal's RTS says stop.
  output_.SetHold(Output::kRtsHold, !up);
  Poll();
}

void Service::Break() {
  Poll();
  transcript_.LineState("break");
  front_->Break();
  Poll();
}

void Service::Note(const std::string& what) { transcript_.LineState(what); }

void Service::Poll() {
  // Timers may queue output and drained output may start timers: go round
  // until nothing more is due now (bounded, in case of a zero-delay loop).
  for (int round = 0; round < 1000; ++round) {
    const int64_t now = NowMs();
    scheduler_.RunDue();
    output_.Pump();
    // Work due exactly at now sends the loop round again; only when both next times lie later does
    // it stop.
    if (scheduler_.NextDue() > now && output_.NextDue() > now) break;
  }
}

int64_t Service::NextDueMs() const { return std::min(scheduler_.NextDue(), output_.NextDue()); }

bool Service::CarrierUp() const { return front_->CarrierUp(); }

}  // namespace kv::hostsim
