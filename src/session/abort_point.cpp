/*
 * Runs a body so that Leave can end it from any call depth by throwing SessionAbort, which Run
 * turns into its return value.
 */
#include "session/abort_point.h"

namespace kv {

int AbortPoint::Run(const std::function<void()>& body) {
  struct Disarm {
    AbortPoint& p;
    bool was;
    // Puts back the earlier state rather than false, so a nested Run leaves the outer point armed.
    ~Disarm() { p.armed_ = was; }
  } disarm{*this, armed_};
  armed_ = true;
  try {
    body();
  } catch (const SessionAbort& abort) {
    return abort.value;
  }
  return 0;
}

bool AbortPoint::Leave() {
  if (!armed_) return false;
  throw SessionAbort{};
}

}  // namespace kv
