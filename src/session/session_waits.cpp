// The waits and sends of the session window. All of them run on the event
// step, so while they wait received characters are still shown, logged,
// captured and filtered, and the file transfer can still take over.

#include "platform/dos/clock.h"
#include "platform/dos/wake.h"
#include "session/session_window.h"

namespace kv {

namespace {

constexpr char kCr = 0x0D;
constexpr int64_t kOneDaySeconds = 86400;
constexpr uint32_t kCarrierRetestMs = 500;
constexpr uint32_t kLingerTicks = 2;

// The wait timer's length: the wait time-out, or one day when it is 0.
int64_t WaitTimerSeconds(int32_t timeout) { return timeout > 0 ? timeout : kOneDaySeconds; }

// The timer of a wait, looked at after every step that received nothing and
// after every 64th that received a character: a burst of text does not read
// the clock for each character (that costs more than the character), and an
// idle wait still wakes when the timer ends.
class WaitTimer {
 public:
  explicit WaitTimer(int32_t timeout) { Restart(timeout); }
  void Restart(int32_t timeout) { timer_.StartSeconds(WaitTimerSeconds(timeout)); }
  bool Expired(bool received) {
    if (received && (++burst_ & 63) != 0) {
      WakeBy(timer_.EndMs());
      return false;
    }
    return timer_.Expired();
  }

 private:
  EventTimer timer_;
  uint32_t burst_ = 0;
};

}  // namespace

void SessionWindow::AddPrompt(std::string_view text, uint8_t index) {
  if (text.size() > kPromptTextLimit) text = text.substr(0, kPromptTextLimit);
  prompts_.push_back(PromptNode{std::string(text), index});
}

inline void SessionWindow::WatchTheCarrier() {
  if (Flag(kWatchCarrier) && !port_.Carrier()) [[unlikely]]
    CarrierLost();
}

void SessionWindow::CarrierLost() {
  DelayMs(kCarrierRetestMs);
  if (port_.Carrier()) return;
  HandleAbort();
  // Declined: the carrier is not watched again until the connection sets
  // the flag anew.
  SetFlag(kWatchCarrier, false);
}

void SessionWindow::Linger() {
  // Gives a character on its way the chance to arrive before the caller
  // sends; it is not read here.
  EventTimer linger;
  linger.StartTicks(kLingerTicks);
  while (!linger.Expired() && !port_.CharReady()) TheClock().Idle();
}

template <typename Matches>
bool SessionWindow::WaitUntil(Matches matches) {
  BeginWait();
  waitBuffer_.clear();
  WaitTimer timer(waitTimeout_);
  bool received = false;
  for (;;) {
    if (waitTimeout_ > 0 && timer.Expired(received)) {
      HandleTimeout();
      timer.Restart(waitTimeout_);
    }
    WatchTheCarrier();
    PollSession();
    received = LastCommand() == kCmdReceived;
    if (LastCommand() == kCmdAbort) {
      HandleAbort();
      timer.Restart(waitTimeout_);
    } else if (received && matches(waitBuffer_.view())) {
      Linger();
      return true;
    }
  }
}

bool SessionWindow::WaitForPrompt(uint16_t& index) {
  index = 0;
  std::vector<PromptNode> mine;
  mine.swap(prompts_);
  const PromptNode* hit = nullptr;
  bool result = WaitUntil([&](std::string_view buffer) {
    hit = FirstMatch(buffer, mine);
    return hit != nullptr;
  });
  index = hit->index;
  // Prompts registered meanwhile by code run from a hook belong to no wait.
  prompts_.clear();
  return result;
}

bool SessionWindow::WaitForText(std::string_view text) {
  std::string wanted(text);
  return WaitUntil([&](std::string_view buffer) { return PromptMatches(buffer, wanted); });
}

bool SessionWindow::WaitForChar(char c) {
  waitBuffer_.clear();
  WaitTimer timer(waitTimeout_);
  bool received = false;
  for (;;) {
    if (timer.Expired(received)) return false;
    PollSession();
    received = LastCommand() == kCmdReceived;
    if (LastCommand() == kCmdAbort) {
      HandleAbort();
      timer.Restart(waitTimeout_);
    } else if (received && !waitBuffer_.empty() && waitBuffer_.back() == c) {
      return true;
    }
  }
}

void SessionWindow::SendRaw(std::string_view text) {
  SendBatch batch(*this);
  for (char c : text) SendChar(c);
}

void SessionWindow::SendLine(std::string_view text) {
  SendBatch batch(*this);
  SendRaw(text);
  SendChar(kCr);
}

void SessionWindow::SendEcho(std::string_view text) {
  BeginWait();
  waitBuffer_.clear();
  uint64_t start = waitCount_;
  SendRaw(text);
  // Counted apart from the buffer, which keeps only 251 characters.
  WaitTimer timer(waitTimeout_);
  bool received = false;
  while (waitCount_ - start < text.size()) {
    if (!Flag(kInactivityOn) && timer.Expired(received)) {
      HandleTimeout();
      timer.Restart(waitTimeout_);
    }
    WatchTheCarrier();
    PollSession();
    received = LastCommand() == kCmdReceived;
  }
}

void SessionWindow::SendLineEcho(std::string_view text) {
  std::string line(text);
  line += kCr;
  SendEcho(line);
}

void SessionWindow::SendSecretLine(std::string_view text) {
  BeginSecretEcho();
  SendLine(text);
}

}  // namespace kv
