/*
 * Switches a key filter and the ownership of the terminal together, with gUnhooked as the one
 * record of their state. KeyboardHookInit hooks first and then chains the exit procedure, whose
 * unhooking does nothing when the flag is already set.
 */
#include "frontend/keyboard_hook.h"

#include "platform/dos/files.h"
#include "platform/dos/handoff.h"
#include "platform/screen/keyboard.h"

namespace kv {

namespace {
constexpr uint8_t kGreyKeyChar = 0xE0;
bool gUnhooked = true;
}  // namespace

uint16_t FrontEndKeyCode(uint16_t code) {
  if (KeyScan(code) != 0 && KeyChar(code) == kGreyKeyChar) return ScanKey(KeyScan(code));
  return code;
}

void KeyboardHookInit() {
  HookKeyboard();
  AddExitProc(KeyboardHookExit);
}

void KeyboardHookExit() { UnhookKeyboard(); }

void HookKeyboard() {
  gUnhooked = false;
  TheKeyboard().SetFilter(FrontEndKeyCode);
  RetakeTerminal();
}

void UnhookKeyboard() {
  if (gUnhooked) return;
  gUnhooked = true;
  TheKeyboard().SetFilter(nullptr);
  ReleaseTerminal();
}

bool KeyboardHooked() { return !gUnhooked; }

}  // namespace kv
