#pragma once
// Little-endian field codecs for fixed-layout records. A record lives in a
// byte buffer read from disk; fields are read and written at explicit
// offsets, so bytes that no code touches go back to disk as they came.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

using Bytes = std::vector<uint8_t>;

inline uint8_t GetU8(const uint8_t* rec, size_t off) { return rec[off]; }
inline uint16_t GetU16(const uint8_t* rec, size_t off) {
  return static_cast<uint16_t>(rec[off] | (rec[off + 1] << 8));
}
inline int16_t GetI16(const uint8_t* rec, size_t off) { return static_cast<int16_t>(GetU16(rec, off)); }
inline uint32_t GetU32(const uint8_t* rec, size_t off) {
  return static_cast<uint32_t>(rec[off]) | (static_cast<uint32_t>(rec[off + 1]) << 8) |
         (static_cast<uint32_t>(rec[off + 2]) << 16) | (static_cast<uint32_t>(rec[off + 3]) << 24);
}
inline int32_t GetI32(const uint8_t* rec, size_t off) { return static_cast<int32_t>(GetU32(rec, off)); }

inline void PutU8(uint8_t* rec, size_t off, uint8_t v) { rec[off] = v; }
inline void PutU16(uint8_t* rec, size_t off, uint16_t v) {
  rec[off] = static_cast<uint8_t>(v);
  rec[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutI16(uint8_t* rec, size_t off, int16_t v) { PutU16(rec, off, static_cast<uint16_t>(v)); }
inline void PutU32(uint8_t* rec, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) rec[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutI32(uint8_t* rec, size_t off, int32_t v) { PutU32(rec, off, static_cast<uint32_t>(v)); }

// A Pascal string field string[cap]: one length byte and cap character
// bytes, cap+1 bytes on disk. A stored length above cap is read as cap.
inline std::string GetPString(const uint8_t* rec, size_t off, size_t cap) {
  size_t len = rec[off];
  if (len > cap) len = cap;
  return std::string(reinterpret_cast<const char*>(rec + off + 1), len);
}

// Writes text into a string[cap] field. Bytes past the text keep what they
// held. Returns false (and stores the text cut at cap) when it does not fit;
// callers that must not cut check the result first or use FitsPString.
inline bool PutPString(uint8_t* rec, size_t off, size_t cap, std::string_view text) {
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
