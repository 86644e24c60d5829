#pragma once
// The serial port as the online program sees it: the DTE side of a line to a
// modem. Every back end (a tty device, a network serial server, a raw TCP
// line, the in-process pair of the tests) offers this one interface.
//
// There are no interrupts: an operation that finds the receive buffer empty
// (or the transmit buffer full) first moves whatever the line has ready
// between the device and the port's own buffers, as much as there is room
// for, and every timed wait idles on TheClock().Idle(), so on the test clock
// a long time-out passes at once. While the program idles, a port on a
// descriptor takes in what arrives (platform/dos/wake.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/comms/status.h"

namespace kv {

struct LineSettings {
  uint32_t baud = 2400;
  char parity = 'N';  // 'N', 'E', 'O', 'M', 'S'
  int dataBits = 8;   // 5..8
  int stopBits = 1;   // 1 or 2
};

struct PortOptions {
  LineSettings line;
  size_t rxBufferSize = 4096;
  size_t txBufferSize = 4096;
};

enum class FlowControl { None, Hardware, Software };

inline constexpr uint8_t kXon = 0x11;
inline constexpr uint8_t kXoff = 0x13;

// BIOS ticks (about 18.2 a second) to milliseconds and back.
int64_t TicksToMs(int64_t ticks);
int64_t MsToTicks(int64_t ms);

class ComPort {
 public:
  // Called with the recorded status on every error the port records. The
  // procedure may change the code it is handed; the port's last status keeps
  // the recorded value.
  using ErrorProc = std::function<void(ComPort& port, int& code)>;
  // Asked on every pass of a timed wait; true ends the wait with ecUserAbort.
  using AbortProc = std::function<bool()>;

  virtual ~ComPort() = default;

  virtual int PortNumber() const = 0;  // 0 is COM1
  virtual LineSettings Line() const = 0;
  virtual bool SetLine(const LineSettings& line) = 0;

  // Receiving.
  virtual bool CharReady() = 0;
  // The next received byte; false (ecBufferEmpty) when there is none.
  virtual bool GetChar(uint8_t& c) = 0;
  // Waits up to `ticks` for a byte; false with ecTimeout or ecUserAbort.
  virtual bool GetCharTimeout(uint8_t& c, uint32_t ticks) = 0;
  // The next received byte without taking it.
  virtual bool PeekChar(uint8_t& c) = 0;
  // Takes up to n received bytes that are ready now: the count, 0 when
  // there are none (no status is recorded then).
  virtual size_t GetBlock(uint8_t* buf, size_t n) = 0;
  // GetBlock(&c, 1) == 1, without a call through the interface while the
  // back end has bytes set out for it (inline: the session's event step
  // takes a burst a byte at a time).
  bool TakeReady(uint8_t& c) {
    if (readyNext_ != readyEnd_) {
      c = *readyNext_++;
      return true;
    }
    return GetBlock(&c, 1) == 1;
  }
  virtual size_t InBuffUsed() = 0;
  virtual size_t InBuffSize() const = 0;
  virtual void FlushIn() = 0;

  // Transmitting.
  // Queues one byte; false (ecBufferFull) when the transmit buffer is full.
  virtual bool PutChar(uint8_t c) = 0;
  // Waits up to `ticks` for room; false with ecTimeout or ecUserAbort.
  virtual bool PutCharTimeout(uint8_t c, uint32_t ticks) = 0;
  // Queues as many of n bytes as there is room for now and starts them on
  // their way: the count (unbuffered, 0 while bytes before them wait).
  virtual size_t PutBlock(const uint8_t* data, size_t n) = 0;
  // Queues every byte, waiting for room as needed (bounded by the flow
  // control: gives up with ecTimeout after a minute without progress). The
  // bytes go to the line in pieces as large as the buffer and the line take.
  virtual bool PutString(std::string_view s) = 0;
  virtual size_t OutBuffFree() = 0;
  // Bytes not yet handed to the line (the device's own queue included).
  virtual size_t OutBuffUsed() = 0;
  virtual void FlushOut() = 0;
  // Unbuffered: a put first waits until the bytes before it have left, as a
  // UART put waits for its holding register to be free.
  virtual void SetBuffered(bool on) = 0;

  // Modem-control lines.
  virtual void SetDtr(bool on) = 0;
  virtual void SetRts(bool on) = 0;
  virtual bool Dtr() const = 0;
  virtual bool Rts() const = 0;
  virtual bool Carrier() = 0;
  // False on a line that cannot tell the carrier (a pty, a raw TCP line, a
  // Telnet server that refused the COM-port option): Carrier() then only
  // says the line is open, and a modem's hang-up shows only in its words.
  virtual bool HasCarrierSignal() = 0;
  virtual bool Cts() = 0;
  virtual bool Dsr() = 0;

  // Flow control with the receive buffer's marks: at `highMark` bytes waiting
  // the far end is told to stop (RTS dropped or XOFF sent), at `lowMark` to
  // go on again.
  virtual void SetFlow(FlowControl mode, size_t highMark, size_t lowMark) = 0;
  virtual FlowControl Flow() const = 0;
  // Receive FIFO of a 16550A; the Linux drivers manage their own.
  virtual bool HasFifo() const = 0;
  virtual void SetFifo(bool on, int rxTrigger) = 0;

  virtual void SendBreak(uint32_t ms) = 0;

  // Every byte taken from the line since the port was opened.
  virtual int64_t BytesReceived() const = 0;

  // Moves data between the line and the buffers now.
  virtual void Poll() = 0;

  // Status, common to all back ends.
  int LastStatus() const { return lastStatus_; }
  void SetLastStatus(int code) { lastStatus_ = code; }
  void ClearStatus() { lastStatus_ = 0; }
  // Records `code` (biased by 10000 unless it already is) and calls the error
  // procedure with it. Code 0 only clears the status.
  void GotError(int code);
  void SetErrorProc(ErrorProc proc) { errorProc_ = std::move(proc); }
  void SetAbortProc(AbortProc proc) { abortProc_ = std::move(proc); }

 protected:
  bool AbortRequested() { return abortProc_ && abortProc_(); }

  // Received bytes a back end has set out for TakeReady, the next ones in
  // order; it takes back the ones not taken before any other operation on
  // what it has received.
  const uint8_t* readyNext_ = nullptr;
  const uint8_t* readyEnd_ = nullptr;

 private:
  int lastStatus_ = 0;
  ErrorProc errorProc_;
  AbortProc abortProc_;
};

}  // namespace kv
