#pragma once
// What must let go of the terminal while a child program runs: the screen
// back end registers here; the program runner calls Release before the child
// starts and Retake after it ends.

#include <termios.h>

#include <functional>
#include <string_view>

namespace kv {

struct TerminalHandoff {
  std::function<void()> release;  // suspend the screen, unhook the keys
  std::function<void()> retake;   // resume and redraw
};

void SetTerminalHandoff(TerminalHandoff handoff);
void ReleaseTerminal();
void RetakeTerminal();

}  // namespace kv

namespace kv {

// Lends the terminal out for a key wait after a child program, so what the
// program wrote stays in sight: the screen is released, the prompt written to
// the terminal and the keys read without line editing, echo or signals until
// the object ends, when the terminal is taken back. Only a terminal that the
// screen really handed over (raw before, line mode after) is lent; otherwise
// (headless runs, tests) only release and retake happen.
class LentTerminal {
 public:
  explicit LentTerminal(std::string_view prompt);
  ~LentTerminal();
  LentTerminal(const LentTerminal&) = delete;
  LentTerminal& operator=(const LentTerminal&) = delete;
  bool Lent() const { return lent_; }

 private:
  termios lineMode_{};
  bool lent_ = false;
};

}  // namespace kv
