#include "session/rig.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kv::test {

namespace {

int64_t WallMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---- watchdog clock

void WatchdogClock::Check() {
  if (NowMs() - startMs_ > limitMs_)
    throw WatchdogExpired("watchdog: the test ran past " + std::to_string(limitMs_ / 1000) + " s of test time");
  // A loop that idles without moving the clock far would also never end.
  if ((++idles_ & 0xFFFF) == 0) {
    if (firstWallMs_ == 0) firstWallMs_ = WallMs();
    if (WallMs() - firstWallMs_ > 30000) throw WatchdogExpired("watchdog: 30 s of real time spent idling");
  }
}

void WatchdogClock::Idle() {
  TestClock::Idle();
  Check();
}

void WatchdogClock::Delay(uint32_t ms) {
  TestClock::Delay(ms);
  Check();
}

// ---- keys

bool KeyScript::Ready() {
  if (!keys_.empty() && TheClock().NowMs() - SessionRig::Start() >= keys_.front().first) return true;
  TheClock().Idle();
  return !keys_.empty() && TheClock().NowMs() - SessionRig::Start() >= keys_.front().first;
}

uint16_t KeyScript::Take() {
  if (keys_.empty()) return 0;
  uint16_t k = keys_.front().second;
  keys_.pop_front();
  return k;
}

uint16_t CommandInPackedTable(const std::vector<uint8_t>& table, uint16_t key) {
  uint8_t ch = static_cast<uint8_t>(key & 0xFF), scan = static_cast<uint8_t>(key >> 8);
  size_t i = 0;
  while (i < table.size() && table[i] != 0) {
    size_t n = table[i];
    if (i + n + 1 >= table.size()) break;
    bool match = n == 1 ? (ch != 0 && table[i + 1] == ch) : (n == 2 && ch == 0 && table[i + 2] == scan);
    if (match) return table[i + n + 1];
    i += n + 2;
  }
  return ch != 0 ? 1 : 0;
}

// ---- rig

int64_t SessionRig::Start() {
  static const int64_t start = CivilToMs(1993, 3, 5, 7, 4, 9);
  return start;
}

SessionRig::SessionRig(SessionFlags initialFlags, PortOptions options) {
  SetClock(&clock_);
  line_ = MakeInProcessLine(0, options);
  line_.dce->SetService([this] { Service(); });
  SessionWindow::KeyInput keys;
  keys.keyReady = [this] { return keys_.Ready(); };
  keys.readCommand = [this](uint16_t& key) {
    key = keys_.Take();
    return CommandInPackedTable(KeyTableA(), key);
  };
  window_ = std::make_unique<SessionWindow>(
      initialFlags, *line_.dte, std::move(keys),
      [this](uint16_t code, std::string_view text) { errors.emplace_back(code, std::string(text)); });
}

SessionRig::~SessionRig() {
  window_.reset();
  line_.dte.reset();
  line_.dce.reset();
  SetClock(nullptr);
}

void SessionRig::HostSendsAt(int64_t atMs, std::string bytes) {
  At(atMs, [this, bytes = std::move(bytes)] { line_.dce->Write(bytes); });
}

void SessionRig::At(int64_t atMs, std::function<void()> action) {
  actions_.emplace_back(atMs, std::move(action));
  Service();
}

void SessionRig::EchoHost() {
  OnHostReceive([this](const std::string& data) { line_.dce->Write(data); });
}

void SessionRig::Service() {
  int64_t now = Now();
  // An action may add actions: take the due ones first, then run them.
  std::vector<std::function<void()>> due;
  for (auto it = actions_.begin(); it != actions_.end();) {
    if (it->first <= now) {
      due.push_back(std::move(it->second));
      it = actions_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& action : due) action();
  DteEvent ev;
  while (line_.dce->NextEvent(ev)) {
    if (ev.kind != DteEvent::Kind::Data) continue;
    hostIn_ += ev.data;
    if (responder_) responder_(ev.data);
  }
}

std::string SessionRig::HostReceived() {
  Service();
  return hostIn_;
}

int SessionRig::Armed(const std::function<void()>& body) {
  try {
    return window_->RunArmed(body);
  } catch (const WatchdogExpired& e) {
    ADD_FAILURE() << e.what();
    return -1;
  }
}

bool SessionRig::Guarded(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const WatchdogExpired& e) {
    ADD_FAILURE() << e.what();
    return false;
  }
}

}  // namespace kv::test
