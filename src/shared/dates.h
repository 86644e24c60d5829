#pragma once
// Today's date and the time of day as the system writes them.

#include <string>

namespace kv {

// Today's date as "dd-Mmm-yy" ("05-Mar-93") and the time as "hh:mm:ss", both
// from TheClock().
std::string DateString();
std::string TimeString();

}  // namespace kv
