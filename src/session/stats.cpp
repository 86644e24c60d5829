/*
 * Formats the session's closing statistics; SessionStats supplies the running timer and character
 * count, and SessionStatsText does the arithmetic.
 */
#include "session/stats.h"

#include "session/activity_log.h"
#include "session/online_ui.h"
#include "session/session_context.h"

namespace kv {

std::string SessionStatsText(bool timerRunning, int64_t seconds, int32_t chars, int32_t& cps) {
  std::string text = "00:00:00";
  cps = 0;
  if (timerRunning && seconds > 5) {
    text = ElapsedText(seconds);
    // Whole division drops the fraction: 1000 characters in 7 seconds give 142. The test above
    // keeps the divisor at 6 or more.
    cps = static_cast<int32_t>(chars / seconds);
  }
  text += ", " + std::to_string(chars) + " chars, " + std::to_string(cps) + "cps";
  if (text.size() > 255) text.resize(255);
  return text;
}

void SessionStats(std::string& text, int32_t& cps) {
  OnlineUi& ui = TheOnlineUi();
  text = SessionStatsText(ui.TimerRunning(kTimeOnlineTimer), ui.TimerSeconds(kTimeOnlineTimer),
                          TheSession().charsReceived, cps);
}

}  // namespace kv
