// The waits and sends on a small stand-in for the session engine: the
// in-process line, the receive path, keys as commands at set moments, and
// the abort point as an exception.

#include "session/waits.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/comms/dce_end.h"
#include "platform/comms/event_timer.h"
#include "platform/dos/clock.h"
#include "session/receive_path.h"

namespace kv {
namespace {

struct Left {};  // the stand-in's abort point was taken

// Installed before anything else of the bench is built.
struct ClockFirst {
  ClockFirst() { SetClock(&clock_); }
  ~ClockFirst() { SetClock(nullptr); }
  TestClock clock_{1000000};
};

class Bench : private ClockFirst, public WaitEngine, public ReceiveHost, public TeletypeScreen {
 public:
  Bench() : line_(MakeInProcessLine()), path_(*this), waits_(*this) {
    line_.dce->SetCarrier(true);
    line_.dce->SetService([this] { Serve(); });
    start_ = clock_.NowMs();
  }

  // Host bytes that arrive `ms` after the start.
  void At(int64_t ms, std::string bytes) { schedule_.emplace(ms, std::move(bytes)); }
  // A command the key table gives, at `ms` after the start.
  void KeyAt(int64_t ms, uint16_t command) { keys_.emplace(ms, command); }
  void CarrierDropAt(int64_t ms) { carrierDrop_ = ms; }
  // Echoes every byte sent.
  void EchoAll() { echo_ = true; }
  // Long waits poll in coarser steps of test time.
  void IdleStep(int64_t ms) { clock_.SetIdleStep(ms); }
  int64_t Elapsed() { return clock_.NowMs() - start_; }
  std::string Sent() {
    DteEvent ev;
    while (line_.dce->NextEvent(ev))
      if (ev.kind == DteEvent::Kind::Data) sent_ += ev.data;
    return sent_;
  }

  // WaitEngine.
  void PollSession() override {
    if (Elapsed() > 3LL * 86400 * 1000) throw std::runtime_error("a wait never ended");
    uint8_t c;
    lastCommand_ = 0;
    if (line_.dte->GetChar(c)) {
      lastCommand_ = kCmdCharReceived;
      path_.ReceiveChar(static_cast<char>(c & 0x7F));
      return;
    }
    auto key = keys_.begin();
    if (key != keys_.end() && key->first <= Elapsed()) {
      lastCommand_ = key->second;
      keys_.erase(key);
      return;
    }
    clock_.Idle();
  }
  uint16_t LastCommand() const override { return lastCommand_; }
  bool HandleAbort() override {
    ++aborts;
    if (!armed) return false;
    if (!abortHook || abortHook()) throw Left{};
    return false;
  }
  void HandleTimeout() override {
    timeouts.push_back(Elapsed());
    if (!armed) return;
    if (!timeoutHook || timeoutHook()) throw Left{};
  }
  void SendChar(char c) override { line_.dte->PutCharTimeout(static_cast<uint8_t>(c), 36); }
  ComPort& Port() override { return *line_.dte; }
  int32_t WaitTimeout() const override { return waitTimeout; }
  bool WatchCarrier() const override { return watchCarrier; }
  void ClearWatchCarrier() override { watchCarrier = false; }
  bool InactivityOn() const override { return inactivityOn; }
  ReceiveBuffer& WaitBuffer() override { return path_.WaitBuffer(); }

  // ReceiveHost.
  bool HostTransferAllowed() const override { return false; }
  bool DisplayOff() const override { return false; }
  bool ConferenceOn() const override { return false; }
  bool ScrollbackOn() const override { return false; }
  void PutString(std::string_view text) override { line_.dte->PutString(text); }
  void SendTerminalId() override {}
  void AnswerEnq() override {}
  void RunHostTransfer() override {}
  void ShowPicture() override {}
  TeletypeScreen& Teletype() override { return *this; }
  const SessionErrorProc& ErrorProc() const override { return report_; }

  // TeletypeScreen.
  void Put(char c) override { shown += c; }
  void ClearWindow() override {}
  void ErrorBeep() override {}

  SessionWaits& Waits() { return waits_; }

  bool armed = true;
  std::function<bool()> abortHook;
  std::function<bool()> timeoutHook;
  int32_t waitTimeout = 180;
  bool watchCarrier = false;
  bool inactivityOn = false;
  int aborts = 0;
  std::vector<int64_t> timeouts;
  std::string shown;

 private:
  void Serve() {
    auto due = schedule_.begin();
    while (due != schedule_.end() && due->first <= Elapsed()) {
      line_.dce->Write(due->second);
      due = schedule_.erase(due);
    }
    if (carrierDrop_ >= 0 && Elapsed() >= carrierDrop_) line_.dce->SetCarrier(false);
    if (echo_) {
      DteEvent ev;
      while (line_.dce->NextEvent(ev))
        if (ev.kind == DteEvent::Kind::Data) {
          sent_ += ev.data;
          line_.dce->Write(ev.data);
        }
    }
  }

  InProcessLine line_;
  ReceivePath path_;
  SessionWaits waits_;
  int64_t start_ = 0;
  std::multimap<int64_t, std::string> schedule_;
  std::multimap<int64_t, uint16_t> keys_;
  int64_t carrierDrop_ = -1;
  bool echo_ = false;
  std::string sent_;
  uint16_t lastCommand_ = 0;
  SessionErrorProc report_ = [](uint16_t, std::string_view) {};
};

TEST(WaitsTest, APromptSplitAcrossReadsAndTheFirstRegisteredWins) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // arriving 1 second apart
    uint16_t index;
    std::string buffer;  // WaitBuffer after the wait
  } cases[] = {
      {"split", {"Host Name CIS\r\nUser I", "D:"}, 1, "\r\nUser ID:"},
      {"both end in ':', ID: first", {"junk\r\nID:"}, 1, "\r\nID:"},
      {"only the second", {"Name:"}, 2, "Name:"},
      {"one character a read", {"I", "D", ":"}, 1, "ID:"},
  };
  for (const Case& c : cases) {
    Bench b;
    b.At(0, "before the wait ID:");  // emptied when the wait starts
    for (size_t i = 0; i < c.pieces.size(); ++i) b.At(1000 * static_cast<int64_t>(i + 1), c.pieces[i]);
    b.PollSession();
    while (b.Port().CharReady()) b.PollSession();
    b.Waits().AddPrompt("ID:", 1);
    b.Waits().AddPrompt(":", 2);
    uint16_t index = 99;
    EXPECT_TRUE(b.Waits().WaitForPrompt(index)) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
    EXPECT_TRUE(b.Waits().Prompts().Empty()) << c.name;
    std::string buffer = b.WaitBuffer().Text();
    EXPECT_EQ(buffer.substr(buffer.size() - std::min(buffer.size(), c.buffer.size())), c.buffer) << c.name;
  }
}

TEST(WaitsTest, WaitsLingerTwoTicksUnlessMoreArrives) {
  Bench b;
  b.At(0, "OK");
  b.Waits().AddPrompt("OK", 1);
  uint16_t index = 0;
  b.Waits().WaitForPrompt(index);
  EXPECT_GE(b.Elapsed(), TicksToMs(2));
  EXPECT_LT(b.Elapsed(), TicksToMs(2) + 50);

  Bench more;
  more.At(0, "OK!");
  EXPECT_TRUE(more.Waits().WaitForText("OK"));
  EXPECT_LT(more.Elapsed(), 20) << "the next character was already there";
  EXPECT_TRUE(more.Port().CharReady()) << "and was not read";
}

TEST(WaitsTest, WaitForCharTimesOutWithoutTheHook) {
  struct Case {
    int32_t timeout;
    int64_t seconds;
  } cases[] = {{180, 180}, {5, 5}, {0, 86400}};
  for (const Case& c : cases) {
    Bench b;
    b.IdleStep(c.timeout == 0 ? 1000 : 10);
    b.waitTimeout = c.timeout;
    b.At(1000, "abc");
    EXPECT_FALSE(b.Waits().WaitForChar('!')) << c.timeout;
    EXPECT_GE(b.Elapsed(), c.seconds * 1000) << c.timeout;
    EXPECT_LT(b.Elapsed(), c.seconds * 1000 + 1100) << c.timeout;
    EXPECT_TRUE(b.timeouts.empty()) << "the time-out hook is not asked";
  }
  Bench hit;
  hit.At(2000, "xy!z");
  EXPECT_TRUE(hit.Waits().WaitForChar('!'));
  EXPECT_EQ(hit.WaitBuffer().Text(), "xy!");
}

TEST(WaitsTest, PromptAndTextWaitsAskTheTimeoutHookAndGoOn) {
  Bench b;
  b.waitTimeout = 10;
  b.timeoutHook = [] { return false; };
  b.At(25000, "done!");
  EXPECT_TRUE(b.Waits().WaitForText("!"));
  EXPECT_EQ(b.timeouts.size(), 2u) << "after 10 and 20 seconds";

  Bench none;
  none.waitTimeout = 0;
  none.IdleStep(1000);
  none.At(3 * 3600 * 1000, "ID:");
  EXPECT_TRUE(none.Waits().WaitForText("ID:")) << "no time-out at all";
  EXPECT_TRUE(none.timeouts.empty());

  Bench leaves;
  leaves.waitTimeout = 10;
  leaves.timeoutHook = [] { return true; };
  EXPECT_THROW(leaves.Waits().WaitForText("never"), Left);
}

TEST(WaitsTest, CarrierDropDuringAWait) {
  struct Case {
    const char* name;
    bool armed;
    bool hookAborts;
    bool left;
  } cases[] = {
      {"hook aborts", true, true, true},
      {"hook declines: the carrier is not watched again", true, false, false},
      {"abort point disarmed", false, true, false},
  };
  for (const Case& c : cases) {
    Bench b;
    b.armed = c.armed;
    b.watchCarrier = true;
    b.abortHook = [&] { return c.hookAborts; };
    b.CarrierDropAt(1000);
    b.At(5000, "!");
    if (c.left) {
      EXPECT_THROW(b.Waits().WaitForText("!"), Left) << c.name;
      EXPECT_GE(b.Elapsed(), 1500) << "the loss is tested again after 500 ms";
    } else {
      EXPECT_TRUE(b.Waits().WaitForText("!")) << c.name;
      EXPECT_FALSE(b.watchCarrier) << c.name;
    }
    EXPECT_EQ(b.aborts, 1) << c.name;
  }

  Bench unwatched;
  unwatched.CarrierDropAt(0);
  unwatched.At(1000, "!");
  EXPECT_TRUE(unwatched.Waits().WaitForText("!"));
  EXPECT_EQ(unwatched.aborts, 0) << "the carrier is watched only when asked";
}

TEST(WaitsTest, EscDuringAWait) {
  // Declined: the wait goes on and its time-out starts again in full.
  Bench b;
  b.waitTimeout = 10;
  b.abortHook = [] { return false; };
  b.timeoutHook = [] { return false; };
  b.KeyAt(8000, kCmdAbortRequest);
  b.At(30000, "!");
  EXPECT_TRUE(b.Waits().WaitForText("!"));
  ASSERT_GE(b.timeouts.size(), 1u);
  EXPECT_GE(b.timeouts[0], 18000);
  EXPECT_LT(b.timeouts[0], 18100);

  Bench aborts;
  aborts.abortHook = [] { return true; };
  aborts.KeyAt(100, kCmdAbortRequest);
  aborts.Waits().AddPrompt("!", 1);
  EXPECT_THROW({ uint16_t i; aborts.Waits().WaitForPrompt(i); }, Left);

  Bench charWait;
  charWait.waitTimeout = 10;
  charWait.abortHook = [] { return false; };
  charWait.KeyAt(8000, kCmdAbortRequest);
  EXPECT_FALSE(charWait.Waits().WaitForChar('!'));
  EXPECT_GE(charWait.Elapsed(), 18000) << "the character wait restarts its timer too";
}

TEST(WaitsTest, ANestedWaitSeesOnlyItsOwnPrompts) {
  Bench b;
  b.At(1000, "Inner>");
  b.At(2000, "Outer:");
  bool nested = false;
  uint16_t inner = 0;
  b.abortHook = [&] {
    nested = true;
    b.Waits().AddPrompt(">", 7);
    EXPECT_TRUE(b.Waits().WaitForPrompt(inner));
    return false;
  };
  b.KeyAt(500, kCmdAbortRequest);
  b.Waits().AddPrompt(":", 1);
  b.Waits().AddPrompt("Outer:", 2);
  uint16_t outer = 0;
  EXPECT_TRUE(b.Waits().WaitForPrompt(outer));
  EXPECT_TRUE(nested);
  EXPECT_EQ(inner, 7);
  EXPECT_EQ(outer, 1);
}

TEST(WaitsTest, SendLineEchoWithAndWithoutEcho) {
  Bench b;
  b.EchoAll();
  b.Waits().SendLineEcho("SET BRIEF!");
  EXPECT_EQ(b.WaitBuffer().Text(), "SET BRIEF!\r") << "the 10 characters and the CR";
  EXPECT_EQ(b.Sent(), "SET BRIEF!\r");

  // Longer than the wait buffer keeps: its own count still ends the wait.
  Bench longer;
  longer.EchoAll();
  std::string text(255, 'x');
  longer.Waits().SendEcho(text);
  EXPECT_EQ(longer.WaitBuffer().Size(), 251u);
  EXPECT_LT(longer.Elapsed(), 10000);

  // No echo at all, inactivity timer off: the wait time-out asks the hook.
  Bench silent;
  silent.waitTimeout = 30;
  silent.timeoutHook = [] { return true; };
  EXPECT_THROW(silent.Waits().SendLineEcho("HELLO"), Left);
  EXPECT_EQ(silent.timeouts.size(), 1u);
  EXPECT_GE(silent.timeouts[0], 30000);

  // Esc does not end an echo send.
  Bench esc;
  esc.abortHook = [] { return true; };
  esc.KeyAt(100, kCmdAbortRequest);
  esc.At(2000, "HI\r");
  esc.Waits().SendLineEcho("HI");
  EXPECT_EQ(esc.aborts, 0);

  // A lost carrier is noticed.
  Bench dropped;
  dropped.watchCarrier = true;
  dropped.abortHook = [] { return true; };
  dropped.CarrierDropAt(1000);
  EXPECT_THROW(dropped.Waits().SendLineEcho("HI"), Left);
}

TEST(WaitsTest, SendRawAndSendLine) {
  Bench b;
  b.Waits().SendRaw("AB");
  b.Waits().SendLine("OFF");
  EXPECT_EQ(b.Sent(), "ABOFF\r");
}

}  // namespace
}  // namespace kv
