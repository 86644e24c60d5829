#include "platform/comms/com_port.h"

#include "platform/dos/clock.h"

namespace kv {

namespace {

constexpr int64_t kMsPerDay = 86400000;

}  // namespace

// Rounded up, so that a wait of n ticks never ends before n ticks.
int64_t TicksToMs(int64_t ticks) { return (ticks * kMsPerDay + kTicksPerDay - 1) / kTicksPerDay; }
int64_t MsToTicks(int64_t ms) { return ms * kTicksPerDay / kMsPerDay; }

void ComPort::GotError(int code) {
  if (code == 0) {
    lastStatus_ = 0;
    return;
  }
  lastStatus_ = RecordedStatus(code);
  if (errorProc_) {
    int handed = lastStatus_;
    errorProc_(*this, handed);
  }
}

}  // namespace kv
