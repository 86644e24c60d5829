#pragma once
// The session's abort point: the place in the dispatcher to which an agreed
// abort or time-out returns, abandoning every pass, step, script and wait
// called since. It is realised as an exception that only Run catches.

#include <functional>

namespace kv {

// Thrown to leave through the abort point. Deliberately not derived from
// std::exception, so that handlers for ordinary errors never take it; no
// catch (...) may swallow it. Destructors met on the way may free memory and
// close files, but must send, log and draw nothing.
struct SessionAbort {
  int value = 1;
};

class AbortPoint {
 public:
  bool Armed() const { return armed_; }

  // Runs body with the point armed. 0 when body returned, 1 when it was left
  // through the point. The point is disarmed again on every way out.
  int Run(const std::function<void()>& body);

  // Leaves through the point; only while it is armed (else returns false and
  // nothing happens).
  bool Leave();

 private:
  bool armed_ = false;
};

}  // namespace kv
