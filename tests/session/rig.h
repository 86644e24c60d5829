#pragma once
// The session test rig: a SessionWindow wired to the test clock, an
// in-process serial line whose far end the test plays, a key script and an
// error-procedure recorder. A watchdog on the clock turns a wait that never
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
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/comms/dce_end.h"
#include "platform/dos/clock.h"
#include "session/session_window.h"

namespace kv::test {

// Thrown by the watchdog clock. Nothing in the program catches it, so it
// ends the test body wherever the wait was.
struct WatchdogExpired : std::runtime_error {
  using std::runtime_error::runtime_error;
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

// Keys that become ready at given moments of test time.
class KeyScript {
 public:
  void Add(int64_t atMs, uint16_t key) { keys_.emplace_back(atMs, key); }
  // The key test: true when a key is due; otherwise the clock idles.
  bool Ready();
  uint16_t Take();
  size_t Left() const { return keys_.size(); }

 private:
  std::deque<std::pair<int64_t, uint16_t>> keys_;
};

// The command of a key in a packed key table (count, key bytes, command;
// a zero count ends it); an ordinary character key gives 1, others 0.
uint16_t CommandInPackedTable(const std::vector<uint8_t>& table, uint16_t key);

class SessionRig {
 public:
  // Test time starts at 5 March 1993, 07:04:09.
  static int64_t Start();

  explicit SessionRig(SessionFlags initialFlags = 2, PortOptions options = {});
  ~SessionRig();

  WatchdogClock& clock() { return clock_; }
  SessionWindow& window() { return *window_; }
  ComPort& port() { return *line_.dte; }
  DceEnd& host() { return *line_.dce; }
  KeyScript& keys() { return keys_; }

  // Milliseconds of test time since the rig started.
  int64_t Now() { return clock_.NowMs() - Start(); }

  // Keys, at a moment of test time (ms since the start) or at once.
  void KeyAt(int64_t atMs, uint16_t key) { keys_.Add(atMs, key); }
  void Key(uint16_t key) { keys_.Add(0, key); }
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
  int Armed(const std::function<void()>& body);
  // Runs body without arming; false (and a test failure) on a watchdog expiry.
  bool Guarded(const std::function<void()>& body);

  // What reached the window's error procedure.
  std::vector<std::pair<uint16_t, std::string>> errors;

 private:
  void Service();

  WatchdogClock clock_{Start()};
  InProcessLine line_;
  KeyScript keys_;
  std::vector<std::pair<int64_t, std::function<void()>>> actions_;
  std::function<void(const std::string&)> responder_;
  std::string hostIn_;
  std::unique_ptr<SessionWindow> window_;
};

}  // namespace kv::test
