#include "session/waits.h"

#include <string>

#include "platform/comms/com_port.h"
#include "platform/comms/event_timer.h"
#include "platform/dos/clock.h"

namespace kv {

namespace {

constexpr char kCr = 0x0D;

// The wait timer's length: the wait time-out, or one day when it is 0.
int64_t TimerSeconds(int32_t timeout) {
  return timeout > 0 ? timeout : SessionWaits::kOneDaySeconds;
}

}  // namespace

void SessionWaits::WatchTheCarrier() {
  if (!engine_.WatchCarrier() || engine_.Port().Carrier()) return;
  DelayMs(kCarrierRetestMs);
  if (engine_.Port().Carrier()) return;
  engine_.HandleAbort();
  // Declined: the carrier is not watched again until the connection sets
  // the flag anew.
  engine_.ClearWatchCarrier();
}

void SessionWaits::Linger() {
  // Gives a character that is on its way the chance to arrive before the
  // caller sends; it is not read here.
  EventTimer linger;
  linger.StartTicks(kLingerTicks);
  while (!linger.Expired() && !engine_.Port().CharReady()) TheClock().Idle();
}

template <typename Matches>
bool SessionWaits::WaitUntil(Matches matches) {
  engine_.WaitBuffer().Clear();
  EventTimer timer;
  timer.StartSeconds(TimerSeconds(engine_.WaitTimeout()));
  for (;;) {
    if (engine_.WaitTimeout() > 0 && timer.Expired()) {
      engine_.HandleTimeout();
      timer.StartSeconds(TimerSeconds(engine_.WaitTimeout()));
    }
    WatchTheCarrier();
    engine_.PollSession();
    uint16_t command = engine_.LastCommand();
    if (command == kCmdAbortRequest) {
      engine_.HandleAbort();
      timer.StartSeconds(TimerSeconds(engine_.WaitTimeout()));
    } else if (command == kCmdCharReceived && !engine_.WaitBuffer().Empty() &&
               matches(engine_.WaitBuffer().Text())) {
      Linger();
      return true;
    }
  }
}

bool SessionWaits::WaitForPrompt(uint16_t& index) {
  index = 0;
  PromptList mine = prompts_.Take();
  const Prompt* hit = nullptr;
  bool result = WaitUntil([&](std::string_view buffer) {
    hit = mine.Match(buffer);
    return hit != nullptr;
  });
  index = hit->index;
  // Prompts registered meanwhile (by code run from a hook) belong to no
  // wait.
  prompts_.Clear();
  return result;
}

bool SessionWaits::WaitForText(std::string_view text) {
  std::string wanted(text);
  return WaitUntil([&](std::string_view buffer) { return PromptMatches(buffer, wanted); });
}

bool SessionWaits::WaitForChar(char c) {
  engine_.WaitBuffer().Clear();
  EventTimer timer;
  timer.StartSeconds(TimerSeconds(engine_.WaitTimeout()));
  for (;;) {
    if (timer.Expired()) return false;
    engine_.PollSession();
    uint16_t command = engine_.LastCommand();
    if (command == kCmdAbortRequest) {
      engine_.HandleAbort();
      timer.StartSeconds(TimerSeconds(engine_.WaitTimeout()));
    } else if (command == kCmdCharReceived && !engine_.WaitBuffer().Empty() &&
               engine_.WaitBuffer().Newest() == c) {
      return true;
    }
  }
}

void SessionWaits::SendRaw(std::string_view text) {
  for (char c : text) engine_.SendChar(c);
}

void SessionWaits::SendLine(std::string_view text) {
  SendRaw(text);
  engine_.SendChar(kCr);
}

void SessionWaits::SendEcho(std::string_view text) {
  ReceiveBuffer& buffer = engine_.WaitBuffer();
  buffer.Clear();
  SendRaw(text);
  // Counted apart from the buffer, which keeps only 251 characters.
  EventTimer timer;
  timer.StartSeconds(TimerSeconds(engine_.WaitTimeout()));
  while (buffer.Appended() < text.size()) {
    if (!engine_.InactivityOn() && timer.Expired()) {
      engine_.HandleTimeout();
      timer.StartSeconds(TimerSeconds(engine_.WaitTimeout()));
    }
    WatchTheCarrier();
    engine_.PollSession();
  }
}

void SessionWaits::SendLineEcho(std::string_view text) {
  std::string line(text);
  line += kCr;
  SendEcho(line);
}

}  // namespace kv
