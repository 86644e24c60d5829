/*
 * Runs the program's session window against a far end inside the test process. What the window
 * sends passes through an in-process line to Service, which feeds it to the simulated service or,
 * after StartRaw, cuts it into lines for the test's responder; the simulated service answers
 * through FarLine over the same line. Start or StartRaw has to come before any use of the window,
 * the line or the transcript. The recording user interface keeps shown texts as prefixed strings
 * and works on the global keyboard and clock, which the rig sets up when built and takes down when
 * destroyed.
 */
#include "session/online_rig.h"

#include <gtest/gtest.h>

#include "datafiles/data_files.h"
#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "platform/screen/keyboard.h"
#include "session/activity_log.h"
#include "session/capture.h"
#include "session/connection.h"
#include "session/window_talk.h"
#include "shared/config/config.h"
#include "testutil/hostsim_world.h"

namespace kv::test {

// ---- recording user interface

void RecordingUi::ShowMessage(std::string_view text) {
  shown.push_back("message: " + std::string(text));
  // A message waits for a key; a key that is there is taken.
  if (TheKeyboard().KeyPressed()) TheKeyboard().ReadKey();
}

void RecordingUi::OpenMessageBox(std::string_view text) {
  shown.push_back("box: " + std::string(text));
  boxOpen = true;
}

void RecordingUi::ErrorLine(uint16_t code, std::string_view text) {
  shown.push_back("error " + std::to_string(code) + ": " + std::string(text));
  if (TheKeyboard().KeyPressed()) TheKeyboard().ReadKey();
}

// Without an inputAnswer this acts as Esc: false, with text left as it was. The length limit is
// not applied, so a long answer comes back whole.
bool RecordingUi::InputLine(std::string_view prompt, size_t, bool masked, std::string& text) {
  shown.push_back("input: " + std::string(prompt) + (masked ? " (masked)" : ""));
  if (!inputAnswer) return false;
  text = *inputAnswer;
  return true;
}

bool RecordingUi::KeyPressed() {
  if (TheKeyboard().KeyPressed()) return true;
  // A poll that finds no key gives the clock its idle turn, so a loop that polls here does not
  // shut the clock out.
  TheClock().Idle();
  return false;
}

uint16_t RecordingUi::ReadKey() { return TheKeyboard().ReadKey(); }

void RecordingUi::WriteRow(int row, int, std::string_view text) { rows[row] = std::string(text); }

void RecordingUi::ShowStatus(SessionWindow&, std::string_view text) {
  shown.push_back("status: " + std::string(text));
}

void RecordingUi::DialerRow(int row, std::string_view text, bool) {
  if (!text.empty()) shown.push_back("dialer " + std::to_string(row) + ": " + std::string(text));
}

void RecordingUi::StartTimer(int n, int, int) { timers[n] = TheClock().NowMs(); }

// Whole seconds, the rest cut off: 1999 ms gives 1. A timer that is not running gives 0, the same
// as one just started.
int64_t RecordingUi::TimerSeconds(int n) {
  auto it = timers.find(n);
  return it == timers.end() ? 0 : (TheClock().NowMs() - it->second) / 1000;
}

bool RecordingUi::Shown(std::string_view text) const {
  for (const std::string& s : shown)
    if (s.find(text) != std::string::npos) return true;
  return false;
}

// ---- the far end

class OnlineRig::FarLine : public hostsim::Line {
 public:
  explicit FarLine(DceEnd& dce) : dce_(dce) {}
  void Send(const std::string& bytes) override { dce_.Write(bytes); }
  void SetCarrier(bool up) override { dce_.SetCarrier(up); }

 private:
  DceEnd& dce_;
};

OnlineRig::OnlineRig() {
  SetClock(&clock_);
  SetScreen(&screen_);
  keys_ = InstallTimedKeys();
  session_->ui = &ui_;
  SetDataDirectory(scratch_.Path());
  Config() = DefaultConfigRecord(scratch_.Path());

  host_.SetIsDefault(true);
  host_.SetNetworkKind(kNetworkService);
  host_.SetComPort(1);
  host_.SetLineSpeed(2400);
  host_.SetHostName("Sim");
  host_.SetPhoneNumber("5551234");
  host_.SetUserId(testutil::kWorldUserId);
  host_.SetPassword(testutil::kWorldPassword);
  host_.SetToneDial(true);
  host_.SetDialWait(45);
  host_.SetHostDir(scratch_.Path());

  // The tests' world, where any number answers after 2 s.
  fixture_ = testutil::HostsimWorld();
  fixture_.modem.dials.clear();
  fixture_.modem.anyNumber = {hostsim::DialOutcome{2000, "CONNECT 2400", hostsim::NetworkKind::A}};
}

OnlineRig::~OnlineRig() {
  window_.reset();
  // The service sends through farLine_, which refers to the line's far end, so it has to go before
  // that end does.
  service_.reset();
  line_.dce.reset();
  line_.dte.reset();
  HostList().clear();
  SetCurrentHost(nullptr);
  ClearForumNodes();
  TheKeyboard().SetSource(nullptr);
  TheKeyboard().Reset();
  SetScreen(nullptr);
  SetClock(nullptr);
}

void OnlineRig::StartRaw(std::function<void(const std::string& line)> responder) {
  // Start looks at the responder to decide whether to build the simulated service, so it must be
  // set first.
  responder_ = std::move(responder);
  Start();
}

void OnlineRig::Start() {
  HostList().clear();
  HostList().push_back(host_);
  // The record goes through the file and back, so the session works on what was loaded; a change
  // to host() after this does not reach it.
  ASSERT_TRUE(SaveHosts());
  ASSERT_TRUE(LoadHosts());
  ASSERT_NE(CurrentHost(), nullptr);

  line_ = MakeInProcessLine(0);
  farLine_ = std::make_unique<FarLine>(*line_.dce);
  transcript_ = std::make_unique<hostsim::Transcript>();
  if (!responder_) {
    service_ = std::make_unique<hostsim::Service>(fixture_, *farLine_, *transcript_);
    service_->Start();
  }
  // Set before the window is built, so that whatever the window does to the line while starting
  // already finds a far end listening.
  line_.dce->SetService([this] { Service(); });

  int status = 0;
  window_ = talk::MakeSessionWindow(*line_.dte, status);
  ASSERT_NE(window_, nullptr) << "kit status " << status;
}

void OnlineRig::Service() {
  // A responder or timed action that calls Sent() comes back in here. The inner call returns at
  // once, and the outer loop goes on until no event is left.
  if (servicing_) return;
  servicing_ = true;
  actions_.RunDue(Now());
  DteEvent ev;
  while (line_.dce->NextEvent(ev)) {
    if (ev.kind == DteEvent::Kind::Dtr) dtrChanges.push_back(ev.on ? "up" : "down");
    if (!service_) {
      if (ev.kind != DteEvent::Kind::Data) continue;
      rawIn_ += ev.data;
      // A line may arrive in pieces: "AT" and then "Z\r" make one call with "ATZ". Only CR ends a
      // line; an LF would stay at the head of the next one.
      for (char c : ev.data) {
        if (c != '\r') {
          rawLine_ += c;
          continue;
        }
        std::string line = std::move(rawLine_);
        rawLine_.clear();
        responder_(line);
      }
      continue;
    }
    switch (ev.kind) {
      case DteEvent::Kind::Data: service_->Input(ev.data); break;
      case DteEvent::Kind::Dtr: service_->Dtr(ev.on); break;
      case DteEvent::Kind::Rts: service_->Rts(ev.on); break;
      case DteEvent::Kind::Break: service_->Break(); break;
      default: break;
    }
  }
  if (service_) service_->Poll();
  servicing_ = false;
}

std::string OnlineRig::Transcript() {
  transcript_->Flush();
  return transcript_->Text(false);
}

std::vector<std::string> OnlineRig::TranscriptErrors() { return transcript_->ErrorTexts(); }

std::string OnlineRig::Sent() {
  // Takes in what still lies in the line first. A raw far end then returns all bytes, CRs
  // included; otherwise the '<' records, the program's side, are joined.
  Service();
  if (!service_) return rawIn_;
  transcript_->Flush();
  std::string out;
  for (const auto& r : transcript_->Records())
    if (r.kind == '<') out += r.text;
  return out;
}

std::string OnlineRig::ActivityLog() { return ReadFile(ActivityLogName()); }

}  // namespace kv::test
