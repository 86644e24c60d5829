/*
 * Writes text to the window's teletype character by character, turning BEL into the error beep.
 * ScreenLine and ScreenAlert go through ScreenText, so a window without a teletype silently shows
 * nothing.
 */
#include "passes/screen_text.h"

#include "platform/screen/attributes.h"
#include "session/session_window.h"

namespace kv {

namespace {

constexpr uint8_t kAlertColour = 0x4F;  // white on red
constexpr uint8_t kAlertMono = 0x70;    // reverse video

}  // namespace

void ScreenText(SessionWindow& w, std::string_view text) {
  TeletypeScreen* screen = w.Teletype();
  if (!screen) return;
  for (char c : text) {
    if (c == '\a') screen->ErrorBeep();
    else screen->Put(c);
  }
}

void ScreenLine(SessionWindow& w, std::string_view text) {
  ScreenText(w, text);
  ScreenText(w, "\r\n");
}

void ScreenAlert(SessionWindow& w, std::string_view text) {
  // The full colour set is saved, though only the text pair changes.
  const ColourPairs before = w.Colours();
  ColourPairs alert = before;
  alert.Set(kTextPair, kAlertColour, kAlertMono);
  w.SetColours(alert);
  ScreenText(w, text);
  w.SetColours(before);
}

}  // namespace kv
