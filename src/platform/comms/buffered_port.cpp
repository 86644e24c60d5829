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
      rxSize_(std::max<size_t>(options.rxBufferSize, 2)),
      txSize_(std::max<size_t>(options.txBufferSize, 1)) {
  highMark_ = rxSize_ - rxSize_ / 8;
  lowMark_ = rxSize_ / 2;
}

BufferedPort::~BufferedPort() = default;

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

void BufferedPort::Receive() {
  if (failed_) return;
  // With the flow control below us, reading stops at the high mark so that the
  // device's own buffer fills and the driver holds the far end.
  size_t limit = (driverFlow_ && flow_ != FlowControl::None) ? highMark_ : rxSize_;
  const bool inBandFlow = flow_ == FlowControl::Software && !driverFlow_;
  uint8_t buf[512];
  while (rx_.size() < limit) {
    size_t want = std::min(sizeof buf, limit - rx_.size());
    long got = driver_->Read(buf, want);
    if (got < 0) {
      LineFailed();
      return;
    }
    if (got == 0) break;
    for (long i = 0; i < got; ++i) {
      uint8_t b = buf[i];
      if (inBandFlow && (b == kXoff || b == kXon)) {
        txHeld_ = b == kXoff;
        continue;
      }
      rx_.push_back(b);
      ++bytesReceived_;
    }
  }
}

void BufferedPort::UpdateReceiveFlow() {
  if (flow_ == FlowControl::None || driverFlow_) return;
  if (!rxHeld_ && rx_.size() >= highMark_) {
    rxHeld_ = true;
    if (flow_ == FlowControl::Hardware) {
      driver_->SetRts(false);
    } else {
      xonXoffPending_ = true;
      xonXoffByte_ = kXoff;
    }
  } else if (rxHeld_ && rx_.size() <= lowMark_) {
    rxHeld_ = false;
    if (flow_ == FlowControl::Hardware) {
      driver_->SetRts(rts_);
    } else {
      xonXoffPending_ = true;
      xonXoffByte_ = kXon;
    }
  }
}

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
  if (!driverFlow_) {
    if (flow_ == FlowControl::Hardware && !driver_->Cts()) return;
    if (flow_ == FlowControl::Software && txHeld_) return;
  }
  uint8_t buf[1024];
  while (!tx_.empty()) {
    size_t n = std::min(sizeof buf, tx_.size());
    std::copy_n(tx_.begin(), n, buf);
    long sent = driver_->Write(buf, n);
    if (sent < 0) {
      LineFailed();
      return;
    }
    if (sent == 0) break;
    tx_.erase(tx_.begin(), tx_.begin() + sent);
  }
}

void BufferedPort::Poll() {
  if (polling_) return;
  polling_ = true;
  driver_->Service();
  Receive();
  UpdateReceiveFlow();
  Transmit();
  polling_ = false;
}

bool BufferedPort::CharReady() {
  Poll();
  return !rx_.empty();
}

bool BufferedPort::GetChar(uint8_t& c) {
  Poll();
  ClearStatus();
  if (rx_.empty()) {
    GotError(ecBufferEmpty);
    return false;
  }
  c = rx_.front();
  rx_.pop_front();
  UpdateReceiveFlow();
  return true;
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
  TheClock().Idle();
  return true;
}

bool BufferedPort::GetCharTimeout(uint8_t& c, uint32_t ticks) {
  ClearStatus();
  const int64_t deadline = TheClock().NowMs() + TicksToMs(ticks);
  for (;;) {
    Poll();
    if (!rx_.empty()) {
      c = rx_.front();
      rx_.pop_front();
      UpdateReceiveFlow();
      return true;
    }
    if (!KeepWaiting(deadline)) return false;
  }
}

bool BufferedPort::PeekChar(uint8_t& c) {
  Poll();
  if (rx_.empty()) return false;
  c = rx_.front();
  return true;
}

size_t BufferedPort::InBuffUsed() {
  Poll();
  return rx_.size();
}

void BufferedPort::FlushIn() {
  rx_.clear();
  driver_->FlushIn();
  UpdateReceiveFlow();
  Transmit();
}

// Waits until the transmit buffer has room (and, unbuffered, until it is
// empty, as a UART whose holding register must be free before the next byte).
bool BufferedPort::WaitForRoom(uint32_t ms) {
  const int64_t deadline = TheClock().NowMs() + ms;
  for (;;) {
    Poll();
    if (EndedByFailure()) return false;
    if (buffered_ ? tx_.size() < txSize_ : tx_.empty()) return true;
    if (!KeepWaiting(deadline)) return false;
  }
}

bool BufferedPort::PutChar(uint8_t c) {
  Poll();
  if (EndedByFailure()) return false;
  if (!buffered_ && !tx_.empty() && !WaitForRoom(kUnbufferedPutMs)) return false;
  if (tx_.size() >= txSize_) {
    GotError(ecBufferFull);
    return false;
  }
  tx_.push_back(c);
  Transmit();
  return true;
}

bool BufferedPort::PutCharTimeout(uint8_t c, uint32_t ticks) {
  if (!WaitForRoom(static_cast<uint32_t>(TicksToMs(ticks)))) return false;
  tx_.push_back(c);
  Transmit();
  return true;
}

bool BufferedPort::PutString(std::string_view s) {
  for (char ch : s) {
    if (!WaitForRoom(kPutStringStallMs)) return false;
    tx_.push_back(static_cast<uint8_t>(ch));
    Transmit();
  }
  return true;
}

size_t BufferedPort::OutBuffFree() {
  Poll();
  return txSize_ - tx_.size();
}

size_t BufferedPort::OutBuffUsed() {
  Poll();
  return tx_.size();
}

void BufferedPort::FlushOut() {
  tx_.clear();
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
  Poll();
  return driver_->Carrier();
}

bool BufferedPort::Cts() {
  Poll();
  return driver_->Cts();
}

bool BufferedPort::Dsr() {
  Poll();
  return driver_->Dsr();
}

void BufferedPort::SetFlow(FlowControl mode, size_t highMark, size_t lowMark) {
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
  highMark_ = std::clamp<size_t>(highMark, 1, rxSize_);
  lowMark_ = std::min(lowMark, highMark_ - 1);
  driverFlow_ = driver_->SetFlow(mode);
  Poll();
}

void BufferedPort::SetFifo(bool, int) {
  // The Linux serial drivers run the UART FIFOs themselves; nothing to do.
}

void BufferedPort::SendBreak(uint32_t ms) {
  Poll();
  driver_->Break(ms);
}

}  // namespace kv
