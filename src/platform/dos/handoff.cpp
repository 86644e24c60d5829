#include "platform/dos/handoff.h"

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
