/*
 * Formats readings of TheClock() as fixed-width text, with a fresh reading on each call. Numbers
 * are padded to two digits and the year keeps its last two, so 1993 prints as 93.
 */
#include "shared/dates.h"

#include <cstdio>

#include "platform/dos/clock.h"

namespace kv {

std::string DateString() {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  DosDate d = TheClock().Date();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%s-%02d", d.day, kMonths[(d.month - 1) % 12], d.year % 100);
  return buf;
}

std::string TimeString() {
  DosTime t = TheClock().Time();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

}  // namespace kv
