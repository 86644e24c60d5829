#pragma once
// CRC-16 with the CCITT polynomial 1021h, high bit first, by a 256-entry
// table, as the B+ transfer checks its packets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kv {

const std::array<uint16_t, 256>& Crc16Table();

// One step: crc := (crc << 8) XOR table[(crc >> 8) XOR byte], kept to 16 bits.
inline uint16_t Crc16Update(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>((crc << 8) ^ Crc16Table()[((crc >> 8) ^ byte) & 0xFF]);
}

uint16_t Crc16(std::span<const uint8_t> data, uint16_t start = 0xFFFF);

}  // namespace kv
