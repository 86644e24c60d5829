#pragma once
// Command processors: they wait for a key and turn it into a command
// through a key table (and a second, attachable table consulted first).
// An unbound key gives the default command: 1 (character) for a key with a
// character, 0 for any other.
//
// While no key is waiting the processor calls its key test over and over,
// idling the clock between calls; the key test is the idle routine (the
// status clock hangs on it) and answers whether a key is waiting.

#include <array>
#include <cstdint>
#include <functional>

#include "platform/kit/key_table.h"

namespace kv {

using KeyTest = std::function<bool()>;

// The key test of every processor that has none of its own; none set:
// TheKeyboard().KeyPressed().
void SetDefaultKeyTest(KeyTest test);
bool DefaultKeyTest();

class CommandProcessor {
 public:
  explicit CommandProcessor(KeyTable table = StandardKeyTable());

  KeyTable& Table() { return table_; }
  const KeyTable& Table() const { return table_; }
  // Puts in another table and hands back the one it replaces.
  KeyTable SetTable(KeyTable table);
  // A second table (not owned) looked at before the processor's own.
  void AttachTable(const KeyTable* table) { second_ = table; }
  void DetachTable() { second_ = nullptr; }

  // Adds or replaces a binding in the processor's table (command 0
  // removes it); false when the table is full.
  bool Bind(uint16_t key, uint8_t command) { return table_.Bind(key, command); }
  uint16_t CommandFor(uint16_t key) const;

  void SetKeyTest(KeyTest test) { keyTest_ = std::move(test); }
  // The key test once: is a key waiting?
  bool KeyPressed();
  // Waits for a key and returns its command; the key and the mouse cell
  // are remembered.
  uint16_t GetCommand();
  uint16_t LastKey() const { return lastKey_; }
  uint16_t LastCommand() const { return lastCommand_; }
  int MouseCol() const { return mouseCol_; }
  int MouseRow() const { return mouseRow_; }

  // The kit's option bits, kept for the callers that set and read them.
  uint16_t Options() const { return options_; }
  void SetOptions(uint16_t options) { options_ = options; }

  // The mouse cursor: the block-cursor switch and the three cells (character
  // in the low byte, attribute in the high byte). A terminal draws its own
  // pointer, so these are only kept for the callers that read them.
  void SetMouseCursor(bool block, const std::array<uint16_t, 3>& cells) {
    blockCursor_ = block;
    cursorCells_ = cells;
  }
  bool BlockMouseCursor() const { return blockCursor_; }
  const std::array<uint16_t, 3>& MouseCursorCells() const { return cursorCells_; }

 private:
  KeyTable table_;
  const KeyTable* second_ = nullptr;
  KeyTest keyTest_;
  uint16_t lastKey_ = 0;
  uint16_t lastCommand_ = 0;
  int mouseCol_ = 0;
  int mouseRow_ = 0;
  uint16_t options_ = 0;
  bool blockCursor_ = false;
  std::array<uint16_t, 3> cursorCells_{};
};

}  // namespace kv
