#pragma once
// The bytes of the B+ wire that both directions share: the control
// characters, the acknowledgement forms and the size of a packet.

#include <cstddef>
#include <cstdint>

namespace kv::bplus {

inline constexpr uint8_t kEtx = 0x03;
inline constexpr uint8_t kEnq = 0x05;
inline constexpr uint8_t kDle = 0x10;
inline constexpr uint8_t kNak = 0x15;
inline constexpr uint8_t kPacketStart = 'B';  // DLE 'B' opens a packet
inline constexpr uint8_t kWaitAckChar = ';';  // DLE ';': the host asks us to keep waiting
inline constexpr uint8_t kAckBase = '0';      // DLE '0'+n acknowledges packet n

// Data bytes of one packet after its type byte, and the receive buffer that
// holds the type byte and those bytes.
inline constexpr size_t kMaxPacketData = 1032;
inline constexpr size_t kReceiveBufferSize = kMaxPacketData + 1;

// The most bytes one packet can take on the wire: DLE 'B', the sequence
// character, every type, data and check byte quoted, and ETX.
inline constexpr size_t kMaxWirePacket = 3 + 2 * kReceiveBufferSize + 1 + 2 * 2;

// How many bytes a wait reads that are neither a packet nor an answer before
// it counts the line as silent: twice the largest packet.
inline constexpr size_t kStrayByteBudget = 2 * kMaxWirePacket;

inline constexpr int NextSeq(int n) { return ((n + 1) % 10 + 10) % 10; }

}  // namespace kv::bplus
