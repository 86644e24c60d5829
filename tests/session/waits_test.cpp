// The waits and sends on the session rig.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/comms/com_port.h"
#include "session/rig.h"
#include "session/session_window.h"

namespace kv {
namespace {

constexpr uint16_t kEscKey = 0x011B;

// The rig with hooks that record what they were asked.
struct Talk {
  // Carrier is raised before any wait, so tests that watch it start connected. Both hooks capture
  // this, so a Talk must stay where it was built.
  Talk() {
    rig.host().SetCarrier(true);
    // Answering true makes the wait leave through the abort point, so Run gives 1. Answering false
    // lets the wait go on, and the hook is asked again one time-out later.
    w().SetTimeoutHook([this](SessionWindow&) {
      timeouts.push_back(rig.Now());
      return timeoutAborts;
    });
    // abortHook is read at the moment of the call, so a test may set it after construction. With
    // none set the answer is true, which agrees to the abort.
    w().SetAbortHook([this](SessionWindow&) {
      ++aborts;
      return abortHook ? abortHook() : true;
    });
  }
  SessionWindow& w() { return rig.window(); }
  void CarrierDropAt(int64_t ms) {
    rig.At(ms, [this] { rig.host().SetCarrier(false); });
  }
  // Runs body with the abort point armed: 0 returned, 1 left through it.
  int Run(const std::function<void()>& body) { return rig.Armed(body); }

  test::SessionRig rig;
  bool timeoutAborts = true;
  std::function<bool()> abortHook;
  std::vector<int64_t> timeouts;
  int aborts = 0;
};

TEST(PromptMatchTest, NewestCharacterAndThePromptAnywhere) {
  struct Case {
    const char* buffer;
    const char* prompt;
    bool match;
  } cases[] = {
      {"User ID:", "ID:", true},
      {"ID: x", "ID:", false},      // the newest character is not ':'
      {"OK then OCK", "OK", true},  // OK stands earlier, a later K ends it
      {"then K", "OK", false},
      {"abc", "", false},           // an empty prompt never matches
      {"", ":", false},
      {"\n!", "\n!", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PromptMatches(c.buffer, c.prompt), c.match) << c.buffer << " / " << c.prompt;
}

// Both prompts end in ':', so "ID:" satisfies both and the one registered first gives its index,
// 1; "Name:" satisfies the second alone and gives 2. In the split case the ':' arriving at 2000 ms
// completes a prompt begun in the earlier read.
TEST(WaitsTest, APromptSplitAcrossReadsAndTheFirstRegisteredWins) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // arriving a second apart
    uint16_t index;
    std::string bufferEnd;            // how WaitBuffer ends after the wait
  } cases[] = {
      {"split", {"Host Name CIS\r\nUser I", "D:"}, 1, "\r\nUser ID:"},
      {"both end in ':', ID: registered first", {"junk\r\nID:"}, 1, "\r\nID:"},
      {"only the second", {"Name:"}, 2, "Name:"},
      {"one character a read", {"I", "D", ":"}, 1, "ID:"},
  };
  for (const Case& c : cases) {
    Talk t;
    t.rig.HostSends("before the wait ID:");  // the wait empties its buffer first
    // The pause comes before any prompt is registered and gives the early text time to arrive.
    // Were it still in the buffer later, its "ID:" followed by "Name:" would give index 1 in the
    // third case instead of 2.
    t.rig.Guarded([&] { t.w().PauseTicks(1); });
    for (size_t i = 0; i < c.pieces.size(); ++i) t.rig.HostSendsAt(1000 * static_cast<int64_t>(i + 1), c.pieces[i]);
    t.w().AddPrompt("ID:", 1);
    t.w().AddPrompt(":", 2);
    uint16_t index = 99;
    bool got = false;
    t.rig.Guarded([&] { got = t.w().WaitForPrompt(index); });
    EXPECT_TRUE(got) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
    EXPECT_TRUE(t.w().Prompts().empty()) << c.name;
    std::string_view buffer = t.w().WaitBuffer();
    // The min keeps the start position from wrapping below zero when the buffer is shorter than
    // the expected ending; the whole buffer is then compared.
    EXPECT_EQ(buffer.substr(buffer.size() - std::min(buffer.size(), c.bufferEnd.size())), c.bufferEnd) << c.name;
    EXPECT_EQ(buffer.find("before"), std::string::npos) << c.name;
  }
}

TEST(WaitsTest, AMatchLingersTwoTicksUnlessMoreHasArrived) {
  Talk t;
  t.rig.HostSends("OK");
  t.w().AddPrompt("OK", 1);
  uint16_t index = 0;
  t.rig.Guarded([&] { t.w().WaitForPrompt(index); });
  EXPECT_GE(t.rig.Now(), TicksToMs(2));
  EXPECT_LT(t.rig.Now(), TicksToMs(2) + 50);

  Talk more;
  more.rig.HostSends("OK!");
  more.rig.Guarded([&] { more.w().WaitForText("OK"); });
  EXPECT_LT(more.rig.Now(), 50) << "the next character was already there";
  EXPECT_TRUE(more.rig.port().CharReady()) << "and was not read";
}

// The character wait reports a time-out by returning false, so Run gives 0 although the hook here
// would have agreed to leave. A time-out of 0 still ends, after 86400 seconds, which is one day.
TEST(WaitsTest, WaitForCharTimesOutWithoutAskingTheHook) {
  struct Case {
    int32_t timeout;
    int64_t seconds;
  } cases[] = {{180, 180}, {5, 5}, {0, 86400}};
  for (const Case& c : cases) {
    Talk t;
    // At 10 ms a step, a simulated day would take 8,640,000 idle steps; at 1000 ms it takes
    // 86,400. The coarse step is also why the upper bound below allows 1100 ms.
    t.rig.clock().SetIdleStep(c.timeout == 0 ? 1000 : 10);
    t.w().SetWaitTimeout(c.timeout);
    t.rig.HostSendsAt(1000, "abc");
    bool got = true;
    EXPECT_EQ(t.Run([&] { got = t.w().WaitForChar('!'); }), 0) << c.timeout;
    EXPECT_FALSE(got) << c.timeout;
    EXPECT_GE(t.rig.Now(), c.seconds * 1000) << c.timeout;
    EXPECT_LT(t.rig.Now(), c.seconds * 1000 + 1100) << c.timeout;
    EXPECT_TRUE(t.timeouts.empty()) << "the time-out hook is not asked";
  }
  Talk hit;
  hit.rig.HostSendsAt(2000, "xy!z");
  bool got = false;
  hit.rig.Guarded([&] { got = hit.w().WaitForChar('!'); });
  EXPECT_TRUE(got);
  EXPECT_EQ(hit.w().WaitBuffer(), "xy!");
}

TEST(WaitsTest, PromptAndTextWaitsAskTheTimeoutHook) {
  Talk declined;
  declined.w().SetWaitTimeout(10);
  declined.timeoutAborts = false;
  // The text comes at 25 s, after the questions at 10 s and 20 s and before one at 30 s could be
  // asked.
  declined.rig.HostSendsAt(25000, "done!");
  EXPECT_EQ(declined.Run([&] { declined.w().WaitForText("!"); }), 0);
  EXPECT_EQ(declined.timeouts.size(), 2u) << "after 10 and 20 seconds, then it goes on";

  Talk none;
  none.w().SetWaitTimeout(0);
  none.rig.clock().SetIdleStep(1000);
  // 30 hours lies beyond the day at which the character wait gives up, so this shows that 0 sets
  // no limit here.
  none.rig.HostSendsAt(30 * 3600 * 1000LL, "ID:");
  EXPECT_EQ(none.Run([&] { none.w().WaitForText("ID:"); }), 0);
  EXPECT_TRUE(none.timeouts.empty()) << "time-out 0: no time-out at all";

  Talk leaves;
  leaves.w().SetWaitTimeout(10);
  leaves.w().AddPrompt("never", 1);
  bool after = false;
  EXPECT_EQ(leaves.Run([&] {
    uint16_t i;
    leaves.w().WaitForPrompt(i);
    after = true;
  }), 1);
  EXPECT_FALSE(after) << "nothing after the wait runs";
}

// A loss at 1000 ms is tested again 500 ms later and then put to the abort hook. If the hook
// declines, or no abort point is armed, kWatchCarrier is cleared and the wait goes on until the
// text at 5000 ms.
TEST(WaitsTest, CarrierDropDuringAWait) {
  struct Case {
    const char* name;
    bool armed;
    bool hookAborts;
    int result;
  } cases[] = {
      {"hook aborts", true, true, 1},
      {"hook declines: the carrier is not watched again", true, false, 0},
      {"abort point disarmed", false, true, 0},
  };
  for (const Case& c : cases) {
    Talk t;
    t.w().SetFlag(kWatchCarrier, true);
    t.abortHook = [&] { return c.hookAborts; };
    t.CarrierDropAt(1000);
    t.rig.HostSendsAt(5000, "!");
    auto wait = [&] { t.w().WaitForText("!"); };
    // Guarded runs the wait without an armed abort point. Its false becomes -1, which matches no
    // expected result, so a wait that did not finish fails the check.
    int result = c.armed ? t.Run(wait) : (t.rig.Guarded(wait) ? 0 : -1);
    EXPECT_EQ(result, c.result) << c.name;
    if (c.result == 1) {
      EXPECT_GE(t.rig.Now(), 1500) << "the loss is tested again after 500 ms";
      EXPECT_LT(t.rig.Now(), 1600);
    } else {
      EXPECT_FALSE(t.w().Flag(kWatchCarrier)) << c.name;
      EXPECT_GE(t.rig.Now(), 5000) << c.name;
    }
    EXPECT_EQ(t.aborts, c.armed ? 1 : 0) << c.name;
  }

  Talk back;  // a carrier that comes back within 500 ms is no loss
  back.w().SetFlag(kWatchCarrier, true);
  back.CarrierDropAt(1000);
  back.rig.At(1200, [&] { back.rig.host().SetCarrier(true); });
  back.rig.HostSendsAt(3000, "!");
  EXPECT_EQ(back.Run([&] { back.w().WaitForText("!"); }), 0);
  EXPECT_EQ(back.aborts, 0);

  Talk unwatched;
  unwatched.CarrierDropAt(0);
  unwatched.rig.HostSendsAt(1000, "!");
  EXPECT_EQ(unwatched.Run([&] { unwatched.w().WaitForText("!"); }), 0);
  EXPECT_EQ(unwatched.aborts, 0) << "watched only while asked";
}

TEST(WaitsTest, EscDuringAWait) {
  // Declined: the wait goes on and its time-out starts again in full.
  Talk declined;
  declined.w().SetWaitTimeout(10);
  declined.timeoutAborts = false;
  declined.abortHook = [] { return false; };
  // Esc at 8 s restarts the 10 s time-out, so the first question comes at 18 s and not at 10 s.
  declined.rig.KeyAt(8000, kEscKey);
  declined.rig.HostSendsAt(30000, "!");
  EXPECT_EQ(declined.Run([&] { declined.w().WaitForText("!"); }), 0);
  EXPECT_EQ(declined.aborts, 1);
  ASSERT_GE(declined.timeouts.size(), 1u);
  EXPECT_GE(declined.timeouts[0], 18000);
  EXPECT_LT(declined.timeouts[0], 18100);

  Talk agreed;
  agreed.rig.KeyAt(100, kEscKey);
  agreed.w().AddPrompt("!", 1);
  EXPECT_EQ(agreed.Run([&] {
    uint16_t i;
    agreed.w().WaitForPrompt(i);
  }), 1);

  Talk disarmed;  // nobody is asked
  disarmed.rig.KeyAt(100, kEscKey);
  disarmed.rig.HostSendsAt(1000, "!");
  EXPECT_TRUE(disarmed.rig.Guarded([&] { disarmed.w().WaitForText("!"); }));
  EXPECT_EQ(disarmed.aborts, 0);

  Talk charWait;
  charWait.w().SetWaitTimeout(10);
  charWait.abortHook = [] { return false; };
  charWait.rig.KeyAt(8000, kEscKey);
  bool got = true;
  EXPECT_EQ(charWait.Run([&] { got = charWait.w().WaitForChar('!'); }), 0);
  EXPECT_FALSE(got);
  EXPECT_GE(charWait.rig.Now(), 18000) << "the character wait restarts its timer too";
}

// Esc at 500 ms makes the abort hook run a wait of its own inside the outer one. "Inner>" at 1000
// ms ends it with 7, the hook declines, and the outer wait resumes. "Outer:" at 2000 ms then fits
// both outer prompts, and the first registered gives 1.
TEST(WaitsTest, ANestedWaitSeesOnlyItsOwnPrompts) {
  Talk t;
  t.rig.HostSendsAt(1000, "Inner>");
  t.rig.HostSendsAt(2000, "Outer:");
  uint16_t inner = 0;
  bool nested = false;
  t.abortHook = [&] {
    nested = true;
    t.w().AddPrompt(">", 7);
    t.w().WaitForPrompt(inner);
    return false;
  };
  t.rig.KeyAt(500, kEscKey);
  t.w().AddPrompt(":", 1);
  t.w().AddPrompt("Outer:", 2);
  uint16_t outer = 0;
  EXPECT_EQ(t.Run([&] { t.w().WaitForPrompt(outer); }), 0);
  EXPECT_TRUE(nested);
  EXPECT_EQ(inner, 7) << "the nested wait did not take the outer prompts";
  EXPECT_EQ(outer, 1) << "and the outer wait kept its own";
}

// An echo send ends when as many characters have come back as were sent, the CR included: 10 + 1 =
// 11 in the first case.
TEST(WaitsTest, SendLineEchoWithAndWithoutEcho) {
  Talk t;
  t.rig.EchoHost();
  t.Run([&] { t.w().SendLineEcho("SET BRIEF!"); });
  EXPECT_EQ(t.w().WaitBuffer(), "SET BRIEF!\r") << "the 10 characters and the CR";
  EXPECT_EQ(t.rig.HostReceived(), "SET BRIEF!\r");

  // Longer than the wait buffer keeps: its own count still ends the wait.
  Talk longer;
  longer.rig.EchoHost();
  EXPECT_EQ(longer.Run([&] { longer.w().SendEcho(std::string(255, 'x')); }), 0);
  EXPECT_EQ(longer.w().WaitBuffer().size(), 251u);
  EXPECT_LT(longer.rig.Now(), 10000);

  // No echo, inactivity timer off: the wait time-out asks the hook.
  Talk silent;
  silent.w().SetWaitTimeout(30);
  EXPECT_EQ(silent.Run([&] { silent.w().SendLineEcho("HELLO"); }), 1);
  ASSERT_EQ(silent.timeouts.size(), 1u);
  EXPECT_GE(silent.timeouts[0], 30000);

  // With the inactivity timer on, that timer is the one that asks.
  Talk inactive;
  inactive.w().SetWaitTimeout(30);
  inactive.w().SetInactivityTimer(true);
  // The 30 s wait time-out would have come first; a single question near 180 s shows that it stays
  // silent while the inactivity timer is on.
  EXPECT_EQ(inactive.Run([&] { inactive.w().SendLineEcho("HELLO"); }), 1);
  ASSERT_EQ(inactive.timeouts.size(), 1u);
  // 180 seconds of BIOS ticks: a few tens of milliseconds short of 180 s.
  EXPECT_GE(inactive.timeouts[0], 179900);
  EXPECT_LT(inactive.timeouts[0], 181000);

  // Esc does not end an echo send.
  Talk esc;
  esc.rig.KeyAt(100, kEscKey);
  esc.rig.HostSendsAt(2000, "HI\r");
  EXPECT_EQ(esc.Run([&] { esc.w().SendLineEcho("HI"); }), 0);
  EXPECT_EQ(esc.aborts, 0);

  // A lost carrier is noticed.
  Talk dropped;
  dropped.w().SetFlag(kWatchCarrier, true);
  dropped.CarrierDropAt(1000);
  EXPECT_EQ(dropped.Run([&] { dropped.w().SendLineEcho("HI"); }), 1);
  EXPECT_EQ(dropped.aborts, 1);
}

// Neither send waits for an echo, so both work with a silent host and outside Run. SendLine adds
// one CR; SendRaw adds nothing.
TEST(WaitsTest, SendRawAndSendLine) {
  Talk t;
  t.w().SendRaw("AB");
  t.w().SendLine("OFF");
  EXPECT_EQ(t.rig.HostReceived(), "ABOFF\r");
}

}  // namespace
}  // namespace kv
