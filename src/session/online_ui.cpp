/*
 * Connects the online run's interface to the real screen, keyboard, clock and message services.
 * Most calls pass straight on to a free function or service; the dialler's window is the one piece
 * of state kept in the class, and its row and clear calls do nothing while it is absent.
 * TheOnlineUi chooses the object to use: the one installed in the session context, otherwise a
 * single screen-backed one.
 */
#include "session/online_ui.h"

#include <memory>

#include "platform/dos/clock.h"
#include "platform/kit/window.h"
#include "platform/screen/attributes.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "session/session_context.h"
#include "session/terminal_level.h"
#include "shared/config/colour_sets.h"
#include "shared/ui/frames.h"
#include "shared/ui/furniture.h"
#include "shared/ui/messages.h"
#include "shared/ui/questions.h"
#include "shared/ui/sound.h"
#include "shared/ui/statusclock.h"

namespace kv {

namespace {

// The online run's screen: the screen services, the window kit and the
// session window's status line.
class ScreenOnlineUi : public OnlineUi {
 public:
  int ScreenCols() override { return TheScreen().Cols(); }
  int ScreenRows() override { return TheScreen().Rows(); }

  // The kv:: prefix is needed here and in the similar forwards below: without it the name would
  // find the member itself, not the free function.
  void ShowMessage(std::string_view text) override { kv::ShowMessage(text); }
  void OpenMessageBox(std::string_view text) override { kv::OpenMessageBox(text, false); }
  void CloseMessageBox() override { kv::CloseMessageBox(); }
  bool MessageBoxOpen() override { return kv::MessageBoxOpen(); }
  void ErrorLine(uint16_t code, std::string_view text) override { kv::ErrorLine(code, text); }

  // Exhausted keys give the same false as Esc, and text stays as it was.
  bool InputLine(std::string_view prompt, size_t maxLength, bool masked, std::string& text) override {
    // Nobody will ever answer once the keys have run out.
    if (TheKeyboard().Exhausted()) return false;
    // The length has to fit a byte: 80 passes unchanged, 256 would arrive as 0.
    return kv::InputLine(prompt, false, true, static_cast<uint8_t>(maxLength), text, masked);
  }

  // The idle routine's key test; the clock idles between tests.
  bool KeyPressed() override {
    // One test and at most one idle per call, so waiting for a key is the caller's loop.
    if (KeyWaitIdle()) return true;
    TheClock().Idle();
    return false;
  }
  uint16_t ReadKey() override { return TheKeyboard().ReadKey(); }

  void WriteRow(int row, int col, std::string_view text) override {
    TheScreen().WriteSwitching(row, col, text, BannerAttributes());
  }
  void ShowStatus(SessionWindow& window, std::string_view text) override { kv::ShowStatus(text, window); }

  bool OpenDialer() override {
    // Centred by height only: 25 rows give 12 - 4 = 8, so the window spans rows 8 to 15; 50 rows
    // give 21 to 28. The columns are fixed.
    int top = TheScreen().Rows() / 2 - 4;
    dialer_ = std::make_unique<Window>(Rect{15, top, 65, top + 7}, ColourPairs::FromBytes(LiveColourSet(2).Span()),
                                       kDefaultWindowOptions | kWinShadow | kWinFramed);
    UseDialogFrame(*dialer_);
    // Status is tested first, so a window that failed to construct is never drawn. Dropping it
    // leaves dialer_ empty, which the other dialler methods take as no window.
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
    // Attribute A is pair 0 of the live set 2, attribute B its pair 3.
    const ColourSet& set = LiveColourSet(2);
    int pair = emphasis ? 3 : 0;
    // One blank column inside the frame, as the message boxes have.
    std::string line = " " + std::string(text);
    // Padding to the full width wipes what a longer earlier text left on the row, and also cuts an
    // overlong one: at width 40, the blank and the first 39 characters remain.
    line.resize(static_cast<size_t>(dialer_->Width()), ' ');
    dialer_->WriteText(row, 1, line, ColorMono(set.Colour(pair), set.Mono(pair)));
  }
  void CloseDialer() override { dialer_.reset(); }

  void RefreshClock() override { kv::RefreshClock(); }
  void StartTimer(int n, int row, int col) override { kv::StartTimer(n, row, col); }
  void StopTimer(int n) override { kv::StopTimer(n); }
  bool TimerRunning(int n) override { return kv::TimerRunning(n); }
  int64_t TimerSeconds(int n) override { return kv::TimerSeconds(n); }

  void RisingSound() override { kv::RisingSound(); }
  void SuccessSound() override { kv::SuccessSound(); }
  void FailureSound() override { kv::FailureSound(); }

 private:
  std::unique_ptr<Window> dialer_;
};

}  // namespace

OnlineUi& TheOnlineUi() {
  // Looked up on every call, so a newly installed object takes effect at the next call, while a
  // reference fetched earlier still points to the old one.
  if (OnlineUi* ui = TheSession().ui) return *ui;
  static ScreenOnlineUi screenUi;
  return screenUi;
}

// Only the pointer is stored, so the object must stay alive until another call replaces it.
void SetOnlineUi(OnlineUi* ui) { TheSession().ui = ui; }

}  // namespace kv
