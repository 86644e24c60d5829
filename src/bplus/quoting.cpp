/*
 * Looks control characters up in a quote set and enters their quoted forms in the map.
 */
#include "bplus/quoting.h"

namespace kv::bplus {

bool InQuoteSet(const QuoteSet& set, uint8_t c) {
  int index;
  if (c < 0x20) index = c;
  else if (c >= 0x80 && c < 0xA0) index = 32 + (c - 0x80);
  else return false;
  // 10h in the default set: byte 2 is D4h, shifted by 7, giving 1.
  return (set[index / 8] >> (7 - index % 8)) & 1;
}

void BuildQuoteMap(QuoteMap& map, const QuoteSet& set) {
  for (int c = 0; c < 0x20; ++c)
    if (InQuoteSet(set, static_cast<uint8_t>(c))) map[c] = static_cast<uint8_t>(c + 0x40);
  for (int c = 0x80; c < 0xA0; ++c)
    if (InQuoteSet(set, static_cast<uint8_t>(c))) map[c] = static_cast<uint8_t>(c - 0x20);
}

}  // namespace kv::bplus
