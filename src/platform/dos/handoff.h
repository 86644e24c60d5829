#pragma once
// What must let go of the terminal while a child program runs: the screen
// back end registers here; the program runner calls Release before the child
// starts and Retake after it ends.

#include <functional>

namespace kv {

struct TerminalHandoff {
  std::function<void()> release;  // suspend the screen, unhook the keys
  std::function<void()> retake;   // resume and redraw
};

void SetTerminalHandoff(TerminalHandoff handoff);
void ReleaseTerminal();
void RetakeTerminal();

}  // namespace kv
