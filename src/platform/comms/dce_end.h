#pragma once
// The far side of a serial line, where a modem (or the simulated service)
// sits: it sees what the DTE sends, in order with the DTE's line changes, and
// drives carrier detect, CTS and DSR. The in-process pair hands one out; the
// network listeners of the simulated service build the same events from the
// Telnet COM-port commands.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/comms/com_port.h"

namespace kv {

struct DteEvent {
  enum class Kind {
    Data,   // `data` holds the bytes, in the order sent
    Dtr,    // `on` is the new level
    Rts,    // `on` is the new level
    Break,  // the DTE sent a break of `ms` milliseconds
    Line,   // `line` holds the new speed and framing
    Closed, // the DTE closed the port (its DTR and RTS dropped before)
  };
  Kind kind = Kind::Data;
  std::string data;
  bool on = false;
  uint32_t ms = 0;
  LineSettings line;
  int64_t atMs = 0;  // TheClock().NowMs() when it happened
};

class DceEnd {
 public:
  virtual ~DceEnd() = default;
  // The next thing the DTE did; false when nothing is waiting.
  virtual bool NextEvent(DteEvent& event) = 0;
  // Sends bytes to the DTE.
  virtual void Write(std::string_view bytes) = 0;
  // Bytes written that the DTE has not taken yet.
  virtual size_t Unread() const = 0;

  virtual bool Dtr() const = 0;
  virtual bool Rts() const = 0;
  virtual bool DteOpen() const = 0;
  virtual LineSettings Line() const = 0;

  virtual void SetCarrier(bool on) = 0;
  // A line without a carrier signal (as a pty or a raw TCP line): the DTE
  // then reads the carrier as present whatever SetCarrier says.
  virtual void SetCarrierSignal(bool present) = 0;
  virtual void SetCts(bool on) = 0;
  virtual void SetDsr(bool on) = 0;
  virtual bool Carrier() const = 0;

  // Called whenever the DTE polls the line, so a single-threaded far end runs
  // inside the DTE's waits as a UART interrupt would. Not re-entered.
  virtual void SetService(std::function<void()> service) = 0;
};

struct InProcessLine {
  std::unique_ptr<ComPort> dte;
  std::unique_ptr<DceEnd> dce;
};

// A DTE port and its far end joined in memory. Bytes cross at once (flow
// control and the DTE's buffer size still hold them back); the port is open
// with DTR and RTS raised, carrier down, CTS and DSR up. Either end may be
// destroyed first.
InProcessLine MakeInProcessLine(int portNumber = 0, const PortOptions& options = {});

}  // namespace kv
