/*
 * Decides when a prompt really ends the service's output, and polls the session until one does.
 * WaitForFinalPrompt gives PollWhileFlowing a test to run after each received character: it
 * compares the tail of the wait buffer, then listens for silence on the port. The buffer is not
 * cleared here, so the caller can still examine the text before the prompt.
 */
#include "passes/mail_waits.h"

#include "passes/step.h"
#include "platform/comms/event_timer.h"
#include "platform/dos/clock.h"
#include "session/session_window.h"

namespace kv {

namespace {

constexpr int64_t kOneDaySeconds = 86400;

// A time-out of 0 starts a timer of 86400 seconds, but PollWhileFlowing ignores its expiry then,
// so such a wait has no limit.
int64_t WaitSeconds(int32_t timeout) { return timeout > 0 ? timeout : kOneDaySeconds; }

bool EndsWithPrompt(std::string_view buffer, std::string_view prompt) {
  if (buffer.ends_with(prompt)) return true;
  // When the prompt character arrives during the linger, the match on the bare prompt fails; this
  // form matches once that character is in the buffer.
  return !buffer.empty() && buffer.back() == kPromptChar && buffer.substr(0, buffer.size() - 1).ends_with(prompt);
}

bool LineStaysQuiet(SessionWindow& w) {
  EventTimer linger;
  linger.StartTicks(kPromptLingerTicks);
  while (!linger.Expired()) {
    if (w.Port().CharReady()) return false;
    TheClock().Idle();
  }
  return true;
}

}  // namespace

bool PromptEndsText(SessionWindow& w, std::string_view prompt) {
  return EndsWithPrompt(w.WaitBuffer().view(), prompt) && LineStaysQuiet(w);
}

void PollWhileFlowing(SessionWindow& w, const std::function<bool()>& done) {
  EventTimer timer;
  timer.StartSeconds(WaitSeconds(w.WaitTimeout()));
  for (;;) {
    if (w.WaitTimeout() > 0 && timer.Expired()) {
      w.HandleTimeout();
      timer.StartSeconds(WaitSeconds(w.WaitTimeout()));
    }
    w.PollSession();
    if (w.LastCommand() == kCmdReceived) {
      timer.StartSeconds(WaitSeconds(w.WaitTimeout()));
      if (done()) return;
    } else if (w.LastCommand() == kCmdAbort) {
      w.HandleAbort();
      timer.StartSeconds(WaitSeconds(w.WaitTimeout()));
    }
  }
}

size_t WaitForFinalPrompt(SessionWindow& w, std::initializer_list<std::string_view> prompts) {
  size_t hit = 0;
  PollWhileFlowing(w, [&] {
    size_t i = 0;
    for (std::string_view p : prompts) {
      if (PromptEndsText(w, p)) {
        hit = i;
        return true;
      }
      ++i;
    }
    return false;
  });
  return hit;
}

}  // namespace kv
