#include "session/online_ui.h"

#include <memory>

#include "platform/comms/event_timer.h"
#include "platform/dos/clock.h"
#include "platform/kit/window.h"
#include "platform/screen/headless.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "session/activity_log.h"
#include "session/seam.h"
#include "shared/config/colour_sets.h"
#include "shared/config/config.h"

namespace kv {

namespace {

constexpr uint8_t kErrorAttr = 0x4F;
constexpr uint8_t kErrorAttrMono = 0x70;

ColourPairs PairsOf(int set) {
  return ColourPairs::FromBytes(LiveColourSet(set).Data());
}

// The online run's screen, drawn with the window kit. The message box, the
// error line, the input line, the clock and the sounds stand here in a
// plain form until the screen services take them over.
class ScreenOnlineUi : public OnlineUi {
 public:
  int ScreenCols() override { return TheScreen().Cols(); }
  int ScreenRows() override { return TheScreen().Rows(); }

  void ShowMessage(std::string_view text) override {
    if (box_) return;
    OpenBox(text, true);
    WaitAnyKey();
    CloseMessageBox();
  }
  void OpenMessageBox(std::string_view text) override {
    if (!box_) OpenBox(text, false);
  }
  void CloseMessageBox() override { box_.reset(); }
  bool MessageBoxOpen() override { return box_ != nullptr; }

  void ErrorLine(uint16_t code, std::string_view text) override {
    Screen& s = TheScreen();
    std::string line = text.empty() ? "Error " + std::to_string(code % 10000) : std::string(text);
    ScreenLog(line);
    line += ". Press any key:";
    if (static_cast<int>(line.size()) < s.Cols() - 8) line.resize(s.Cols() - 8, ' ');
    CellBlock saved = s.Save({1, 1, s.Cols(), 1});
    s.WriteText(1, 1, line, Config().MonoDisplay() ? kErrorAttrMono : kErrorAttr);
    WaitAnyKey();
    s.Restore(saved);
  }

  bool InputLine(std::string_view prompt, size_t maxLength, bool masked, std::string& text) override {
    Screen& s = TheScreen();
    std::string p = std::string(prompt) + " ";
    int w = s.Cols();
    int f = static_cast<int>(maxLength);
    if (static_cast<int>(p.size()) + f > w - 8) f = w - 8 - static_cast<int>(p.size());
    int half = (f + static_cast<int>(p.size())) / 2 + 1;
    if (half % 2 == 0) ++half;
    Window win({w / 2 - half, 12, w / 2 + half, 12}, PairsOf(2), kWinFramed | kWinClear);
    win.SetFrame(kBlockFrame);
    if (win.Status() != 0 || !win.Draw()) return false;
    ScreenLog(prompt);
    std::string typed = text;
    for (;;) {
      std::string shown = masked ? std::string(typed.size(), '*') : typed;
      if (static_cast<int>(shown.size()) > f) shown = shown.substr(shown.size() - f);
      win.WriteText(1, 2, p + shown + std::string(f > static_cast<int>(shown.size()) ? f - shown.size() : 0, ' '));
      if (TheKeyboard().Exhausted()) return false;  // nobody will ever answer
      uint16_t key = TheKeyboard().ReadKey();
      if (key == kKeyEsc) return false;
      if (key == kKeyEnter) break;
      uint8_t ch = KeyChar(key);
      if (ch == 0x08) {
        if (!typed.empty()) typed.pop_back();
      } else if (ch >= 0x20 && typed.size() < maxLength) {
        typed += static_cast<char>(ch);
      }
    }
    text = typed;
    return true;
  }

  bool KeyPressed() override {
    RefreshClock();
    if (TheKeyboard().KeyPressed()) return true;
    TheClock().Idle();
    return false;
  }
  uint16_t ReadKey() override { return TheKeyboard().ReadKey(); }

  void WriteRow(int row, int col, std::string_view text) override {
    TheScreen().WriteSwitching(row, col, text, BannerAttrs());
  }

  void ShowStatus(SessionWindow&, std::string_view text) override {
    Screen& s = TheScreen();
    std::string line = " " + std::string(text);
    line.resize(s.Cols() - 9, ' ');
    ScreenLog(text);
    s.WriteSwitching(s.Rows(), 1, line, BannerAttrs());
  }

  bool OpenDialer() override {
    int top = TheScreen().Rows() / 2 - 4;
    dialer_ = std::make_unique<Window>(Rect{15, top, 65, top + 7}, PairsOf(2), kDefaultWindowOptions | kWinShadow |
                                                                                     kWinFramed);
    if (dialer_->Status() != 0 || !dialer_->Draw()) {
      dialer_.reset();
      return false;
    }
    return true;
  }
  void ClearDialer() override {
    if (dialer_) dialer_->Clear();
  }
  void DialerRow(int row, std::string_view text, bool emphasis) override {
    if (!dialer_) return;
    const ColourSet& set = LiveColourSet(2);
    bool mono = Config().MonoDisplay();
    uint8_t attr = set.Attribute(emphasis ? 3 : 0, mono);
    std::string line(text);
    line.resize(dialer_->Width(), ' ');
    dialer_->WriteText(row, 1, line, attr);
  }
  void CloseDialer() override { dialer_.reset(); }

  void RefreshClock() override {
    Screen& s = TheScreen();
    for (int n = 1; n <= 3; ++n) {
      Timer& t = timers_[n - 1];
      if (!t.running) continue;
      int64_t secs = t.timer.ElapsedMs() / 1000;
      if (secs != t.shown) {
        t.shown = secs;
        s.WriteChars(t.row, t.col, ElapsedText(secs));
      }
    }
  }
  void StartTimer(int n, int row, int col) override {
    if (n < 1 || n > 3) return;
    Timer& t = timers_[n - 1];
    t.running = true;
    t.row = row;
    t.col = col;
    t.shown = -1;
    t.timer.StartSeconds(86400);
  }
  void StopTimer(int n) override {
    if (n >= 1 && n <= 3) timers_[n - 1].running = false;
  }
  bool TimerRunning(int n) override { return n >= 1 && n <= 3 && timers_[n - 1].running; }
  int64_t TimerSeconds(int n) override {
    if (!TimerRunning(n)) return 0;
    return timers_[n - 1].timer.ElapsedMs() / 1000;
  }

  // The cues become tones with the screen services.
  void RisingSound() override { Cue("the rising sound cue"); }
  void SuccessSound() override { Cue("the success sound cue"); }
  void FailureSound() override { Cue("the failure sound cue"); }

 private:
  struct Timer {
    EventTimer timer;
    bool running = false;
    int row = 1, col = 1;
    int64_t shown = -1;
  };

  static SwitchAttrs BannerAttrs() {
    const ColourSet& set = LiveColourSet(2);
    bool mono = Config().MonoDisplay();
    return {set.Attribute(0, mono), set.Attribute(1, mono), set.Attribute(3, mono), set.Attribute(5, mono)};
  }

  static void Cue(std::string_view what) {
    if (Config().SoundOn()) NoteSeam(what);
  }

  static void WaitAnyKey() {
    if (TheKeyboard().Exhausted()) return;
    TheKeyboard().ReadKey();
  }

  void OpenBox(std::string_view text, bool footer) {
    int w = TheScreen().Cols();
    int c = (static_cast<int>(text.size()) + 1) / 2;
    box_ = std::make_unique<Window>(Rect{w / 2 - 1 - c, 10, w / 2 + c, 10}, PairsOf(3), kWinFramed | kWinClear);
    box_->SetFrame(kBlockFrame);
    if (footer) box_->SetFooter(" Press a key ");
    if (box_->Status() != 0 || !box_->Draw()) {
      box_.reset();
      return;
    }
    box_->WriteText(1, 2, text);
    ScreenLog(text);
  }

  std::unique_ptr<Window> box_;
  std::unique_ptr<Window> dialer_;
  Timer timers_[3];
};

OnlineUi* gUi = nullptr;

}  // namespace

OnlineUi& TheOnlineUi() {
  if (gUi) return *gUi;
  static ScreenOnlineUi screenUi;
  return screenUi;
}

void SetOnlineUi(OnlineUi* ui) { gUi = ui; }

}  // namespace kv
