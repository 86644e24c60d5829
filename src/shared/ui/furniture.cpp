/*
 * Draws the fixed parts of the screen and keeps the state behind them: the banner text, its
 * attributes and the mail window live in function-local statics made on first use. The bottom line
 * treats the banner differently from other text. Showing the mail indicator does nothing until a
 * window has been made or registered. Once installed, KeyWaitIdle keeps the clock current while a
 * key is awaited.
 */
#include "shared/ui/furniture.h"

#include <memory>

#include "platform/kit/command_processor.h"
#include "platform/screen/keyboard.h"
#include "shared/text.h"
#include "shared/ui/freemem.h"
#include "shared/ui/statusclock.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

// The pattern byte stands right after its marker so that it can be found
// and changed in the program file.
const unsigned char kDesktopPatternData[] = {'B', 'G', 'C', 'H', 'A', 'R', 0xB0};

constexpr std::string_view kMailText = " Mail! ";

// Does not own the window: one registered from outside must outlive its use here or be replaced
// with nullptr.
Window*& MailWindow() {
  static Window* window = nullptr;
  return window;
}

std::unique_ptr<Window>& OwnedMailWindow() {
  // The window stack is made first so that it outlives the window, which
  // takes itself off it when the program ends with the indicator shown.
  static WindowStack& stack = TheWindowStack();
  static std::unique_ptr<Window> window;
  (void)stack;
  return window;
}

std::string& Banner() {
  static std::string banner = DefaultBannerText();
  return banner;
}

}  // namespace

SwitchAttrs& BannerAttributes() {
  static SwitchAttrs attrs{0x07, 0x0F, 0x8F, 0x70};
  return attrs;
}

void SetBannerColours() {
  SwitchAttrs& a = BannerAttributes();
  a[0] = PairAttr(2, 0);
  a[1] = PairAttr(2, 7);
  a[2] = static_cast<uint8_t>(PairAttr(2, 7) | kBlinkBit);
  a[3] = PairAttr(2, 30);
}

std::string DefaultBannerText() { return "\x01Kivra\x01  v1.0  Offline navigator for online services"; }
const std::string& BannerText() { return Banner(); }
void SetBannerText(std::string text) { Banner() = std::move(text); }

void DrawBottomLine(std::string_view text) {
  Screen& s = TheScreen();
  const int w = s.Cols(), h = s.Rows();
  // Compared by content, so a separate copy of the banner text takes this path too.
  if (text == BannerText()) {
    s.WriteText(h, 1, std::string(static_cast<size_t>(w), ' '), BannerAttributes()[0]);
    // Switch characters take no column. The default banner has 52 characters, 2 of them switches,
    // so on 80 columns it starts at 40 - 25 = 15.
    const int printed = static_cast<int>(text.size()) - AttributeSwitchCount(text);
    s.WriteSwitching(h, w / 2 - printed / 2, text, BannerAttributes());
    return;
  }
  std::string line(static_cast<size_t>(w), ' ');
  const int len = static_cast<int>(text.size());
  const int margin = len >= w ? 0 : (w - len) / 2;
  for (int i = 0; i < len && margin + i < w; ++i) line[static_cast<size_t>(margin + i)] = text[static_cast<size_t>(i)];
  s.WriteText(h, 1, line, PairAttr(2, 0));
}

std::string FreeMemoryText(int width) {
  uint64_t limit = 1;
  for (int i = 0; i < width; ++i) limit *= 10;
  uint64_t bytes = FreeMemoryBytes();
  // Keeps the digits within the width, or the padding length below would wrap around. For width 7
  // the limit is 10000000 and the largest figure 9999999.
  if (bytes >= limit) bytes = limit - 1;
  std::string digits = std::to_string(bytes);
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

void ShowFreeMemory() {
  Screen& s = TheScreen();
  // Nine characters from column W - 8 end exactly on the last column.
  s.WriteChars(s.Rows(), s.Cols() - 8, " " + FreeMemoryText(7) + " ");
}

uint8_t DesktopPattern() { return kDesktopPatternData[6]; }

void FillDesktop(bool fromRow3) {
  Screen& s = TheScreen();
  s.Fill({1, fromRow3 ? 3 : 2, s.Cols(), s.Rows() - 1}, DesktopPattern(), 0x70);
}

void ClearDesktop() {
  Screen& s = TheScreen();
  s.Fill({1, 3, s.Cols(), s.Rows() - 1}, ' ', PairAttr(1, 0));
}

Window* MakeMailIndicatorWindow() {
  Screen& s = TheScreen();
  const int w = s.Cols(), h = s.Rows();
  // On an 80 by 25 screen this is columns 71 to 77 of row 22, the seven that kMailText fills. A
  // window made earlier is destroyed by the assignment.
  OwnedMailWindow() = std::make_unique<Window>(Rect{w - 9, h - 3, w - 3, h - 3}, SetColours(3),
                                               kDefaultWindowOptions | 0x0001 | 0x0200);
  MailWindow() = OwnedMailWindow().get();
  return MailWindow();
}

void SetMailIndicatorWindow(Window* window) { MailWindow() = window; }
Window* MailIndicatorWindow() { return MailWindow(); }

void ShowMailIndicator() {
  Window* w = MailWindow();
  if (!w || w->IsShown()) return;
  if (!w->Draw()) return;
  w->WriteText(1, 1, kMailText);
}

void HideMailIndicator() {
  if (Window* w = MailWindow(); w && w->IsShown()) w->Erase();
}

bool KeyWaitIdle() {
  if (TheKeyboard().KeyPressed()) return true;
  RefreshClock();
  // Asked again because a key may have arrived during the refresh.
  return TheKeyboard().KeyPressed();
}

void InstallKeyWaitIdle() { SetDefaultKeyTest(KeyWaitIdle); }

}  // namespace kv
