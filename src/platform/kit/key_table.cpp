/*
 * Looks up and changes key bindings directly in the packed byte table. Find(), End() and Entries()
 * each walk it from the start, jumping by the length byte, and stop at a 0 length, at the table's
 * end or at an entry that would run past it. Lookup() and Bind() first turn the key into entry
 * bytes with EncodeKey(). The table's size stays fixed after construction, so Bind() can run out
 * of room.
 */
#include "platform/kit/key_table.h"

#include <algorithm>
#include <cstring>

#include "platform/kit/commands.h"
#include "platform/screen/key_codes.h"

namespace kv {

namespace {
constexpr size_t npos = static_cast<size_t>(-1);
}

size_t EncodeKey(uint16_t key, uint8_t out[2]) {
  // The character wins and the scan code is dropped, so keys that give the same character share
  // one binding.
  if (KeyChar(key) != 0) {
    out[0] = KeyChar(key);
    return 1;
  }
  out[0] = 0;
  out[1] = KeyScan(key);
  return 2;
}

KeyTable::KeyTable(size_t size) : bytes_(std::max<size_t>(size, 1), 0) {}

KeyTable::KeyTable(std::initializer_list<uint8_t> packed, size_t size)
    : bytes_(packed.begin(), packed.end()) {
  bytes_.resize(std::max({size, bytes_.size(), size_t{1}}), 0);
}

KeyTable KeyTable::FromBytes(std::span<const uint8_t> packed, size_t size) {
  KeyTable t(std::max({size, packed.size(), size_t{1}}));
  std::copy(packed.begin(), packed.end(), t.bytes_.begin());
  return t;
}

size_t KeyTable::End() const {
  size_t i = 0;
  while (i < bytes_.size() && bytes_[i] != 0) {
    size_t next = i + 1 + bytes_[i];
    if (next > bytes_.size()) break;  // a cut-off entry ends the table
    i = next;
  }
  return i;
}

// With the bytes 02h 1Bh B5h 00h, End() is 3 and this gives 4. The cap matters when entries fill
// the table and no ending 0 follows.
size_t KeyTable::Used() const { return std::min(End() + 1, bytes_.size()); }

size_t KeyTable::Find(const uint8_t* key, size_t n) const {
  size_t i = 0;
  while (i < bytes_.size() && bytes_[i] != 0) {
    size_t len = bytes_[i];
    if (i + 1 + len > bytes_.size()) break;
    // The length counts the command byte too, hence n + 1; an entry for several keys cannot match
    // a shorter key.
    if (len == n + 1 && std::memcmp(&bytes_[i + 1], key, n) == 0) return i;
    i += 1 + len;
  }
  return npos;
}

int KeyTable::Lookup(uint16_t key) const {
  uint8_t enc[2];
  size_t n = EncodeKey(key, enc);
  size_t at = Find(enc, n);
  // The command follows the length byte and the n key bytes.
  return at == npos ? -1 : bytes_[at + 1 + n];
}

bool KeyTable::Bind(uint16_t key, uint8_t command) {
  uint8_t enc[2];
  size_t n = EncodeKey(key, enc);
  size_t at = Find(enc, n);
  if (at != npos) {
    if (command != 0) {
      bytes_[at + 1 + n] = command;
      return true;
    }
    const size_t entry = n + 2;
    bytes_.erase(bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes_.begin() + static_cast<std::ptrdiff_t>(at + entry));
    // Later entries have moved up over the removed one; zeros at the end restore the size and keep
    // the room usable.
    bytes_.resize(bytes_.size() + entry, 0);
    return true;
  }
  if (command == 0) return true;
  size_t end = End();  // where the ending 0 stands
  // Needs a length byte, n key bytes, the command and a new ending 0. A one-byte key at end 4
  // fills 8 bytes exactly; at end 5 it is refused.
  if (end + n + 2 + 1 > bytes_.size()) return false;
  bytes_[end] = static_cast<uint8_t>(n + 1);
  std::memcpy(&bytes_[end + 1], enc, n);
  bytes_[end + 1 + n] = command;
  // Written explicitly because the bytes past the end need not be 0, for instance after a cut-off
  // entry.
  bytes_[end + 2 + n] = 0;
  return true;
}

std::vector<std::pair<uint16_t, uint8_t>> KeyTable::Entries() const {
  std::vector<std::pair<uint16_t, uint8_t>> out;
  size_t i = 0;
  while (i < bytes_.size() && bytes_[i] != 0) {
    size_t len = bytes_[i];
    if (i + 1 + len > bytes_.size()) break;
    // Length 2 is one character and its command; length 3 starting with 0 is a scan code. Other
    // entries hold several keys and are skipped.
    if (len == 2 && bytes_[i + 1] != 0) out.emplace_back(bytes_[i + 1], bytes_[i + 2]);
    if (len == 3 && bytes_[i + 1] == 0) out.emplace_back(ScanKey(bytes_[i + 2]), bytes_[i + 3]);
    i += 1 + len;
  }
  return out;
}

KeyTable StandardKeyTable(size_t size) {
  KeyTable t(size);
  const std::pair<uint16_t, uint16_t> bindings[] = {
      {kKeyEnter, kCmdSelect},       {kKeyEsc, kCmdQuit},           {kKeyHome, kCmdHome},
      {kKeyEnd, kCmdEnd},            {kKeyLeft, kCmdLeft},          {kKeyRight, kCmdRight},
      {kKeyUp, kCmdUp},              {kKeyDown, kCmdDown},          {kKeyCtrlLeft, kCmdWordLeft},
      {kKeyCtrlRight, kCmdWordRight}, {kKeyPgUp, kCmdPageUp},       {kKeyPgDn, kCmdPageDown},
      {kKeyDel, kCmdDelete},         {kKeyIns, kCmdInsert},         {kKeyF1, kCmdHelp},
      {kKeyMousePress, kCmdMousePress}, {kKeyMouseRelease, kCmdMouseSelect},
      {kKeyMouseRightRelease, kCmdMouseQuit},
  };
  for (const auto& [key, cmd] : bindings) t.Bind(key, static_cast<uint8_t>(cmd));
  return t;
}

}  // namespace kv
