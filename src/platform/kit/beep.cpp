/*
 * Holds one beep for the whole program and sounds it on request, if set.
 */
#include "platform/kit/beep.h"

#include <utility>

namespace kv {

namespace {
std::function<void()>& Beep() {
  static std::function<void()> beep;
  return beep;
}
}  // namespace

void SetKitBeep(std::function<void()> beep) { Beep() = std::move(beep); }

void KitBeep() {
  if (Beep()) Beep()();
}

}  // namespace kv
