/*
 * Reduces port status codes to their base and passes on those the user should see.
 */
#include "session/comm_errors.h"

#include "platform/comms/status.h"

namespace kv {

bool IsSilentCommStatus(int code) {
  switch (BaseStatus(code)) {
    case ecOk:
    case ecParityError:
    case ecFramingError:
    case ecTimeout:
    case ecUserAbort:
      return true;
    default:
      return false;
  }
}

void ReportCommError(int& code, const SessionErrorProc& report) {
  // The caller's code is rewritten even when nothing is reported.
  code = BaseStatus(code);
  if (IsSilentCommStatus(code) || !report) return;
  report(static_cast<uint16_t>(code), StatusText(code));
}

ComPort::ErrorProc CommErrorReporter(SessionErrorProc report) {
  // The lambda owns its copy of report, so it stays valid after this function returns.
  return [report = std::move(report)](ComPort&, int& code) { ReportCommError(code, report); };
}

}  // namespace kv
