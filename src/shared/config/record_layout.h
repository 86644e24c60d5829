#pragma once
// Fixed-layout records kept as their raw bytes, with named fields decoded and
// encoded at explicit offsets. A record read from disk goes back byte for
// byte, including the bytes behind a string's length and the unassigned ones.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/fields.h"

namespace kv {

template <size_t N>
class FixedRecord {
 public:
  static constexpr size_t kSize = N;

  FixedRecord() { raw_.fill(0); }
  // A record from the bytes read for it: exactly N bytes are expected; a
  // shorter buffer fills the record's start and leaves the rest zero.
  explicit FixedRecord(ByteView bytes) {
    raw_.fill(0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), raw_.begin());
  }

  const uint8_t* Data() const { return raw_.data(); }
  uint8_t* Data() { return raw_.data(); }
  std::span<const uint8_t, N> Span() const { return raw_; }
  std::span<uint8_t, N> Span() { return raw_; }
  bool operator==(const FixedRecord&) const = default;

 protected:
  bool Flag(size_t off) const { return GetU8(raw_, off) != 0; }
  void SetFlag(size_t off, bool on) { PutU8(raw_, off, on ? 1 : 0); }
  uint8_t Byte(size_t off) const { return GetU8(raw_, off); }
  void SetByte(size_t off, uint8_t v) { PutU8(raw_, off, v); }
  uint16_t Word(size_t off) const { return GetU16(raw_, off); }
  void SetWord(size_t off, uint16_t v) { PutU16(raw_, off, v); }
  int32_t Int32(size_t off) const { return GetI32(raw_, off); }
  void SetInt32(size_t off, int32_t v) { PutI32(raw_, off, v); }
  std::string Text(size_t off, size_t cap) const { return GetPString(raw_, off, cap); }
  // Stores nothing and returns false when the text does not fit: a value is
  // never kept cut without the caller knowing.
  bool SetText(size_t off, size_t cap, std::string_view text) {
    if (!FitsPString(text, cap)) return false;
    return PutPString(raw_, off, cap, text);
  }

 private:
  std::array<uint8_t, N> raw_;
};

// A description of one field, for printing and editing records by name and
// for checking that a layout covers its record exactly.
enum class FieldKind : uint8_t {
  Flag,   // one byte, 0 off, nonzero on
  Byte,   // unsigned 8 bits
  Char,   // one character
  Word,   // unsigned 16 bits
  Int32,  // signed 32 bits
  Text,   // string[width-1]
  Raw,    // bytes shown in hexadecimal (unassigned bytes, colour sets)
  Secret, // string[width-1] holding a scrambled secret: never shown
};

struct FieldSpec {
  std::string_view name;
  size_t offset;
  size_t width;
  FieldKind kind;
};

using FieldTable = std::span<const FieldSpec>;

// The field named so (case-insensitive), or nullptr.
const FieldSpec* FindField(FieldTable table, std::string_view name);

// A field's value as text: numbers in decimal, a text in double quotes with
// "\\" and "\xNN" for a backslash and for bytes outside 20h..7Eh, raw bytes
// as hexadecimal pairs. A secret shows only whether it is set. A field that
// does not lie inside the record shows as "(outside the record)".
std::string FormatField(ByteView rec, const FieldSpec& field);

// Stores a value given as text (the forms FormatField prints; a text without
// the quotes; a flag as 0/1, on/off, yes/no or true/false and nothing else).
// Returns false with a reason when the value is malformed or does not fit,
// or when the field does not lie inside the record; the record is then
// unchanged. Secrets are refused here: they have their own way in.
bool ParseField(ByteSpan rec, const FieldSpec& field, std::string_view value, std::string& error);

// Decodes "\\" and "\xNN" escapes. False when an escape is malformed.
bool UnescapeText(std::string_view in, std::string& out);
std::string EscapeText(std::string_view in);

}  // namespace kv
