#include "platform/comms/buffered_port.h"

#include <algorithm>

#include "platform/dos/clock.h"

namespace kv {

namespace {

constexpr uint32_t kPutStringStallMs = 60000;
constexpr uint32_t kUnbufferedPutMs = 1000;

}  // namespace

BufferedPort::BufferedPort(int portNumber, const PortOptions& options, std::unique_ptr<LineDriver> driver)
    : portNumber_(portNumber),
      line_(options.line),
      driver_(std::move(driver)),
      rx_(std::max<size_t>(options.rxBufferSize, 2)),
      tx_(std::max<size_t>(options.txBufferSize, 1)) {
  highMark_ = rx_.Capacity() - rx_.Capacity() / 8;
  lowMark_ = rx_.Capacity() / 2;
}

BufferedPort::~BufferedPort() {
  // Whatever the driver does as it closes, no wait looks at this port again.
  closing_ = true;
  driver_.reset();
}

bool BufferedPort::SetLine(const LineSettings& line) {
  if (!driver_->SetLine(line)) {
    GotError(ecBadLineSetting);
    return false;
  }
  line_ = line;
  return true;
}

void BufferedPort::LineFailed() {
  if (failed_) return;
  failed_ = true;
  GotError(ecLineFailed);
}

// With the flow control below us, reading stops at the high mark so that
// the device's own buffer fills and the driver holds the far end.
size_t BufferedPort::ReceiveLimit() const {
  return (driverFlow_ && flow_ != FlowControl::None) ? highMark_ : rx_.Capacity();
}

// Reads straight into the free part of the ring, as much as the line has.
void BufferedPort::Receive() {
  if (failed_) return;
  const size_t limit = ReceiveLimit();
  const bool inBandFlow = flow_ == FlowControl::Software && !driverFlow_;
  while (rx_.Size() < limit) {
    size_t room = 0;
    uint8_t* to = rx_.WritePiece(room);
    room = std::min(room, limit - rx_.Size());
    long got = driver_->Read(to, room);
    if (got < 0) {
      LineFailed();
      return;
    }
    if (got == 0) break;
    size_t kept = static_cast<size_t>(got);
    if (inBandFlow) {
      kept = 0;
      for (long i = 0; i < got; ++i) {
        uint8_t b = to[i];
        if (b == kXoff || b == kXon) txHeld_ = b == kXoff;
        else to[kept++] = b;
      }
    }
    rx_.Commit(kept);
    bytesReceived_ += static_cast<int64_t>(kept);
  }
}

void BufferedPort::UpdateFlowMarks() {
  if (!rxHeld_ && rx_.Size() >= highMark_) {
    rxHeld_ = true;
    if (flow_ == FlowControl::Hardware) {
      driver_->SetRts(false);
    } else {
      xonXoffPending_ = true;
      xonXoffByte_ = kXoff;
    }
  } else if (rxHeld_ && rx_.Size() <= lowMark_) {
    rxHeld_ = false;
    if (flow_ == FlowControl::Hardware) {
      driver_->SetRts(rts_);
    } else {
      xonXoffPending_ = true;
      xonXoffByte_ = kXon;
    }
  }
}

// The far end holds us with CTS or XOFF (unless the driver does the flow
// control itself).
bool BufferedPort::TransmitHeld() {
  if (driverFlow_) return false;
  if (flow_ == FlowControl::Hardware && !driver_->Cts()) return true;
  return flow_ == FlowControl::Software && txHeld_;
}

// Writes straight from the ring, a piece at a time, until the line takes no
// more.
void BufferedPort::Transmit() {
  if (failed_) return;
  if (xonXoffPending_) {
    long n = driver_->Write(&xonXoffByte_, 1);
    if (n < 0) {
      LineFailed();
      return;
    }
    if (n == 0) return;
    xonXoffPending_ = false;
  }
  txBlocked_ = !tx_.Empty() && TransmitHeld();
  if (txBlocked_) return;
  while (!tx_.Empty()) {
    size_t n = 0;
    const uint8_t* from = tx_.ReadPiece(n);
    long sent = driver_->Write(from, n);
    if (sent < 0) {
      LineFailed();
      return;
    }
    if (sent == 0) break;
    tx_.Consume(static_cast<size_t>(sent));
  }
}

void BufferedPort::Poll() {
  TakeBackReady();
  if (polling_ || closing_) return;
  polling_ = true;
  driver_->Service();
  Receive();
  UpdateReceiveFlow();
  Transmit();
  polling_ = false;
}

void BufferedPort::PollWhenEmpty() {
  // Bytes set out and not yet taken still wait: they stay set out.
  if (rx_.Size() > static_cast<size_t>(readyNext_ - readyStart_)) return;
  TakeBackReady();
  Poll();
}

int BufferedPort::WakeFd(short& events) {
  TakeBackReady();
  if (closing_ || failed_ || polling_) return -1;
  const int fd = driver_->PollFd();
  if (fd < 0) return -1;
  events = 0;
  if (rx_.Size() < ReceiveLimit()) events |= POLLIN;
  if ((!tx_.Empty() && !txBlocked_) || xonXoffPending_ || driver_->PendingOut() > 0) events |= POLLOUT;
  return fd;
}

void BufferedPort::Woken(short) { Poll(); }

bool BufferedPort::CharReady() {
  TakeBackReady();
  PollWhenEmpty();
  return !rx_.Empty();
}

bool BufferedPort::GetChar(uint8_t& c) {
  TakeBackReady();
  PollWhenEmpty();
  ClearStatus();
  if (rx_.Empty()) {
    GotError(ecBufferEmpty);
    return false;
  }
  c = rx_.Pop();
  UpdateReceiveFlow();
  return true;
}

size_t BufferedPort::GetBlock(uint8_t* buf, size_t n) {
  TakeBackReady();
  size_t got = 0;
  if (n == 1 && !rx_.Empty()) {
    *buf = rx_.Pop();
    UpdateReceiveFlow();
    got = 1;
  } else {
    while (got < n) {
      PollWhenEmpty();
      size_t k = rx_.Take(buf + got, n - got);
      UpdateReceiveFlow();
      if (k == 0) break;
      got += k;
    }
  }
  // One byte at a time is how the event step reads a burst: the rest of
  // the buffer's first piece is set out for TakeReady.
  if (n == 1 && got == 1) SetOutReady();
  return got;
}

void BufferedPort::SetOutReady() {
  // While the port holds the far end (only its own flow control does),
  // each byte taken may be the one that lets it go on: those go through
  // GetBlock one by one.
  if (rx_.Empty() || rxHeld_) return;
  size_t n = 0;
  const uint8_t* piece = rx_.ReadPiece(n);
  readyStart_ = readyNext_ = piece;
  readyEnd_ = piece + n;
}

void BufferedPort::SettleReady() {
  rx_.Consume(static_cast<size_t>(readyNext_ - readyStart_));
  readyStart_ = readyNext_ = readyEnd_ = nullptr;
  UpdateReceiveFlow();
}

// A device that has failed ends every wait at once; its error was reported
// when it happened.
bool BufferedPort::EndedByFailure() {
  if (!failed_) return false;
  SetLastStatus(RecordedStatus(ecLineFailed));
  return true;
}

// One turn of a timed wait that found nothing yet: false (with the status
// recorded) when the line failed, the user aborted or the time is up.
bool BufferedPort::KeepWaiting(int64_t deadlineMs) {
  if (EndedByFailure()) return false;
  if (AbortRequested()) {
    GotError(ecUserAbort);
    return false;
  }
  if (TheClock().NowMs() >= deadlineMs) {
    GotError(ecTimeout);
    return false;
  }
  WakeBy(deadlineMs);
  TheClock().Idle();
  return true;
}

bool BufferedPort::GetCharTimeout(uint8_t& c, uint32_t ticks) {
  TakeBackReady();
  ClearStatus();
  const int64_t deadline = TheClock().NowMs() + TicksToMs(ticks);
  for (;;) {
    PollWhenEmpty();
    if (!rx_.Empty()) {
      c = rx_.Pop();
      UpdateReceiveFlow();
      return true;
    }
    if (!KeepWaiting(deadline)) return false;
  }
}

bool BufferedPort::PeekChar(uint8_t& c) {
  TakeBackReady();
  PollWhenEmpty();
  if (rx_.Empty()) return false;
  c = rx_.Front();
  return true;
}

size_t BufferedPort::InBuffUsed() {
  TakeBackReady();
  Poll();
  return rx_.Size();
}

void BufferedPort::FlushIn() {
  TakeBackReady();
  rx_.Clear();
  driver_->FlushIn();
  UpdateReceiveFlow();
  Transmit();
}

// Waits until the transmit buffer has room, or with `empty` until it holds
// nothing (an unbuffered put waits for the bytes before it to leave, as a
// UART's holding register must be free before the next byte).
bool BufferedPort::WaitForRoom(uint32_t ms, bool empty) {
  const int64_t deadline = TheClock().NowMs() + ms;
  for (;;) {
    Poll();
    if (EndedByFailure()) return false;
    if (empty ? tx_.Empty() : !tx_.Full()) return true;
    if (!KeepWaiting(deadline)) return false;
  }
}

bool BufferedPort::PutChar(uint8_t c) {
  Poll();
  if (EndedByFailure()) return false;
  if (!buffered_ && !tx_.Empty() && !WaitForRoom(kUnbufferedPutMs, true)) return false;
  if (!tx_.Push(c)) {
    GotError(ecBufferFull);
    return false;
  }
  Transmit();
  return true;
}

bool BufferedPort::PutCharTimeout(uint8_t c, uint32_t ticks) {
  if (!WaitForRoom(static_cast<uint32_t>(TicksToMs(ticks)), !buffered_)) return false;
  tx_.Push(c);
  Transmit();
  return true;
}

// Into the ring as far as it has room, and on to the line as far as it
// takes them, until neither takes more.
size_t BufferedPort::Queue(const uint8_t* data, size_t n) {
  size_t done = 0;
  while (done < n && !failed_) {
    size_t k = tx_.Put(data + done, n - done);
    done += k;
    const size_t before = tx_.Size();
    Transmit();
    if (k == 0 && tx_.Size() == before) break;
  }
  return done;
}

size_t BufferedPort::PutBlock(const uint8_t* data, size_t n) {
  if (EndedByFailure()) return 0;
  if (!buffered_ && !tx_.Empty()) {
    Transmit();
    if (!tx_.Empty()) return 0;
  }
  return Queue(data, n);
}

bool BufferedPort::PutString(std::string_view s) {
  const auto* data = reinterpret_cast<const uint8_t*>(s.data());
  // Unbuffered, the string as a whole waits for the bytes before it; its
  // own bytes then follow each other as the buffer has room.
  bool empty = !buffered_;
  for (size_t done = 0; done < s.size(); empty = false) {
    if (!WaitForRoom(kPutStringStallMs, empty)) return false;
    done += Queue(data + done, s.size() - done);
  }
  return true;
}

size_t BufferedPort::OutBuffFree() {
  Poll();
  return tx_.Free();
}

size_t BufferedPort::OutBuffUsed() {
  Poll();
  return tx_.Size() + driver_->PendingOut();
}

void BufferedPort::FlushOut() {
  tx_.Clear();
  driver_->FlushOut();
}

void BufferedPort::SetDtr(bool on) {
  Poll();  // bytes queued before the change go first
  dtr_ = on;
  driver_->SetDtr(on);
}

void BufferedPort::SetRts(bool on) {
  Poll();
  rts_ = on;
  // While the hardware flow control holds the far end, RTS stays down; it
  // takes the wished level when the buffer drains.
  if (!(flow_ == FlowControl::Hardware && !driverFlow_ && rxHeld_)) driver_->SetRts(on);
}

bool BufferedPort::Carrier() {
  PollWhenEmpty();
  return driver_->Carrier();
}

bool BufferedPort::Cts() {
  PollWhenEmpty();
  return driver_->Cts();
}

bool BufferedPort::Dsr() {
  PollWhenEmpty();
  return driver_->Dsr();
}

void BufferedPort::SetFlow(FlowControl mode, size_t highMark, size_t lowMark) {
  TakeBackReady();
  // Leaving a mode lets the far end go on.
  if (rxHeld_) {
    if (flow_ == FlowControl::Hardware) driver_->SetRts(rts_);
    if (flow_ == FlowControl::Software) {
      xonXoffPending_ = true;
      xonXoffByte_ = kXon;
    }
  }
  rxHeld_ = false;
  txHeld_ = false;
  flow_ = mode;
  highMark_ = std::clamp<size_t>(highMark, 1, rx_.Capacity());
  lowMark_ = std::min(lowMark, highMark_ - 1);
  driverFlow_ = driver_->SetFlow(mode);
  Poll();
}

void BufferedPort::SetFifo(bool, int) {
  // The Linux serial drivers run the UART FIFOs themselves; nothing to do.
}

void BufferedPort::SendBreak(uint32_t ms) {
  Poll();
  // No data moves while the break is on: the waits it makes leave the port be.
  polling_ = true;
  driver_->Break(ms);
  polling_ = false;
}

}  // namespace kv
