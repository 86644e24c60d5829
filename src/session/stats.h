#pragma once
// The session statistics that the closing lines of the activity log carry:
// the time online, the characters received and the characters per second.

#include <cstdint>
#include <string>

namespace kv {

// "hh:mm:ss, N chars, Ccps". A session of 5 seconds or less (or one whose
// timer is not running) shows "00:00:00" and 0 cps whatever the count.
std::string SessionStatsText(bool timerRunning, int64_t seconds, int32_t chars, int32_t& cps);

// The statistics of the running session: the time online from elapsed-time
// timer 3 and the session's count of received characters.
void SessionStats(std::string& text, int32_t& cps);

}  // namespace kv
