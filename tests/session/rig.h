#pragma once
// The session test rig: a SessionWindow wired to the test clock, a headless
// 80x25 screen, an in-process serial line whose far end the test plays, keys
// at chosen moments (or a key script) and an error-procedure recorder. A watchdog on the clock turns a wait that never
// ends into a test failure instead of a hang.
//
//   SessionRig rig;
//   rig.HostSendsAt(2000, "Host Name: ");   // far end, at 2 s of test time
//   rig.KeyAt(5000, kKeyEsc);              // a key, at 5 s
//   int r = rig.Armed([&] { ...; rig.window().PauseTicks(18); ... });
//   EXPECT_EQ(rig.HostReceived(), "...");

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/comms/dce_end.h"
#include "platform/dos/clock.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "session/session_context.h"
#include "session/session_window.h"

namespace kv::test {

// Thrown by the watchdog clock. Like the abort point's exception it is no
// std::exception, so no handler in the program takes it: it ends the test
// body wherever the wait was.
struct WatchdogExpired {
  std::string what;
};

// A test clock that gives up when test time runs past its limit or the
// test has idled for too long in real time.
class WatchdogClock : public TestClock {
 public:
  explicit WatchdogClock(int64_t startMs) : TestClock(startMs), startMs_(startMs) {}
  void Idle() override;
  void Delay(uint32_t ms) override;
  // Test time the test may use, from the start (default: two days).
  void SetLimitMs(int64_t ms) { limitMs_ = ms; }
  int64_t ElapsedMs() { return NowMs() - startMs_; }

 private:
  void Check();
  int64_t startMs_;
  int64_t limitMs_ = 2 * 86400 * 1000LL;
  uint64_t idles_ = 0;
  int64_t firstWallMs_ = 0;
};

// The keyboard's source in the rig: keys that become ready at given moments
// of test time (ms since the rig started), in the order given.
class TimedKeys : public KeySource {
 public:
  void Add(int64_t atMs, uint16_t key) { keys_.emplace_back(atMs, key); }
  bool Poll(KeyEvent& key) override;
  bool Ended() const override { return keys_.empty(); }
  size_t Left() const { return keys_.size(); }

 private:
  std::deque<std::pair<int64_t, uint16_t>> keys_;
};

// Gives the keyboard a fresh TimedKeys source, which the keyboard owns.
TimedKeys* InstallTimedKeys();

// What the far end does at moments of test time (ms since the rig started),
// run in the order given while the program polls the line.
class TimedActions {
 public:
  void Add(int64_t atMs, std::function<void()> action) { actions_.emplace_back(atMs, std::move(action)); }
  // Runs the actions due at nowMs. An action may add actions: the due ones
  // are taken out first, then run.
  void RunDue(int64_t nowMs);

 private:
  std::vector<std::pair<int64_t, std::function<void()>>> actions_;
};

// Runs body with the window's abort point armed: 0 when it returned, 1 when
// it was left through the abort point; a watchdog expiry fails the test and
// gives -1.
int RunArmedWatched(SessionWindow& window, const std::function<void()>& body);
// Runs body without arming; false (and a test failure) on a watchdog expiry.
bool RunWatched(const std::function<void()>& body);

class SessionRig {
 public:
  // Test time starts at 5 March 1993, 07:04:09.
  static int64_t Start();

  explicit SessionRig(SessionFlags initialFlags = 2, PortOptions options = {});
  ~SessionRig();

  WatchdogClock& clock() { return clock_; }
  // The rig's own session state, fresh for each rig.
  SessionContext& session() { return session_.context(); }
  SessionWindow& window() { return *window_; }
  ComPort& port() { return *line_.dte; }
  DceEnd& host() { return *line_.dce; }
  Screen& screen() { return screen_; }
  // Keys not yet read by the program (the keyboard's queue and the timed keys).
  size_t KeysLeft() const;

  // Milliseconds of test time since the rig started.
  int64_t Now() { return clock_.NowMs() - Start(); }

  // Keys, at a moment of test time (ms since the start) or at once.
  void KeyAt(int64_t atMs, uint16_t key) { keys_->Add(atMs, key); }
  void Key(uint16_t key) { keys_->Add(0, key); }
  // Replaces the timed keys by a key script in the KV_KEYS syntax
  // ("abc<Enter><Wait 5><Esc>"); false (and a test failure) when it does
  // not parse.
  bool UseKeyScript(const std::string& text);
  // Bytes the far end sends at a moment of test time or at once.
  void HostSendsAt(int64_t atMs, std::string bytes);
  void HostSends(std::string bytes) { HostSendsAt(0, std::move(bytes)); }
  // Anything the far end does at a moment of test time (carrier, CTS...).
  // Actions run while the program polls the line, in the order given.
  void At(int64_t atMs, std::function<void()> action);
  // Called with the data of each send the far end sees, as it arrives; for
  // an echoing or answering host.
  void OnHostReceive(std::function<void(const std::string& data)> responder) { responder_ = std::move(responder); }
  // The far end echoes everything it receives.
  void EchoHost();
  // Everything the program sent so far (data only).
  std::string HostReceived();

  // Runs body with the window's abort point armed, as the dispatcher does:
  // 0 when it returned, 1 when it was left through the abort point. A
  // watchdog expiry fails the test and gives -1.
  int Armed(const std::function<void()>& body) { return RunArmedWatched(*window_, body); }
  // Runs body without arming; false (and a test failure) on a watchdog expiry.
  bool Guarded(const std::function<void()>& body) { return RunWatched(body); }

  // What reached the window's error procedure.
  std::vector<std::pair<uint16_t, std::string>> errors;

 private:
  void Service();

  ScopedSession session_;
  WatchdogClock clock_{Start()};
  Screen screen_{25, 80};
  InProcessLine line_;
  TimedKeys* keys_ = nullptr;  // owned by the keyboard
  TimedActions actions_;
  std::function<void(const std::string&)> responder_;
  std::string hostIn_;
  std::unique_ptr<SessionWindow> window_;
};

}  // namespace kv::test
