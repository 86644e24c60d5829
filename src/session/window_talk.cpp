/*
 * Gives the connection code its small operations on a session window. Raw reads take characters
 * from the port without passing them to the window: ReadPortRaw repeats ReadPortChar until no
 * character is had, and each one is logged on the way.
 */
#include "session/window_talk.h"

#include <cctype>

#include "platform/screen/screen.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "session/terminal_level.h"
#include "shared/config/colour_sets.h"

namespace kv {
namespace talk {

namespace {

constexpr SessionFlags kInitialFlags = 2;
constexpr int kLiveColourSet = 1;

}  // namespace

bool WaitBufferHas(SessionWindow& w, std::string_view text) {
  return w.WaitBuffer().find(text) != std::string::npos;
}

void StartStepTimer(SessionWindow& w) { w.StepTimer().StartSeconds(86400); }
// Whole seconds, rounded down: 1999 ms gives 1.
int64_t StepTimerSeconds(SessionWindow& w) { return w.StepTimer().ElapsedMs() / 1000; }

size_t ReadPortRaw(SessionWindow& w, std::string* into, bool upperCase) {
  size_t n = 0;
  char c = 0;
  while (ReadPortChar(w, c)) {
    ++n;
    // The text stops growing at 255 characters, but reading, logging and counting go on, so the
    // count can exceed the text's length. Upper-casing affects only this text, not the log.
    if (into && into->size() < 255)
      *into += upperCase ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
  }
  return n;
}

bool ReadPortChar(SessionWindow& w, char& c) {
  uint8_t b = 0;
  if (!w.Port().CharReady() || !w.Port().GetChar(b)) return false;
  // Drops the top bit, so C1h becomes 41h, "A". On a false return c is left unchanged.
  c = static_cast<char>(b & 0x7F);
  LogSessionChar(c, w.ErrorReporter());
  return true;
}

std::unique_ptr<SessionWindow> MakeSessionWindow(ComPort& port, int& status) {
  Screen& s = TheScreen();
  // Its error procedure, the error line, comes with the window itself.
  return InitSessionWindow(1, 2, s.Cols(), s.Rows() - 1, kLiveColourSet, kDefaultWindowOptions, kInitialFlags, port,
                           status);
}

void DrawSessionWindow(SessionWindow& w) {
  if (Menu* bar = w.MenuBar()) bar->Draw();
  w.Draw();
}

void EraseSessionWindow(SessionWindow& w) {
  if (Menu* bar = w.MenuBar()) bar->Erase();
  w.Erase();
}

void LeaveConference(SessionWindow& w) { TheSession().parts.leaveConference(w); }

}  // namespace talk
}  // namespace kv
