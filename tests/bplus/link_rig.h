#pragma once
// A B+ link on the test clock against a far end that the test scripts: the
// bytes the host "sends" are queued on the line, everything the link sends
// is collected, and a responder may answer as the link polls. Keys come from
// a queue; every status change is recorded.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bplus/link.h"
#include "platform/comms/dce_end.h"
#include "platform/dos/clock.h"
#include "tools/hostsim/bplus_frame.h"

namespace kv::bplus::test {

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

inline std::string Ack(int n) { return Bytes({kDle, '0' + n}); }
inline const std::string kNakByte = Bytes({kNak});
inline const std::string kEnqByte = Bytes({kEnq});

// A host packet on the wire, framed by the simulated host's own code.
inline std::string HostPacket(int seq, const std::string& body, bool crc = false, bool spoil = false) {
  hostsim::bp::Framer f;
  f.check = crc ? hostsim::bp::CheckMode::Crc : hostsim::bp::CheckMode::Sum;
  return f.Frame(static_cast<char>('0' + seq), body, spoil);
}

struct LinkRig {
  TestClock clock{1000000};
  InProcessLine line;
  std::deque<uint16_t> keys;
  std::vector<int> statuses;  // the port's last status at each status call
  std::string sent;           // what the link put on the line
  // Runs at every poll of the link's port, after `sent` took the new bytes.
  std::function<void(LinkRig&, const std::string& fresh)> responder;
  LinkHooks hooks;  // the rig's keys and status record, for a link made later
  std::unique_ptr<BPlusLink> link;

  explicit LinkRig(uint32_t baud = 2400) {
    SetClock(&clock);
    PortOptions options;
    options.line.baud = baud;
    line = MakeInProcessLine(0, options);
    line.dce->SetService([this] { Pump(); });
    hooks.keyPressed = [this] { return !keys.empty(); };
    hooks.readKey = [this] {
      uint16_t k = keys.front();
      keys.pop_front();
      return k;
    };
    hooks.status = [this](bool, bool) { statuses.push_back(line.dte->LastStatus()); };
    link = std::make_unique<BPlusLink>(*line.dte, hooks);
  }
  ~LinkRig() {
    link.reset();
    line.dce->SetService(nullptr);
    SetClock(nullptr);
  }

  void Host(const std::string& bytes) { line.dce->Write(bytes); }
  void Pump() {
    DteEvent ev;
    std::string fresh;
    while (line.dce->NextEvent(ev))
      if (ev.kind == DteEvent::Kind::Data) fresh += ev.data;
    sent += fresh;
    if (responder) responder(*this, fresh);
  }
  std::string TakeSent() {
    Pump();
    std::string s = sent;
    sent.clear();
    return s;
  }
  bool Saw(int status) const {
    for (int s : statuses)
      if (s == status) return true;
    return false;
  }
  double Seconds() { return static_cast<double>(clock.NowMs() - 1000000) / 1000.0; }

  // Takes the host's '+' packet #1 with these parameter bytes, as a B+
  // session opens; our answer is not sent.
  void Negotiate(const std::string& params) {
    Host(HostPacket(1, "+" + params));
    if (link->ReceivePacket(false, false)) link->NegotiateParams(false);
    TakeSent();
    statuses.clear();
  }
};

// A far end that acknowledges every good packet the link sends, as a host
// does; `skip` packets are let pass unanswered first.
struct AckEveryPacket {
  bool crc = false;
  int skip = 0;
  hostsim::bp::Scanner scan;
  std::vector<std::string> bodies;  // every good packet seen
  void operator()(LinkRig& r, const std::string& fresh) {
    scan.SetCheck(crc ? hostsim::bp::CheckMode::Crc : hostsim::bp::CheckMode::Sum);
    hostsim::bp::Token t;
    for (char ch : fresh) {
      if (!scan.Feed(static_cast<uint8_t>(ch), t) || t.kind != hostsim::bp::Token::Kind::Packet || !t.checkOk)
        continue;
      bodies.push_back(t.body);
      if (skip > 0) {
        --skip;
        continue;
      }
      r.Host(Bytes({kDle, t.seqChar}));
    }
  }
};

// The host's parameter bytes: window, block units, check method, quote set.
inline std::string HostParams(int window, int units, int crc, int length = 17) {
  std::string p = Bytes({window, 2, units, crc, 0, 0, 0x14, 0x00, 0xD4, 0, 0, 0, 0, 0, 1, 0, 1});
  return p.substr(0, static_cast<size_t>(length));
}

}  // namespace kv::bplus::test
