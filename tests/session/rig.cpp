/*
 * Puts a session window into a simulated surrounding and lets a test play the far end of its line.
 * The constructor installs the rig's clock, screen and keyboard source for the program, and the
 * destructor takes them out again. While the program polls the line, Service() runs the timed
 * actions that are due, collects what was sent and hands it to the responder. Idling or delaying
 * on the clock passes the watchdog, whose exception RunWatched() or RunArmedWatched() turns into a
 * test failure.
 */
#include "session/rig.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/screen/key_script.h"
#include "shared/ui/furniture.h"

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
    throw WatchdogExpired{"watchdog: the test ran past " + std::to_string(limitMs_ / 1000) + " s of test time"};
  // A loop that idles without moving the clock far would also never end.
  if ((++idles_ & 0xFFFF) == 0) {
    // Real time is read once in 65,536 checks. Zero means no mark yet, so the 30 s count from the
    // first such reading, not from the rig's start.
    if (firstWallMs_ == 0) firstWallMs_ = WallMs();
    if (WallMs() - firstWallMs_ > 30000) throw WatchdogExpired{"watchdog: 30 s of real time spent idling"};
  }
}

void WatchdogClock::Idle() {
  // Time moves first, so the check sees the moment just reached.
  TestClock::Idle();
  Check();
}

void WatchdogClock::Delay(uint32_t ms) {
  TestClock::Delay(ms);
  Check();
}

// ---- keys

bool TimedKeys::Poll(KeyEvent& key) {
  // Only the front key is looked at: a key for 1000 added after one for 5000 waits until 5000.
  if (keys_.empty() || TheClock().NowMs() - SessionRig::Start() < keys_.front().first) return false;
  key = KeyEvent{keys_.front().second, 0, 0};
  keys_.pop_front();
  return true;
}

TimedKeys* InstallTimedKeys() {
  auto keys = std::make_unique<TimedKeys>();
  // Taken before the move, and valid for as long as the keyboard keeps this source.
  TimedKeys* installed = keys.get();
  TheKeyboard().Reset();
  TheKeyboard().SetSource(std::move(keys));
  return installed;
}

// ---- the far end's timed actions and the watched runs

void TimedActions::RunDue(int64_t nowMs) {
  std::vector<std::function<void()>> due;
  for (auto it = actions_.begin(); it != actions_.end();) {
    if (it->first <= nowMs) {
      due.push_back(std::move(it->second));
      it = actions_.erase(it);
    } else {
      ++it;
    }
  }
  // An action may call At(), which leads back into this method through Service(). The due ones are
  // already out of actions_, so none runs twice.
  for (auto& action : due) action();
}

int RunArmedWatched(SessionWindow& window, const std::function<void()>& body) {
  try {
    return window.RunArmed(body);
  } catch (const WatchdogExpired& e) {
    ADD_FAILURE() << e.what;
    return -1;
  }
}

bool RunWatched(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const WatchdogExpired& e) {
    ADD_FAILURE() << e.what;
    return false;
  }
}

// ---- rig

int64_t SessionRig::Start() {
  static const int64_t start = CivilToMs(1993, 3, 5, 7, 4, 9);
  return start;
}

SessionRig::SessionRig(SessionFlags initialFlags, PortOptions options) {
  SetClock(&clock_);
  SetScreen(&screen_);
  keys_ = InstallTimedKeys();
  SetBannerColours();
  InitAutoModeProcessor();
  line_ = MakeInProcessLine(0, options);
  line_.dce->SetService([this] { Service(); });
  // The online window's place: below the status line, above the bottom row.
  window_ = std::make_unique<SessionWindow>(Rect{1, 2, 80, 24}, ColourPairs(), kDefaultWindowOptions,
                                            initialFlags, *line_.dte);
  window_->SetErrorProc([this](uint16_t code, const std::string& text) { errors.emplace_back(code, text); });
}

SessionRig::~SessionRig() {
  // The window uses the port, so it goes first. Screen and clock are unhooked below before the
  // members behind them are destroyed.
  window_.reset();
  line_.dte.reset();
  line_.dce.reset();
  TheKeyboard().SetSource(nullptr);
  TheKeyboard().Reset();
  SetScreen(nullptr);
  SetClock(nullptr);
}

size_t SessionRig::KeysLeft() const {
  size_t timed = keys_ ? keys_->Left() : 0;
  return TheKeyboard().Queued() + timed;
}

bool SessionRig::UseKeyScript(const std::string& text) {
  kv::KeyScript script = ParseKeyScript(text);
  EXPECT_EQ(script.error, "") << text;
  // The keyboard owns the TimedKeys and gives it up for the script, so the pointer is cleared.
  // KeyAt() and Key() need it and are not for use after this.
  keys_ = nullptr;
  TheKeyboard().SetSource(std::make_unique<ScriptKeySource>(std::move(script.steps)));
  return script.error.empty();
}

void SessionRig::HostSendsAt(int64_t atMs, std::string bytes) {
  At(atMs, [this, bytes = std::move(bytes)] { line_.dce->Write(bytes); });
}

void SessionRig::At(int64_t atMs, std::function<void()> action) {
  actions_.Add(atMs, std::move(action));
  // An action already due runs before At() returns; HostSends(), with its time 0, relies on this.
  Service();
}

void SessionRig::EchoHost() {
  OnHostReceive([this](const std::string& data) { line_.dce->Write(data); });
}

void SessionRig::Service() {
  actions_.RunDue(Now());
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

}  // namespace kv::test
