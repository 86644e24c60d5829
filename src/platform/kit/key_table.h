#pragma once
// Key tables in the kit's packed form: a run of entries, each a length
// byte, the key bytes and the command byte (the length counts the key bytes
// and the command), ended by a 0 length. A key with a character is one key
// byte, the character; a key without one (00h in its low byte) is two, 00h
// and the scan code. So Esc bound to 181 is 02h 1Bh B5h, and Alt-X bound to
// 4 is 03h 00h 2Dh 04h. The zero bytes after the end are room for bindings
// added at run time.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace kv {

class KeyTable {
 public:
  // An empty table of size bytes.
  explicit KeyTable(size_t size = 128);
  // A table from its packed bytes, zero-filled up to size bytes (never
  // shorter than the bytes given).
  KeyTable(std::initializer_list<uint8_t> packed, size_t size = 0);
  static KeyTable FromBytes(std::span<const uint8_t> packed, size_t size = 0);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  // The bytes the entries take, with the ending 0.
  size_t Used() const;

  // The command of a key, or -1 when the table does not bind it. Entries of
  // more than one key are kept but never match a single key.
  int Lookup(uint16_t key) const;
  // Binds a key to a command, replacing its binding; command 0 removes it.
  // False when the table has no room for a new entry.
  bool Bind(uint16_t key, uint8_t command);
  bool Unbind(uint16_t key) { return Bind(key, 0); }

  // The single-key bindings in table order.
  std::vector<std::pair<uint16_t, uint8_t>> Entries() const;

 private:
  // Position of the entry for the key bytes, or npos.
  size_t Find(const uint8_t* key, size_t n) const;
  // Position of the ending 0 (Size() when the entries fill the table).
  size_t End() const;
  std::vector<uint8_t> bytes_;
};

// A key as the key bytes of an entry; returns their count (1 or 2).
size_t EncodeKey(uint16_t key, uint8_t out[2]);

// The kit's standard bindings: Enter 3, Esc 4, Home 8, End 9, Left 10,
// Right 11, Up 12, Down 13, Ctrl-Left 16, Ctrl-Right 17, PgUp 18, PgDn 19,
// Del 25, Ins 30, F1 31, mouse press 134, left release 6, right release 135;
// in a table of size bytes.
KeyTable StandardKeyTable(size_t size = 128);

}  // namespace kv
