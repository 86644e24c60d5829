/*
 * Keeps one process-wide pair of screen callbacks and, through LentTerminal, holds the terminal in
 * a raw key mode between release and retake, restoring line mode first if it had changed it.
 */
#include "platform/dos/handoff.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <utility>

namespace kv {

namespace {
TerminalHandoff& Current() {
  static TerminalHandoff handoff;
  return handoff;
}
}  // namespace

void SetTerminalHandoff(TerminalHandoff handoff) { Current() = std::move(handoff); }

void ReleaseTerminal() {
  if (Current().release) Current().release();
}

void RetakeTerminal() {
  if (Current().retake) Current().retake();
}

}  // namespace kv

namespace kv {

LentTerminal::LentTerminal(std::string_view prompt) {
  // Read before the release, because ICANON off here and on afterwards is the sign that the screen
  // really gave the terminal up.
  termios before{};
  const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &before) == 0;
  ReleaseTerminal();
  if (!tty || (before.c_lflag & ICANON) || tcgetattr(STDIN_FILENO, &lineMode_) != 0 ||
      !(lineMode_.c_lflag & ICANON))
    return;
  lent_ = true;
  std::string text = "\r\n" + std::string(prompt);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  termios keys = lineMode_;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  // A read waits for one byte, with no timeout.
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &keys);
}

LentTerminal::~LentTerminal() {
  if (lent_) tcsetattr(STDIN_FILENO, TCSANOW, &lineMode_);
  RetakeTerminal();
}

}  // namespace kv
