// Sending through the window: numbering and transmitting slots, waiting for
// acknowledgements, resynchronising after a NAK or a time-out, resending.

#include "bplus/link.h"
#include "bplus/status_codes.h"

namespace kv::bplus {

namespace {

int NextSlot(int index) { return index >= 2 ? 0 : index + 1; }

}  // namespace

void BPlusLink::TransmitSlot(int index) {
  const Slot& s = slots_[index];
  RunningCheck check;
  check.kind = bplusActive_ && checkKind_ == CheckKind::Crc16 ? CheckKind::Crc16 : CheckKind::Checksum;
  check.Start();
  PutRawByte(kDle);
  PutRawByte(kPacketStart);
  const uint8_t seqChar = static_cast<uint8_t>(kAckBase + s.seq);
  PutRawByte(seqChar);
  check.Update(seqChar);
  PutQuotedByte(s.type);
  check.Update(s.type);
  for (int i = 0; i < s.length; ++i) {
    PutQuotedByte(s.data[i]);
    check.Update(s.data[i]);
  }
  PutRawByte(kEtx);
  check.Update(kEtx);
  if (check.kind == CheckKind::Crc16) {
    PutQuotedByte(static_cast<uint8_t>(check.value >> 8));
    PutQuotedByte(static_cast<uint8_t>(check.value & 0xFF));
  } else {
    PutQuotedByte(static_cast<uint8_t>(check.value & 0xFF));
  }
  Flush();
}

bool BPlusLink::SendPacket(int length) {
  if (length < 0) length = 0;
  if (length > static_cast<int>(kMaxPacketData)) length = static_cast<int>(kMaxPacketData);
  while (outstanding_ >= window_)
    if (!AwaitAck()) return false;
  seq_ = NextSeq(seq_);
  Slot& s = slots_[next_];
  s.seq = seq_;
  s.length = length;
  TransmitSlot(next_);
  next_ = NextSlot(next_);
  ++outstanding_;
  ++packetsSent_;
  return true;
}

void BPlusLink::Release(int count) {
  for (int i = 0; i < count; ++i) oldest_ = NextSlot(oldest_);
  outstanding_ -= count;
}

// Skips a host packet up to its ETX and check bytes, unread; no packet is
// longer than kMaxWirePacket.
bool BPlusLink::SkipHostPacket() {
  size_t budget = kMaxWirePacket;
  do {
    if (budget-- == 0 || !GetByte()) return false;
  } while (lastByte_ != kEtx);
  if (!GetUnquotedByte()) return false;
  return checkKind_ != CheckKind::Crc16 || GetUnquotedByte();
}

bool BPlusLink::AwaitAck() {
  if (outstanding_ <= 0) return true;
  enum class St { Wait, AfterDle, Digit, HostPacket, SkipPacket, Timeout, StrayEtx, NakOrTimeout, Resend };
  St st = St::Wait;
  bool resynced = false;
  int digit = 0;
  callErrors_ = 0;
  // A held host packet stays held: the receiver has not had it yet.
  size_t stray = 0;  // bytes read waiting that led nowhere
  for (;;) {
    if (st != St::Wait && st != St::AfterDle) {
      stray = 0;
    } else if (stray > kStrayByteBudget) {
      // A line that keeps sending other bytes counts as silent.
      stray = 0;
      st = St::Timeout;
    }
    switch (st) {
      case St::Wait:
        if (!failureSent_ && UserAbortRequested()) return AbortWithFailure();
        if (!GetByte()) {
          st = St::Timeout;
          break;
        }
        ++stray;
        if (lastByte_ == kDle) {
          st = St::AfterDle;
        } else if (lastByte_ == kNak) {
          st = St::NakOrTimeout;
        } else if (lastByte_ == kEtx) {
          st = St::StrayEtx;
        }
        break;

      case St::AfterDle:
        if (!GetByte()) {
          st = St::Timeout;
          break;
        }
        ++stray;
        if (lastByte_ >= '0' && lastByte_ <= '9') {
          digit = lastByte_ - '0';
          st = St::Digit;
        } else if (lastByte_ == kPacketStart) {
          st = failureSent_ ? St::SkipPacket : St::HostPacket;
        } else if (lastByte_ == kNak) {
          st = St::NakOrTimeout;
        } else {
          if (lastByte_ == kWaitAckChar) SetBPlusStatus(kStWaitAck);
          st = St::Wait;
        }
        break;

      case St::Digit: {
        const Slot& oldest = slots_[oldest_];
        if (digit == oldest.seq) {
          Release(1);
          if (penalty_ > 0) --penalty_;
          return true;
        }
        if (outstanding_ == 2 && slots_[NextSlot(oldest_)].seq == digit) {
          // The acknowledgement of the first one was lost.
          SetBPlusStatus(kStWrongBlock);
          Release(2);
          if (penalty_ > 0) --penalty_;
          return true;
        }
        if (oldest.seq == NextSeq(digit)) {
          // The host has the packet before our oldest: after a resync, it
          // wants everything outstanding again.
          st = resynced ? St::Resend : St::Wait;
        } else {
          st = failureSent_ ? St::Wait : St::Timeout;
        }
        resynced = false;
        break;
      }

      case St::HostPacket:
        if (heldPacket_) {
          // One host packet is already waiting for the receiver; this one
          // is left unacknowledged, so the host sends it again.
          st = St::SkipPacket;
          break;
        }
        if (!ReceivePacket(true, true)) {
          st = St::Wait;
          break;
        }
        heldPacket_ = true;
        if (ReceivedType() == 'F') {
          SendAck();
          return false;
        }
        Release(1);
        return true;

      case St::SkipPacket:
        st = SkipHostPacket() ? St::Wait : St::Timeout;
        break;

      case St::Timeout:
        SetBPlusStatus(kStTimeout);
        st = St::NakOrTimeout;
        break;

      case St::StrayEtx:
        ++callErrors_;
        ++totalErrors_;
        if (callErrors_ > 10 || giveUp_) return false;
        SendNak();
        st = St::Wait;
        break;

      case St::NakOrTimeout: {
        ++callErrors_;
        ++totalErrors_;
        if (callErrors_ > 10 || giveUp_) return false;
        ResyncResult r = Resync(digit);
        resynced = true;
        switch (r) {
          case ResyncResult::None: st = St::Wait; break;
          case ResyncResult::PacketStart: st = failureSent_ ? St::SkipPacket : St::HostPacket; break;
          case ResyncResult::Digit: st = St::Digit; break;
          case ResyncResult::Aborted: return AbortWithFailure();
        }
        break;
      }

      case St::Resend:
        penalty_ += 3;
        if (penalty_ >= 12) window_ = 1;
        for (int i = 0, index = oldest_; i < outstanding_; ++i, index = NextSlot(index)) TransmitSlot(index);
        resynced = false;
        st = St::Wait;
        break;
    }
  }
}

bool BPlusLink::AwaitAllAcks() {
  while (outstanding_ > 0)
    if (!AwaitAck()) return false;
  return true;
}

// Two ENQs ask the host where it stands: it answers with its last
// acknowledgement (twice) or is already sending a packet. Bounded by a byte
// budget and by time, with Esc tested on every pass, so a line that keeps
// sending other bytes cannot hold the program here.
BPlusLink::ResyncResult BPlusLink::Resync(int& digit) {
  SetBPlusStatus(kStResyncing);
  PutRawByte(kEnq);
  PutRawByte(kEnq);
  Flush();
  TickTimer limit;
  limit.StartSeconds(ByteWaitSeconds());
  size_t budget = kStrayByteBudget;
  enum class St { SeekDle, AfterDle, SeekDleAgain, AfterDleAgain } st = St::SeekDle;
  int first = 0;
  for (;;) {
    if (!failureSent_ && UserAbortRequested()) return ResyncResult::Aborted;
    if (budget == 0 || limit.Expired()) return ResyncResult::None;
    --budget;
    if (!GetByte()) return ResyncResult::None;
    const uint8_t b = lastByte_;
    const bool isDigit = b >= '0' && b <= '9';
    switch (st) {
      case St::SeekDle:
        if (b == kDle) st = St::AfterDle;
        break;
      case St::AfterDle:
        if (b == kPacketStart) return ResyncResult::PacketStart;
        if (isDigit) {
          first = b - '0';
          st = St::SeekDleAgain;
        }
        break;
      case St::SeekDleAgain:
        if (b == kDle) st = St::AfterDleAgain;
        break;
      case St::AfterDleAgain:
        if (b == kPacketStart) return ResyncResult::PacketStart;
        if (isDigit && b - '0' == first) {
          digit = first;
          return ResyncResult::Digit;
        }
        if (isDigit) first = b - '0';
        st = St::SeekDleAgain;
        break;
    }
  }
}

}  // namespace kv::bplus
