#include "bplus/receiver.h"

#include "bplus/quoting.h"

namespace kv::bplus {

void PacketReceiver::Begin(int lastSeq, CheckKind check, bool afterB) {
  lastSeq_ = lastSeq;
  check_.kind = check;
  state_ = afterB ? State::Sequence : State::Idle;
}

PacketReceiver::Event PacketReceiver::Feed(uint8_t b) {
  switch (state_) {
    case State::Idle:
      if (b == kDle) state_ = State::AfterDle;
      else if (b == kEnq) return Event::Enq;
      return Event::None;

    case State::AfterDle:
      if (b == kPacketStart) {
        state_ = State::Sequence;
        return Event::None;
      }
      state_ = State::Idle;
      return b == kWaitAckChar ? Event::WaitAck : Event::None;

    case State::Sequence:
      if (b == kEnq) {
        state_ = State::Idle;
        return Event::Enq;
      }
      check_.Start();
      check_.Update(b);
      number_ = b - '0';  // not tested for being a digit: any other value is just a wrong number
      count_ = 0;
      quoted_ = false;
      state_ = State::Data;
      return Event::None;

    case State::Data: {
      Event raw = Event::None;
      if (!Unquoted(b, raw)) return raw;
      const bool wasQuoted = lastQuoted_;
      check_.Update(b);
      if (b == kEtx && !wasQuoted) {
        checkBytes_ = 0;
        state_ = State::Check;
        return Event::None;
      }
      // A host that sends more than the buffer holds gets a NAK; nothing is
      // stored past the buffer.
      if (count_ >= buf_.size()) {
        state_ = State::Idle;
        return Event::Oversize;
      }
      buf_[count_++] = b;
      return Event::None;
    }

    case State::Check: {
      Event raw = Event::None;
      if (!Unquoted(b, raw)) return raw;
      ++checkBytes_;
      if (check_.kind == CheckKind::Crc16) {
        check_.Update(b);
        if (checkBytes_ < 2) return Event::None;
        state_ = State::Idle;
        return check_.value == 0 ? Classify() : Event::BadCheck;
      }
      state_ = State::Idle;
      return b == (check_.value & 0xFF) ? Classify() : Event::BadCheck;
    }
  }
  return Event::None;
}

// The quoting inside a packet: false while a DLE waits for its partner,
// and for a raw ENQ (which ends the packet); else b is the unquoted byte.
bool PacketReceiver::Unquoted(uint8_t& b, Event& event) {
  if (!quoted_ && b == kDle) {
    quoted_ = true;
    return false;
  }
  if (!quoted_ && b == kEnq) {
    // ENQ always travels quoted inside a packet: a raw one means this
    // packet's end was lost and the host asks where we stand.
    state_ = State::Idle;
    event = Event::Enq;
    return false;
  }
  lastQuoted_ = quoted_;
  if (quoted_) b = Unquote(b);
  quoted_ = false;
  return true;
}

bool PacketReceiver::SilenceIsBadCheck() const {
  return state_ == State::Check && check_.kind == CheckKind::Crc16 && checkBytes_ == 1;
}

PacketReceiver::Event PacketReceiver::Classify() const {
  if (Type() == 'F') return Event::Packet;
  if (number_ == lastSeq_) return Event::Duplicate;
  if (number_ != NextSeq(lastSeq_)) return Event::WrongNumber;
  return Event::Packet;
}

}  // namespace kv::bplus
