/*
 * Builds the lookup table once, on first use, then folds a span through it one byte at a time.
 */
#include "platform/comms/crc16.h"

namespace kv {

const std::array<uint16_t, 256>& Crc16Table() {
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
      uint16_t v = static_cast<uint16_t>(i << 8);
      // Entry 1 starts as 0x0100, shifts seven times to 0x8000, then becomes 0x1021.
      for (int bit = 0; bit < 8; ++bit) v = static_cast<uint16_t>(v & 0x8000 ? (v << 1) ^ 0x1021 : v << 1);
      t[i] = v;
    }
    return t;
  }();
  return table;
}

uint16_t Crc16(std::span<const uint8_t> data, uint16_t start) {
  uint16_t crc = start;
  for (uint8_t byte : data) crc = Crc16Update(crc, byte);
  return crc;
}

}  // namespace kv
