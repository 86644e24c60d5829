#pragma once
// Little-endian field codecs for fixed-layout records. A record lives in a
// byte buffer read from disk; fields are read and written at explicit
// offsets, so bytes that no code touches go back to disk as they came.
//
// Every codec takes the whole buffer as a span and checks the field against
// its end: a field that does not lie inside the buffer reads as 0 (an empty
// text) and is not written, so no offset can reach past a buffer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;
using ByteSpan = std::span<uint8_t>;

// A text's bytes, as they are.
inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// True when the n bytes at off lie inside a buffer of size bytes.
constexpr bool FieldFits(size_t size, size_t off, size_t n) { return off <= size && n <= size - off; }

inline uint8_t GetU8(ByteView rec, size_t off) { return FieldFits(rec.size(), off, 1) ? rec[off] : 0; }
inline uint16_t GetU16(ByteView rec, size_t off) {
  if (!FieldFits(rec.size(), off, 2)) return 0;
  return static_cast<uint16_t>(rec[off] | (rec[off + 1] << 8));
}
inline int16_t GetI16(ByteView rec, size_t off) { return static_cast<int16_t>(GetU16(rec, off)); }
inline uint32_t GetU32(ByteView rec, size_t off) {
  if (!FieldFits(rec.size(), off, 4)) return 0;
  return static_cast<uint32_t>(rec[off]) | (static_cast<uint32_t>(rec[off + 1]) << 8) |
         (static_cast<uint32_t>(rec[off + 2]) << 16) | (static_cast<uint32_t>(rec[off + 3]) << 24);
}
inline int32_t GetI32(ByteView rec, size_t off) { return static_cast<int32_t>(GetU32(rec, off)); }

inline void PutU8(ByteSpan rec, size_t off, uint8_t v) {
  if (FieldFits(rec.size(), off, 1)) rec[off] = v;
}
inline void PutU16(ByteSpan rec, size_t off, uint16_t v) {
  if (!FieldFits(rec.size(), off, 2)) return;
  rec[off] = static_cast<uint8_t>(v);
  rec[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutI16(ByteSpan rec, size_t off, int16_t v) { PutU16(rec, off, static_cast<uint16_t>(v)); }
inline void PutU32(ByteSpan rec, size_t off, uint32_t v) {
  if (!FieldFits(rec.size(), off, 4)) return;
  for (size_t i = 0; i < 4; ++i) rec[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutI32(ByteSpan rec, size_t off, int32_t v) { PutU32(rec, off, static_cast<uint32_t>(v)); }

// A Pascal string field string[cap]: one length byte and cap character
// bytes, cap+1 bytes on disk. A stored length above cap is read as cap.
inline std::string GetPString(ByteView rec, size_t off, size_t cap) {
  if (!FieldFits(rec.size(), off, cap + 1)) return std::string();
  size_t len = rec[off];
  if (len > cap) len = cap;
  return std::string(reinterpret_cast<const char*>(rec.data() + off + 1), len);
}

// Writes text into a string[cap] field. Bytes past the text keep what they
// held. Returns false (and stores the text cut at cap) when it does not fit;
// callers that must not cut check the result first or use FitsPString. A
// field outside the buffer is not written (false).
inline bool PutPString(ByteSpan rec, size_t off, size_t cap, std::string_view text) {
  if (!FieldFits(rec.size(), off, cap + 1)) return false;
  bool fits = text.size() <= cap;
  size_t len = fits ? text.size() : cap;
  rec[off] = static_cast<uint8_t>(len);
  for (size_t i = 0; i < len; ++i) rec[off + 1 + i] = static_cast<uint8_t>(text[i]);
  return fits;
}

inline bool FitsPString(std::string_view text, size_t cap) { return text.size() <= cap; }

// Cuts a text at a capacity, as an assignment to a string[cap] does.
inline std::string CutTo(std::string_view text, size_t cap) {
  return std::string(text.substr(0, text.size() < cap ? text.size() : cap));
}

}  // namespace kv
