// The link layer's byte level, the packet receiver's driver, the failure
// packet and the answer to ENQ. Sending and acknowledgements are in
// link_send.cpp, the transport parameters in link_params.cpp.

#include "bplus/link.h"

#include "bplus/status_codes.h"
#include "platform/comms/com_port.h"
#include "platform/dos/clock.h"

namespace kv::bplus {

namespace {

// How long staged bytes may wait for room in the transmit buffer (a line
// held by flow control) before they are dropped; the protocol's time-outs
// and resends then take over.
constexpr uint32_t kPutStallSeconds = 60;

}  // namespace

BPlusLink::BPlusLink(ComPort& port, LinkHooks hooks) : port_(port), hooks_(std::move(hooks)) {
  offeredBlockUnits_ = OfferedUnitsFor(port_.Line().baud / 10);
  ResetLinkParams();
}

BPlusLink::~BPlusLink() = default;

void BPlusLink::PutRawByte(uint8_t b) {
  out_.push_back(static_cast<char>(b));
  ++charsSent_;
  if (hooks_.countOnline) hooks_.countOnline();
}

void BPlusLink::PutQuotedByte(uint8_t b) {
  if (quoteMap_[b] == 0) {
    PutRawByte(b);
  } else {
    PutRawByte(kDle);
    PutRawByte(quoteMap_[b]);
  }
}

void BPlusLink::SendAck() {
  PutRawByte(kDle);
  PutRawByte(static_cast<uint8_t>(kAckBase + seq_));
  Flush();
}

void BPlusLink::SendNak() {
  PutRawByte(kNak);
  Flush();
}

void BPlusLink::Flush() {
  size_t pos = 0;
  TickTimer stall;
  stall.StartSeconds(kPutStallSeconds);
  while (pos < out_.size()) {
    if (port_.OutBuffFree() > 0) {
      // The staged bytes go as one block, as far as the port takes them;
      // one byte at a time only when it takes none at once (unbuffered,
      // the bytes before must leave first).
      size_t n = port_.PutBlock(reinterpret_cast<const uint8_t*>(out_.data()) + pos, out_.size() - pos);
      if (n == 0) {
        if (!port_.PutChar(static_cast<uint8_t>(out_[pos]))) break;  // the line failed
        n = 1;
      }
      pos += n;
      stall.StartSeconds(kPutStallSeconds);
      continue;
    }
    if (hooks_.refreshClock) hooks_.refreshClock();
    if (stall.Expired()) break;
    TheClock().Idle();
  }
  out_.clear();
}

bool BPlusLink::GetByte() {
  Flush();
  if (giveUp_) return false;
  TickTimer timer;
  timer.StartSeconds(ByteWaitSeconds());
  for (;;) {
    // After our failure packet Esc is tested on every pass, so a line that
    // keeps sending cannot keep the user from giving up.
    if (failureSent_ && UserAbortRequested() && ++escCount_ >= 3) {
      giveUp_ = true;
      return false;
    }
    if (port_.CharReady()) {
      uint8_t c = 0;
      if (!port_.GetChar(c)) return false;
      lastByte_ = c;
      ++charsReceived_;
      if (hooks_.countOnline) hooks_.countOnline();
      return true;
    }
    if (hooks_.refreshClock) hooks_.refreshClock();
    if (timer.Expired()) return false;
    TheClock().Idle();
  }
}

bool BPlusLink::GetUnquotedByte() {
  lastQuoted_ = false;
  if (!GetByte()) return false;
  if (lastByte_ == kDle) {
    if (!GetByte()) return false;
    lastByte_ = Unquote(lastByte_);
    lastQuoted_ = true;
  }
  return true;
}

bool BPlusLink::UserAbortRequested() {
  if (!hooks_.keyPressed || !hooks_.keyPressed()) return false;
  uint16_t key = hooks_.readKey ? hooks_.readKey() : 0;
  return (key & 0xFF) == 0x1B;
}

void BPlusLink::SetBPlusStatus(int code) {
  if (code == 0) port_.ClearStatus();
  else port_.GotError(code);
  if (hooks_.status) hooks_.status(false, false);
}

// Esc while no failure has been sent: the user's cancel goes to the host.
bool BPlusLink::AbortWithFailure() {
  SetBPlusStatus(kStCancel);
  SendFailure("AAborted by user");
  failureSent_ = true;
  return false;
}

bool BPlusLink::ReceivePacket(bool afterB, bool noRetry) {
  if (heldPacket_) {
    // The packet AwaitAck took as an acknowledgement is still in the buffer.
    heldPacket_ = false;
    return true;
  }
  callErrors_ = 0;
  bool nakSent = false;
  size_t stray = 0;
  rx_.Begin(seq_, checkKind_, afterB);
  for (;;) {
    if (rx_.state() == PacketReceiver::State::Idle && !failureSent_ && UserAbortRequested())
      return AbortWithFailure();
    if (rx_.state() == PacketReceiver::State::Sequence && resumePending_) {
      transferClock_.Start(kTicksPerDay);
      charsReceived_ = 2;
    }

    bool error = false;
    const bool between = rx_.state() == PacketReceiver::State::Idle || rx_.state() == PacketReceiver::State::AfterDle;
    if (!between) stray = 0;
    if (!GetByte()) {
      SetBPlusStatus(rx_.SilenceIsBadCheck() ? kStBadCheck : kStTimeout);
      error = true;
    } else if (between && ++stray > kStrayByteBudget) {
      // A line that keeps sending anything but packets counts as silent.
      SetBPlusStatus(kStTimeout);
      error = true;
      stray = 0;
    } else {
      switch (rx_.Feed(lastByte_)) {
        case PacketReceiver::Event::None:
          break;
        case PacketReceiver::Event::Enq:
          if (!failureSent_) SendAck();
          break;
        case PacketReceiver::Event::WaitAck:
          SetBPlusStatus(kStWaitAck);
          break;
        case PacketReceiver::Event::Duplicate:
          SetBPlusStatus(kStDuplicate);
          if (!failureSent_) SendAck();
          break;
        case PacketReceiver::Event::WrongNumber:
          // Not an error: the host sends it again.
          SetBPlusStatus(kStWrongBlock);
          break;
        case PacketReceiver::Event::BadCheck:
          SetBPlusStatus(kStBadCheck);
          error = true;
          break;
        case PacketReceiver::Event::Oversize:
          SetBPlusStatus(kStatusBias + ecUnexpectedChar);
          error = true;
          break;
        case PacketReceiver::Event::Packet:
          if (!failureSent_) seq_ = rx_.Number();
          resumePending_ = false;
          ++packetsReceived_;
          return true;
      }
    }
    if (!error) continue;
    ++callErrors_;
    ++totalErrors_;
    if (callErrors_ > 10 || noRetry || giveUp_) return false;
    // Classic B answers every error; B+ only the first of one call.
    if (!(nakSent && bplusActive_)) SendNak();
    nakSent = true;
    rx_.Restart();
  }
}

bool BPlusLink::SendFailure(std::string_view text) {
  oldest_ = 0;
  next_ = 0;
  outstanding_ = 0;
  failureSent_ = true;
  Slot& s = slots_[0];
  if (text.size() > s.data.size()) text = text.substr(0, s.data.size());
  s.type = 'F';
  for (size_t i = 0; i < text.size(); ++i) s.data[i] = static_cast<uint8_t>(text[i]);
  if (!SendPacket(static_cast<int>(text.size()))) return false;
  return AwaitAllAcks();
}

void BPlusLink::AnswerEnq() {
  Flush();
  failureSent_ = false;
  ResetBPlusParams();
  static constexpr char kAnswer[] = {static_cast<char>(kDle), '+', '+', static_cast<char>(kDle), '0'};
  port_.PutString(std::string_view(kAnswer, sizeof kAnswer));
}

void BPlusLink::ResetTransferState() {
  slots_.fill(Slot{});
  oldest_ = 0;
  next_ = 0;
  outstanding_ = 0;
  window_ = 1;
  escCount_ = 0;
  charsReceived_ = 0;
  packetsReceived_ = 0;
  charsSent_ = 0;
  packetsSent_ = 0;
  totalErrors_ = 0;
  giveUp_ = false;
  heldPacket_ = false;
  resumePending_ = false;
}

}  // namespace kv::bplus
