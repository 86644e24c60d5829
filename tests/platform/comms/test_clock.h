#pragma once
// Installs a test clock for the life of a test.

#include "platform/dos/clock.h"

namespace kv {

class ScopedTestClock {
 public:
  ScopedTestClock() { SetClock(&clock); }
  ~ScopedTestClock() { SetClock(nullptr); }
  TestClock clock{1000000};
};

}  // namespace kv
