#pragma once
// Which bytes go on the wire quoted: a quote set names control characters
// (00h-1Fh and 80h-9Fh) as bits, the quote map says per byte what follows
// the DLE that replaces it.

#include <array>
#include <cstdint>

namespace kv::bplus {

// Eight bytes read most significant bit first: bytes 0-3 cover 00h-1Fh,
// bytes 4-7 cover 80h-9Fh.
using QuoteSet = std::array<uint8_t, 8>;

// ETX, ENQ, DLE, DC1, DC3 and NAK.
inline constexpr QuoteSet kDefaultQuoteSet = {0x14, 0x00, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x00};
inline constexpr QuoteSet kQuoteAllSet = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// 0: the byte goes raw; any other value v: DLE and then v go in its place.
using QuoteMap = std::array<uint8_t, 256>;

// True when the set names character c.
bool InQuoteSet(const QuoteSet& set, uint8_t c);
// Adds the set's characters to the map (00h-1Fh become 40h-5Fh, 80h-9Fh
// become 60h-7Fh); entries already there stay.
void BuildQuoteMap(QuoteMap& map, const QuoteSet& set);
// The byte a quoted character c stands for.
inline constexpr uint8_t Unquote(uint8_t c) {
  return c < 0x60 ? static_cast<uint8_t>(c & 0x1F) : static_cast<uint8_t>((c & 0x1F) | 0x80);
}

}  // namespace kv::bplus
