#pragma once
// The serial port's error procedure during a session: line noise, time-outs
// and user aborts while waiting stay silent; everything else reaches the
// user through the session's error procedure.

#include "platform/comms/com_port.h"
#include "session/capture.h"

namespace kv {

// True for the codes never shown: 0, parity, framing, time-out waiting for
// data, user abort while waiting.
bool IsSilentCommStatus(int code);

// code := code mod 10000; unless silent, reports the port layer's text for
// it with the code.
void ReportCommError(int& code, const SessionErrorProc& report);

// ReportCommError as a port's error procedure.
ComPort::ErrorProc CommErrorReporter(SessionErrorProc report);

}  // namespace kv
