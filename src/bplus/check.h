#pragma once
// The check that ends every packet: the one-byte rotating checksum of
// Classic B, or CRC-16 (CCITT polynomial, start FFFFh, high byte first) once
// the transport parameters chose it.

#include <cstdint>

#include "platform/comms/crc16.h"

namespace kv::bplus {

enum class CheckKind : uint8_t { Checksum = 1, Crc16 = 3 };

// One checksum step: double with end-around carry, then add with end-around
// carry, all kept in the low byte.
inline uint16_t ChecksumStep(uint16_t v, uint8_t byte) {
  v = static_cast<uint16_t>(v * 2);
  if (v > 255) v = static_cast<uint16_t>((v & 0xFF) + 1);
  v = static_cast<uint16_t>(v + byte);
  if (v > 255) v = static_cast<uint16_t>((v & 0xFF) + 1);
  return v;
}

// The running check of one packet (or, for a resume, of a file).
struct RunningCheck {
  CheckKind kind = CheckKind::Checksum;
  uint16_t value = 0;

  void Start() { value = kind == CheckKind::Crc16 ? 0xFFFF : 0; }
  void Update(uint8_t byte) { value = kind == CheckKind::Crc16 ? Crc16Update(value, byte) : ChecksumStep(value, byte); }
};

}  // namespace kv::bplus
