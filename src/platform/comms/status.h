#pragma once
// Status codes of the serial-communications layer. A code is recorded as the
// port's last status 10000 above its base value (ecTimeout is recorded as
// 12923) and shown by the base value (code % 10000). Base values below 2900
// are DOS and I/O results; 9980..9999 belong to the B+ transfer layer.

#include <string>

namespace kv {

enum CommStatus : int {
  ecOk = 0,

  // DOS and I/O results used by the port layer itself.
  ecOutOfMemory = 8,

  // Line and UART conditions.
  ecOverrun = 2901,          // more data than the receive side could hold
  ecParityError = 2902,
  ecFramingError = 2903,
  ecBreakReceived = 2904,
  ecBufferFull = 2910,       // transmit buffer has no room
  ecBufferEmpty = 2911,      // a get with nothing received
  ecNoCarrier = 2920,
  ecLineFailed = 2921,       // the device or the connection failed or closed
  ecTimeout = 2923,          // shown as "Timed out waiting for data"
  ecUserAbort = 2926,

  // Opening and setting up a port.
  ecBadPortNumber = 2930,
  ecPortNotFound = 2931,     // device or host not reachable
  ecPortInUse = 2932,
  ecNoPermission = 2933,
  ecBadLineSetting = 2934,   // speed or framing the device cannot do
  ecBadPortSpec = 2935,      // a KVCOMn value that names nothing usable
  ecNotOpen = 2936,

  // Protocol conditions that transfer layers record through the port.
  ecCancelRequested = 9902,
  ecDuplicateBlock = 9903,
  ecWrongBlock = 9904,
  ecEndOfFile = 9908,
  ecFileRenamed = 9910,
  ecFileExists = 9911,
  ecUnexpectedChar = 9914,
  ecBadCheck = 9915,
  ecModemError = 9950,
};

inline constexpr int kStatusBias = 10000;

// The value kept as the last status for a base code (0 stays 0; a value that
// already carries the bias is kept as it is).
inline int RecordedStatus(int code) { return code == 0 || code >= kStatusBias ? code : code + kStatusBias; }
// The value shown for a recorded code.
inline int BaseStatus(int code) { return code % kStatusBias; }

// The text for a status code, recorded or base; empty when the layer has no
// text for it (the caller then shows the number alone).
std::string StatusText(int code);

}  // namespace kv
