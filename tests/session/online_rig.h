#pragma once
// The online rig: the session window of a run on one end of an in-process
// serial line and the simulated service (modem, networks, service) on the
// other, all on the watchdog test clock, with a host record in a scratch
// folder that is the current directory, a recording user interface and
// keys at chosen moments of test time.
//
//   OnlineRig rig;                       // network A, account 70000,100
//   rig.fixture().modem.anyNumber = {...};
//   rig.Start();
//   bool ok = rig.Armed([&] { ConnectHost(rig.window()); });
//   EXPECT_THAT(rig.Transcript(), HasSubstr("OFF"));

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/host_record.h"
#include "platform/comms/dce_end.h"
#include "platform/screen/screen.h"
#include "session/online_ui.h"
#include "session/rig.h"
#include "session/scratch_dir.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "tools/hostsim/fixture.h"
#include "tools/hostsim/service.h"
#include "tools/hostsim/transcript.h"

namespace kv::test {

// Records what the run shows and asks; keys come from the keyboard.
class RecordingUi : public OnlineUi {
 public:
  int ScreenCols() override { return 80; }
  int ScreenRows() override { return 25; }
  void ShowMessage(std::string_view text) override;
  void OpenMessageBox(std::string_view text) override;
  void CloseMessageBox() override { boxOpen = false; }
  bool MessageBoxOpen() override { return boxOpen; }
  void ErrorLine(uint16_t code, std::string_view text) override;
  bool InputLine(std::string_view prompt, size_t maxLength, bool masked, std::string& text) override;
  bool KeyPressed() override;
  uint16_t ReadKey() override;
  void WriteRow(int row, int col, std::string_view text) override;
  void ShowStatus(SessionWindow& window, std::string_view text) override;
  bool OpenDialer() override { return dialerOk; }
  void ClearDialer() override {}
  void DialerRow(int row, std::string_view text, bool emphasis) override;
  void CloseDialer() override {}
  void RefreshClock() override {}
  void StartTimer(int n, int row, int col) override;
  void StopTimer(int n) override { timers.erase(n); }
  bool TimerRunning(int n) override { return timers.count(n) != 0; }
  int64_t TimerSeconds(int n) override;
  void RisingSound() override { sounds.push_back("rising"); }
  void SuccessSound() override { sounds.push_back("success"); }
  void FailureSound() override { sounds.push_back("failure"); }

  // Everything shown, in order: "message: ...", "box: ...", "error 2923:
  // ...", "status: ...", "dialer 4: ...", "input: Password: (masked)".
  std::vector<std::string> shown;
  std::vector<std::string> sounds;
  std::map<int, std::string> rows;  // the last text written on a row
  bool boxOpen = false;
  bool dialerOk = true;
  // What the password question is answered with; none: Esc.
  std::optional<std::string> inputAnswer;
  std::map<int, int64_t> timers;  // started at (clock ms)
  // Lines containing a text.
  bool Shown(std::string_view text) const;
};

class OnlineRig {
 public:
  // A host on network A dialling 5551234 at 2400 bit/s with the tests'
  // account (testutil/hostsim_world.h), in the tests' world, where the
  // modem connects any number to network A.
  OnlineRig();
  ~OnlineRig();

  hostsim::Fixture& fixture() { return fixture_; }
  HostRecord& host() { return host_; }
  // Writes the host list, loads it, starts the simulated service and builds
  // the session window. Change the fixture and the host before.
  void Start();
  // The same with a far end the test plays instead of the simulated
  // service: the responder sees each line the program sends (without its
  // CR) and may answer through far().
  void StartRaw(std::function<void(const std::string& line)> responder);

  WatchdogClock& clock() { return clock_; }
  // The rig's own session state, fresh for each rig.
  SessionContext& session() { return session_.context(); }
  SessionWindow& window() { return *window_; }
  ComPort& port() { return *line_.dte; }
  DceEnd& far() { return *line_.dce; }
  RecordingUi& ui() { return ui_; }
  const std::string& dir() const { return scratch_.Path(); }
  hostsim::Service& service() { return *service_; }

  // Keys at a moment of test time (ms since the rig started).
  void KeyAt(int64_t atMs, uint16_t key) { keys_->Add(atMs, key); }
  int64_t Now() { return clock_.NowMs() - SessionRig::Start(); }
  // Something the test does to the far end at a moment of test time.
  void At(int64_t atMs, std::function<void()> action) { actions_.Add(atMs, std::move(action)); }

  // Runs body with the abort point armed: 0 returned, 1 left through the
  // abort point, -1 the watchdog expired (a test failure).
  int Armed(const std::function<void()>& body) { return RunArmedWatched(*window_, body); }
  bool Guarded(const std::function<void()>& body) { return RunWatched(body); }

  // The simulated line's record without times, and its error records.
  std::string Transcript();
  std::vector<std::string> TranscriptErrors();
  // The bytes the program sent, joined (the password as the simulated
  // service records it: stars).
  std::string Sent();
  // DTR changes the far end saw, "down" and "up" in order.
  std::vector<std::string> dtrChanges;
  // The activity log of the month, "" when there is none.
  std::string ActivityLog();

 private:
  class FarLine;
  void Service();

  ScopedSession session_;
  WatchdogClock clock_{SessionRig::Start()};
  ScratchDir scratch_;
  Screen screen_{25, 80};
  RecordingUi ui_;
  TimedKeys* keys_ = nullptr;
  hostsim::Fixture fixture_;
  HostRecord host_;
  InProcessLine line_;
  std::unique_ptr<FarLine> farLine_;
  std::unique_ptr<hostsim::Transcript> transcript_;
  std::unique_ptr<hostsim::Service> service_;
  std::unique_ptr<SessionWindow> window_;
  TimedActions actions_;
  bool servicing_ = false;
  std::function<void(const std::string&)> responder_;
  std::string rawIn_;
  std::string rawLine_;
};

}  // namespace kv::test
