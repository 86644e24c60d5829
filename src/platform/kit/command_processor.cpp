/*
 * Waits for a key and looks it up as a command, remembering both. GetCommand calls the key test
 * and idles the clock until a key is there, then reads it and has CommandFor translate it.
 */
#include "platform/kit/command_processor.h"

#include <utility>

#include "platform/dos/clock.h"
#include "platform/kit/commands.h"
#include "platform/screen/keyboard.h"

namespace kv {

namespace {
KeyTest& DefaultTest() {
  static KeyTest test;
  return test;
}
}  // namespace

void SetDefaultKeyTest(KeyTest test) { DefaultTest() = std::move(test); }

bool DefaultKeyTest() { return DefaultTest() ? DefaultTest()() : TheKeyboard().KeyPressed(); }

CommandProcessor::CommandProcessor(KeyTable table) : table_(std::move(table)) {}

KeyTable CommandProcessor::SetTable(KeyTable table) { return std::exchange(table_, std::move(table)); }

// A lookup below zero means unbound, and only then is the next table asked. An 'a' bound in
// neither gives kCmdChar.
uint16_t CommandProcessor::CommandFor(uint16_t key) const {
  int cmd = second_ ? second_->Lookup(key) : -1;
  if (cmd < 0) cmd = table_.Lookup(key);
  if (cmd >= 0) return static_cast<uint16_t>(cmd);
  return KeyChar(key) != 0 ? kCmdChar : kCmdNone;
}

bool CommandProcessor::KeyPressed() { return keyTest_ ? keyTest_() : DefaultKeyTest(); }

uint16_t CommandProcessor::GetCommand() {
  while (!KeyPressed()) {
    if (TheKeyboard().Exhausted()) TheKeyboard().NoteExhaustedWait();
    TheClock().Idle();
  }
  KeyEvent key = TheKeyboard().ReadEvent();
  lastKey_ = key.code;
  // Other keys leave the cell of the last mouse key standing.
  if (IsMouseKey(key.code)) {
    mouseCol_ = key.col;
    mouseRow_ = key.row;
  }
  lastCommand_ = CommandFor(key.code);
  return lastCommand_;
}

}  // namespace kv
