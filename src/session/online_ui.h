#pragma once
// What the online run shows and asks outside the session window itself: the
// message box and the error line, the password question, the dialler's
// window, the status and bottom rows, the status clock with its timers, the
// sound cues and the keyboard. The dispatcher and the connection reach the
// user only through this, so tests can put a recording double in its place.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class SessionWindow;

// The elapsed-time timer that counts the time online.
inline constexpr int kTimeOnlineTimer = 3;

class OnlineUi {
 public:
  virtual ~OnlineUi() = default;

  virtual int ScreenCols() = 0;
  virtual int ScreenRows() = 0;

  // The message box with " Press a key ": shows the text and waits for a key.
  virtual void ShowMessage(std::string_view text) = 0;
  // The message box without its footer, left open for a question.
  virtual void OpenMessageBox(std::string_view text) = 0;
  virtual void CloseMessageBox() = 0;
  virtual bool MessageBoxOpen() = 0;
  // The error line: the text with ". Press any key:", the error beep and a
  // wait for a key or mouse button.
  virtual void ErrorLine(uint16_t code, std::string_view text) = 0;
  // A one-line input; false when the user pressed Esc. A masked input shows
  // no character of what is typed.
  virtual bool InputLine(std::string_view prompt, size_t maxLength, bool masked, std::string& text) = 0;

  // The key test of the idle routine (it redraws the clock and the timers
  // while no key is waiting) and the read of the next key.
  virtual bool KeyPressed() = 0;
  virtual uint16_t ReadKey() = 0;

  // The switching write (01h-03h switch the banner attributes) on a screen
  // row, from a column.
  virtual void WriteRow(int row, int col, std::string_view text) = 0;
  // The status line of the session window on the bottom row.
  virtual void ShowStatus(SessionWindow& window, std::string_view text) = 0;

  // The dialler's window: rows 2 (host), 4 (progress) and 7 (keys). A row
  // is written in attribute B (emphasis) or A; false when it cannot be made.
  virtual bool OpenDialer() = 0;
  virtual void ClearDialer() = 0;
  virtual void DialerRow(int row, std::string_view text, bool emphasis) = 0;
  virtual void CloseDialer() = 0;

  // The status clock and the elapsed-time timers 1 to 3.
  virtual void RefreshClock() = 0;
  virtual void StartTimer(int n, int row, int col) = 0;
  virtual void StopTimer(int n) = 0;
  virtual bool TimerRunning(int n) = 0;
  virtual int64_t TimerSeconds(int n) = 0;

  virtual void RisingSound() = 0;
  virtual void SuccessSound() = 0;
  virtual void FailureSound() = 0;
};

// The session's user interface: the screen's, until another is installed
// (in the session context).
OnlineUi& TheOnlineUi();
// Installs one (not owned) in the session context; nullptr goes back to the
// screen's.
void SetOnlineUi(OnlineUi* ui);

}  // namespace kv
