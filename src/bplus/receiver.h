#pragma once
// The packet receiver as a state machine fed one byte at a time: it finds
// DLE 'B', takes the sequence character, unquotes the type and data bytes
// into a fixed buffer, checks the packet and says what came. It never waits
// and never sends; the link layer reads the line, feeds it, and answers.

#include <array>
#include <cstddef>
#include <cstdint>

#include "bplus/check.h"
#include "bplus/wire.h"

namespace kv::bplus {

class PacketReceiver {
 public:
  enum class State : uint8_t {
    Idle,      // waiting for DLE
    AfterDle,  // DLE seen: 'B' opens a packet, ';' is a Wait-ACK
    Sequence,  // the sequence character is next
    Data,      // type and data bytes up to an unquoted ETX
    Check,     // the check byte(s)
  };

  enum class Event : uint8_t {
    None,         // keep feeding
    Packet,       // a good packet with the expected number (or an 'F' packet)
    Duplicate,    // a good packet repeating the last accepted number
    WrongNumber,  // a good packet with another number: dropped without a NAK
    BadCheck,     // the check did not match
    Oversize,     // more bytes before ETX than the buffer holds
    Enq,          // ENQ between packets, where the sequence was due, or raw inside one
    WaitAck,      // DLE ';'
  };

  // Starts on a new packet. lastSeq is the sequence counter (the number of
  // the last packet accepted or sent); afterB tells that DLE 'B' was read.
  void Begin(int lastSeq, CheckKind check, bool afterB);
  // Back to waiting for DLE, for the same packet exchange.
  void Restart() { state_ = State::Idle; }

  Event Feed(uint8_t byte);
  // The line stayed silent: true when that counts as a bad check (the
  // second CRC byte was due), false when it is a plain time-out.
  bool SilenceIsBadCheck() const;

  State state() const { return state_; }
  // The packet: the type byte followed by its data bytes.
  const uint8_t* Bytes() const { return buf_.data(); }
  size_t Count() const { return count_; }
  uint8_t Type() const { return count_ ? buf_[0] : 0; }
  int Number() const { return number_; }

 private:
  Event Classify() const;
  bool Unquoted(uint8_t& b, Event& event);

  State state_ = State::Idle;
  RunningCheck check_;
  int lastSeq_ = 0;
  int number_ = 0;
  bool quoted_ = false;      // a DLE came: the next byte is unquoted
  bool lastQuoted_ = false;  // the byte just taken came quoted
  int checkBytes_ = 0;       // check bytes taken so far
  std::array<uint8_t, kReceiveBufferSize> buf_{};
  size_t count_ = 0;
};

}  // namespace kv::bplus
