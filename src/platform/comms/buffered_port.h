#pragma once
// A ComPort over a LineDriver: the receive and transmit buffers (rings, so
// nothing pending is ever moved), flow control with the buffer marks, the
// timed waits and the status handling that every back end shares. A back
// end supplies only the driver. A port whose driver has a descriptor is a
// wake source: while the program idles, it takes in what arrives and sends
// what is queued, as the UART's interrupt did.

#include <memory>

#include "platform/comms/com_port.h"
#include "platform/comms/ring_buffer.h"
#include "platform/dos/wake.h"

namespace kv {

class LineDriver {
 public:
  virtual ~LineDriver() = default;
  // Up to `n` bytes that have arrived: the count, 0 when none, -1 when the
  // line has failed (device error, connection closed).
  virtual long Read(uint8_t* buf, size_t n) = 0;
  // Offers `n` bytes: the count taken (0 when the line can take none now),
  // -1 when the line has failed.
  virtual long Write(const uint8_t* buf, size_t n) = 0;
  virtual bool SetLine(const LineSettings& line) = 0;
  virtual void SetDtr(bool on) = 0;
  virtual void SetRts(bool on) = 0;
  virtual bool Carrier() = 0;
  virtual bool Cts() = 0;
  virtual bool Dsr() = 0;
  // False when the line cannot tell the carrier (see ComPort).
  virtual bool CarrierSignal() { return true; }
  virtual void Break(uint32_t ms) = 0;
  // Flow control done below the port (the kernel's termios or a network
  // serial server): true when the driver took it on, false when the port
  // must do it in its own buffers.
  virtual bool SetFlow(FlowControl mode) = 0;
  // Drops whatever the driver itself still holds in the given direction.
  virtual void FlushIn() {}
  virtual void FlushOut() {}
  // Called once per poll before any data moves.
  virtual void Service() {}
  // The descriptor the line's data arrives on, -1 when there is none (an
  // in-process line) or nothing more can come (a hang-up seen).
  virtual int PollFd() const { return -1; }
  // Bytes the driver took and still holds for the line.
  virtual size_t PendingOut() const { return 0; }
};

class BufferedPort : public ComPort, private WakeSource {
 public:
  BufferedPort(int portNumber, const PortOptions& options, std::unique_ptr<LineDriver> driver);
  ~BufferedPort() override;

  int PortNumber() const override { return portNumber_; }
  LineSettings Line() const override { return line_; }
  bool SetLine(const LineSettings& line) override;

  bool CharReady() override;
  bool GetChar(uint8_t& c) override;
  bool GetCharTimeout(uint8_t& c, uint32_t ticks) override;
  bool PeekChar(uint8_t& c) override;
  size_t GetBlock(uint8_t* buf, size_t n) override;
  size_t InBuffUsed() override;
  size_t InBuffSize() const override { return rx_.Capacity(); }
  void FlushIn() override;

  bool PutChar(uint8_t c) override;
  bool PutCharTimeout(uint8_t c, uint32_t ticks) override;
  size_t PutBlock(const uint8_t* data, size_t n) override;
  bool PutString(std::string_view s) override;
  size_t OutBuffFree() override;
  size_t OutBuffUsed() override;
  void FlushOut() override;
  void SetBuffered(bool on) override { buffered_ = on; }

  void SetDtr(bool on) override;
  void SetRts(bool on) override;
  bool Dtr() const override { return dtr_; }
  bool Rts() const override { return rts_; }
  bool Carrier() override;
  bool HasCarrierSignal() override { return driver_->CarrierSignal(); }
  bool Cts() override;
  bool Dsr() override;

  void SetFlow(FlowControl mode, size_t highMark, size_t lowMark) override;
  FlowControl Flow() const override { return flow_; }
  bool HasFifo() const override { return true; }
  void SetFifo(bool on, int rxTrigger) override;
  void SendBreak(uint32_t ms) override;

  int64_t BytesReceived() const override { return bytesReceived_; }
  void Poll() override;

  LineDriver& Driver() { return *driver_; }

 private:
  int WakeFd(short& events) override;
  void Woken(short revents) override;

  void Receive();
  size_t ReceiveLimit() const;
  void Transmit();
  bool TransmitHeld();
  // Tells the far end to stop or go on as the buffer fills and drains (only
  // while the port does the flow control itself).
  void UpdateReceiveFlow() {
    if (flow_ != FlowControl::None && !driverFlow_) UpdateFlowMarks();
  }
  void UpdateFlowMarks();
  bool WaitForRoom(uint32_t ms, bool empty);
  size_t Queue(const uint8_t* data, size_t n);
  void LineFailed();
  bool EndedByFailure();
  bool KeepWaiting(int64_t deadlineMs);
  // Polls the line when the receive buffer is empty.
  void PollWhenEmpty();
  // The bytes set out for TakeReady: the taken ones leave the buffer, the
  // others stay at its front.
  void TakeBackReady() {
    if (readyStart_) SettleReady();
  }
  void SettleReady();
  void SetOutReady();

  int portNumber_;
  LineSettings line_;
  std::unique_ptr<LineDriver> driver_;
  RingBuffer rx_;
  const uint8_t* readyStart_ = nullptr;  // where the bytes set out began
  RingBuffer tx_;
  bool buffered_ = true;
  bool dtr_ = true;
  bool rts_ = true;
  FlowControl flow_ = FlowControl::None;
  bool driverFlow_ = false;   // the driver does the flow control
  size_t highMark_ = 0;
  size_t lowMark_ = 0;
  bool rxHeld_ = false;       // we told the far end to stop
  bool txHeld_ = false;       // the far end sent XOFF
  bool xonXoffPending_ = false;
  uint8_t xonXoffByte_ = 0;
  bool failed_ = false;
  int64_t bytesReceived_ = 0;
  bool polling_ = false;      // inside Poll or a break: waits leave the port be
  bool closing_ = false;
  bool txBlocked_ = false;    // queued bytes held back by the flow control
};

}  // namespace kv
