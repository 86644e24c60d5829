/*
 * Drives a session window with queued keys and a simulated far end, on a simulated clock, and
 * checks the commands, buffers, screen cells and log lines that result. Input goes through the key
 * table to a command, which the window then carries out; single events are tested with
 * NextSessionEvent and PollSession, whole loops with ProcessSession. Code that may abort runs
 * under Armed, which gives 0 when the body finishes and 1 when an abort leaves it. The later tests
 * cover the rig itself, a window that cannot be made and the parts plugged into a session.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comms/com_port.h"
#include "platform/screen/key_codes.h"
#include "session/rig.h"
#include "session/scratch_dir.h"
#include "session/session_window.h"
#include "shared/config/colour_sets.h"
#include "shared/ui/furniture.h"

namespace kv {
namespace {

using test::SessionRig;

// Key codes in the BIOS form: scan code in the high byte, character in the low byte. Keys without
// a character, such as Alt-X, have a zero low byte. The mouse events use codes of the same shape
// and so pass through the same table.
constexpr uint16_t kEsc = 0x011B, kAltX = 0x2D00, kAltT = 0x1400, kAltS = 0x1F00, kAltE = 0x1200, kF10 = 0x4400,
                   kMouseRelease = 0xEF00, kMousePress = 0xE800, kHome = 0x4700, kLeft = 0x4B00, kDel = 0x5300,
                   kCtrlRight = 0x7400;

TEST(KeyTableA, PackedBytes) {
  KeyTable table = KeyTableA();
  const std::vector<uint8_t>& t = table.Bytes();
  ASSERT_EQ(t.size(), 102u);
  std::vector<uint8_t> used = {2, 0x1B, 181,           //
                               3, 0, 0x2D, 4,   3, 0, 0x14, 182, 3, 0, 0x1F, 183, 3, 0, 0xEF, 6,
                               3, 0, 0xE8, 134, 3, 0, 0x44, 210, 3, 0, 0x12, 181, 3, 0, 0x47, 8,
                               3, 0, 0x4F, 9,   3, 0, 0x4B, 10,  3, 0, 0x4D, 11,  3, 0, 0x52, 30,
                               3, 0, 0x53, 25,  3, 0, 0x73, 16,  3, 0, 0x74, 17,  0};
  ASSERT_EQ(used.size(), 64u);
  // The table occupies 64 of its 102 bytes. The remaining 38 must be zero and are the room Bind
  // uses below.
  EXPECT_EQ(table.Used(), 64u);
  EXPECT_EQ(std::vector<uint8_t>(t.begin(), t.begin() + 64), used);
  for (size_t i = 64; i < t.size(); ++i) EXPECT_EQ(t[i], 0) << i;
  // The spare room takes bindings added at run time.
  EXPECT_TRUE(table.Bind(0x3B00, 31));
  EXPECT_EQ(table.Lookup(0x3B00), 31);
  EXPECT_EQ(AutoModeProcessor().Options(), 0x20);
}

TEST(SessionEngine, KeysReachTheLoopAsTheirCommands) {
  struct {
    uint16_t key;
    uint16_t command;
  } cases[] = {{kEsc, 181},         {kAltE, 181},        {kAltT, 182}, {kAltS, 183}, {kAltX, 4},
               {kF10, 210},         {kMouseRelease, 6},  {kMousePress, 134},          {kHome, 8},
               {kLeft, 10},         {kDel, 25},          {kCtrlRight, 17},            {0x1E61, 1},  // 'a'
               {0x3B00, 0}};        // F1: no binding
  // A new rig for each key keeps toggles such as Alt-T from carrying over to the next case.
  for (const auto& c : cases) {
    SessionRig rig;
    rig.Key(c.key);
    uint16_t key = 0;
    // The command is returned and the raw key comes back through the reference. An unbound
    // character still gives command 1, while an unbound key without a character gives 0; the key
    // is reported in both cases.
    EXPECT_EQ(rig.window().NextSessionEvent(key), c.command) << std::hex << c.key;
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(rig.window().LastKey(), c.key);
  }
}

// In the first row five commands pass through the loop without ending it, and Alt-X then does. An
// empty key queue shows that it did not stop at an earlier one.
TEST(SessionEngine, ProcessSessionEndsOnlyOnTheCommandsThatEndIt) {
  struct {
    std::vector<uint16_t> keys;
    uint16_t last;
  } cases[] = {
      {{kEsc, kHome, kLeft, kDel, kAltE, kAltX}, 4},
      {{kEsc, kF10}, 210},
      {{kMouseRelease}, 6},
      {{kMousePress}, 134},
  };
  for (const auto& c : cases) {
    SessionRig rig;
    for (uint16_t k : c.keys) rig.Key(k);
    ASSERT_TRUE(rig.Guarded([&] { rig.window().ProcessSession(); }));
    EXPECT_EQ(rig.window().LastCommand(), c.last);
    EXPECT_EQ(rig.KeysLeft(), 0u) << "every key was read before it ended";
  }
}

TEST(SessionEngine, ProcessSessionDoesNotEndOnItsOwn) {
  SessionRig rig;
  // The loop has no other way out here, so the clock's limit of one simulated minute ends it by
  // throwing WatchdogExpired. Reaching the catch is the expected result.
  rig.clock().SetLimitMs(60 * 1000);
  rig.Key(kEsc);
  int64_t before = rig.Now();
  bool ended = true;
  try {
    rig.window().ProcessSession();
  } catch (const test::WatchdogExpired&) {
    ended = false;
  }
  EXPECT_FALSE(ended) << "Esc alone must not end the process loop";
  EXPECT_GE(rig.Now() - before, 60 * 1000);
}

TEST(SessionEngine, ReceivedCharactersArriveWithoutTheirTopBit) {
  SessionRig rig;
  // The literal is split because a hex escape takes in every hex digit that follows, and 'b' is
  // one. With the top bit cleared C1h becomes 'A' and 8Dh becomes a carriage return.
  rig.HostSends("\xC1" "b\x8D");
  std::string got;
  ASSERT_TRUE(rig.Guarded([&] {
    for (int i = 0; i < 3; ++i) {
      uint16_t key = 0;
      // Received characters come through the same call as keys, under command 180, with the
      // character in place of the key code.
      ASSERT_EQ(rig.window().NextSessionEvent(key), 180);
      got += static_cast<char>(key);
    }
  }));
  EXPECT_EQ(got, "Ab\r");
  rig.HostSends("\xFF");
  rig.window().PollSession();
  EXPECT_EQ(rig.window().LastCommand(), 180);
  // FFh loses its top bit as well and becomes 7Fh. One poll puts the character in both the wait
  // buffer and the pass buffer.
  EXPECT_EQ(rig.window().WaitBuffer().back(), '\x7F');
  EXPECT_EQ(rig.window().PassBuffer().back(), '\x7F');
}

TEST(SessionEngine, TypedCharactersGoToTheService) {
  SessionRig rig;
  rig.Key(0x1E61);  // a
  rig.Key(0x1C0D);  // Enter
  rig.Key(kAltX);
  ASSERT_TRUE(rig.Guarded([&] { rig.window().ProcessSession(); }));
  // The low byte of each key is what goes out: 1E61h sends 61h, Enter sends 0Dh. Alt-X ends the
  // loop and sends nothing.
  EXPECT_EQ(rig.HostReceived(), "a\r");
}

TEST(SessionEngine, AltTAndAltSToggleTheirFlagsAndTheBottomRowShowsThem) {
  SessionRig rig;
  SessionWindow& w = rig.window();
  Screen& screen = rig.screen();
  // The dots mark untouched cells, so the checks at columns 47 and 58 can show that the text stays
  // within its ten columns, 48 to 57.
  screen.WriteText(25, 1, std::string(80, '.'), 0x07);
  auto cells = [&] {
    std::string s;
    for (int col = 48; col <= 57; ++col) s += static_cast<char>(screen.At(25, col).ch);
    return s;
  };
  rig.Key(kAltT);
  w.PollSession();
  EXPECT_TRUE(w.TerminalAfterForum());
  EXPECT_EQ(cells(), "Forum Term");
  uint8_t banner3 = BannerAttributes()[3];
  EXPECT_EQ(banner3, LiveColourSet(2).Colour(30));
  EXPECT_EQ(screen.At(25, 48).attr, banner3);
  EXPECT_EQ(screen.At(25, 47).ch, '.');
  EXPECT_EQ(screen.At(25, 58).ch, '.') << "the 03h characters take no column";
  rig.Key(kAltT);
  w.PollSession();
  EXPECT_FALSE(w.TerminalAfterForum());
  // Switching the flag off has to blank the ten cells; otherwise the old label would stay on the
  // row.
  EXPECT_EQ(cells(), std::string(10, ' '));
  rig.Key(kAltS);
  w.PollSession();
  EXPECT_TRUE(w.TerminalAtEnd());
  EXPECT_FALSE(w.TerminalAfterForum());
  // Both labels share the same cells, and Alt-S sets its own flag without touching the other.
  EXPECT_EQ(cells(), "FINAL Term");
}

TEST(SessionEngine, KeysFromAKeyScript) {
  SessionRig rig;
  ASSERT_TRUE(rig.UseKeyScript("ok<Wait 2><Alt-X>"));
  ASSERT_TRUE(rig.Guarded([&] { rig.window().ProcessSession(); }));
  EXPECT_EQ(rig.window().LastCommand(), kCmdQuit);
  EXPECT_EQ(rig.HostReceived(), "ok");
  // The two-second wait in the script delays Alt-X on the simulated clock, while "ok" is typed
  // like ordinary keys.
  EXPECT_GE(rig.Now(), 2000);
}

TEST(SessionEngine, InactivityAsksTheTimeoutHookEvery180QuietSeconds) {
  SessionRig rig;
  SessionWindow& w = rig.window();
  std::vector<int64_t> asked;
  w.SetTimeoutHook([&](SessionWindow&) {
    asked.push_back(rig.Now());
    return false;  // go on
  });
  w.SetInactivityTimer(true);
  EXPECT_TRUE(w.Flag(kInactivityOn));
  // 7200 ticks last about 395 seconds, which holds the expiries near 180 and 360 but not a third
  // near 540. The result is 0 because the hook declines each time and the pause runs to its end.
  int r = rig.Armed([&] { w.PauseTicks(18 * 400); });  // about 395 s
  EXPECT_EQ(r, 0);
  ASSERT_EQ(asked.size(), 2u);
  // Timers count BIOS ticks: 180 s is 3277 of them, within a tick of 180 s.
  EXPECT_NEAR(asked[0], 180000, 100);
  EXPECT_NEAR(asked[1] - asked[0], 180000, 100);
}

TEST(SessionEngine, ReceivedCharactersAndKeysRestartTheInactivityTimer) {
  SessionRig rig;
  SessionWindow& w = rig.window();
  std::vector<int64_t> asked;
  w.SetTimeoutHook([&](SessionWindow&) {
    asked.push_back(rig.Now());
    return false;
  });
  w.SetInactivityTimer(true);
  // The character at 100 s moves the expiry from 180 to 280, and the key at 250 s moves it to 430.
  // The pause ends at about 435 s, leaving time for a single question.
  rig.HostSendsAt(100000, "x");   // at 100 s
  rig.KeyAt(250000, kAltT);       // at 250 s
  rig.Armed([&] { w.PauseTicks(18 * 440); });  // about 435 s
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NEAR(asked[0], 430000, 100);  // 250 s + 180 s

  // Off: the timer is not tested at all.
  asked.clear();
  w.SetInactivityTimer(false);
  rig.Armed([&] { w.PauseTicks(18 * 400); });
  EXPECT_TRUE(asked.empty());
}

// Records how far the nested calls got.
struct Trail {
  std::vector<std::string> steps;
};

// Its destructor adds a step, which shows that an abort unwinds the stack and destroys local
// objects on the way. The trail is held by reference and must outlive it.
struct Tidy {
  Trail& t;
  ~Tidy() { t.steps.push_back("destructor"); }
};

void Inner(SessionWindow& w, Trail& t) {
  Tidy tidy{t};
  t.steps.push_back("inner");
  // 3600 ticks are about 198 seconds, longer than the 180 of the timer, so the abort comes before
  // the pause would end and the step after it is never recorded.
  w.PauseTicks(18 * 200);  // the inactivity timer runs out in here
  t.steps.push_back("after pause");
}

void Outer(SessionWindow& w, Trail& t) {
  t.steps.push_back("outer");
  Inner(w, t);
  t.steps.push_back("after inner");
}

TEST(SessionEngine, AnAbortLeavesEveryNestedCallAtOnce) {
  SessionRig rig;
  SessionWindow& w = rig.window();
  Trail t;
  w.SetInactivityTimer(true);  // no time-out hook: abort without asking
  int r = rig.Armed([&] {
    Outer(w, t);
    t.steps.push_back("after outer");
  });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(t.steps, (std::vector<std::string>{"outer", "inner", "destructor"}));
  // The clock stands near 180 s, not 198, so the pause was left when the timer expired and not at
  // its own end.
  EXPECT_NEAR(rig.Now(), 180000, 100);
  EXPECT_FALSE(w.AbortArmed()) << "disarmed on the way out";
}

TEST(SessionEngine, HooksDecideAndADisarmedPointNeverLeaves) {
  SessionRig rig;
  SessionWindow& w = rig.window();
  // Disarmed: nothing leaves, whatever the hooks would say.
  int abortAsked = 0;
  // This hook would agree to an abort, but with no armed point it is not even asked, and
  // HandleAbort returns false.
  w.SetAbortHook([&](SessionWindow&) {
    ++abortAsked;
    return true;
  });
  EXPECT_FALSE(w.HandleAbort());
  w.HandleTimeout();
  EXPECT_EQ(abortAsked, 0);

  // Armed, hook declines: the caller goes on.
  bool after = false;
  w.SetAbortHook([&](SessionWindow&) {
    ++abortAsked;
    return false;
  });
  w.SetTimeoutHook([&](SessionWindow&) { return false; });
  EXPECT_EQ(rig.Armed([&] {
              EXPECT_FALSE(w.HandleAbort());
              w.HandleTimeout();
              after = true;
            }),
            0);
  EXPECT_TRUE(after);
  // The counter runs across both stages: it is 1 because the disarmed call above did not ask and
  // the armed one asked once.
  EXPECT_EQ(abortAsked, 1);

  // Armed, hook agrees, or no hook at all: left with 1.
  w.SetAbortHook([&](SessionWindow&) { return true; });
  after = false;
  EXPECT_EQ(rig.Armed([&] {
              w.HandleAbort();
              after = true;
            }),
            1);
  EXPECT_FALSE(after);
  // With the hook removed, a time-out in an armed section leaves without asking, as in the nested
  // test above.
  w.SetTimeoutHook(nullptr);
  EXPECT_EQ(rig.Armed([&] {
              w.HandleTimeout();
              after = true;
            }),
            1);
  EXPECT_FALSE(after);
}

TEST(SessionEngine, PauseTicksProcessesWhatArrivesAndLastsItsTime) {
  SessionRig rig;
  rig.HostSendsAt(300, "OK");
  ASSERT_TRUE(rig.Guarded([&] { rig.window().PauseTicks(18); }));
  // 18 ticks of about 54.9 ms make 989 ms. The text arriving at 300 ms is taken in during the
  // pause without cutting it short.
  EXPECT_NEAR(rig.Now(), 989, 100);  // 18 ticks
  EXPECT_EQ(rig.window().WaitBuffer(), "OK");
}

TEST(SessionEngine, CharactersThePortWillNotTakeAreCountedAndReportedOncePerSend) {
  // The log is read by its bare name, so the test needs a directory of its own. Declared before
  // the rig, it is also destroyed after it.
  test::ScratchDir dir;
  PortOptions small;
  small.txBufferSize = 4;
  SessionRig rig(2, small);
  // The far end holds CTS down under hardware flow control: nothing leaves.
  rig.host().SetCts(false);
  rig.port().SetFlow(FlowControl::Hardware, 3000, 1000);
  SessionWindow& w = rig.window();
  ASSERT_TRUE(rig.Guarded([&] {
    // The batch gathers the refusals of a run of characters into one log line. The buffer takes
    // four of the ten, so six are dropped and reported together when the batch goes out of scope.
    SessionWindow::SendBatch send(w);
    for (char c : std::string("0123456789")) w.SendChar(c);
  }));
  EXPECT_EQ(w.DroppedChars(), 6);
  EXPECT_TRUE(rig.errors.empty()) << "the port's time-out status stays silent";
  // A character sent outside a batch counts as a send of its own: the running total goes to 7, but
  // its log line reports 1.
  ASSERT_TRUE(rig.Guarded([&] { w.SendChar('x'); }));
  EXPECT_EQ(w.DroppedChars(), 7);
  // Each refused character waited its two seconds before the log was written.
  EXPECT_EQ(test::ReadFile("MAR-93.LOG"),
            "; New log file started 05-Mar-93 07:04:20\r\n"
            "*Send TIMED OUT - 6 character(s) not sent\r\n"
            "*Send TIMED OUT - 1 character(s) not sent\r\n");
}

TEST(SessionEngine, ConstructionDefaults) {
  SessionRig rig(0x02000002);
  SessionWindow& w = rig.window();
  // The flags are kept exactly as passed in, yet none of the states checked below counts as on
  // because of them.
  EXPECT_EQ(w.Flags(), 0x02000002u) << "initial flags stored unchanged";
  EXPECT_EQ(w.WaitTimeout(), 180);
  w.SetWaitTimeout(0);
  EXPECT_EQ(w.WaitTimeout(), 0);
  EXPECT_FALSE(w.Online() || w.TerminalAfterForum() || w.TerminalAtEnd() || w.MouseCursorOn());
  EXPECT_FALSE(w.AbortArmed());
  EXPECT_TRUE(w.WaitBuffer().empty() && w.PassBuffer().empty() && w.DisplayLine().empty());
  EXPECT_EQ(w.wrapWidth, 68);
  EXPECT_FALSE(w.RunScript("LOGON.SCR")) << "no interpreter yet";
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(SessionRig, TheFarEndActsOnTimeAndCanEcho) {
  SessionRig rig;
  SessionWindow& w = rig.window();
  // The carrier rises one second in, so it is still down at the first check. The pause of 36
  // ticks, about two seconds, passes that moment and leaves time for the echo.
  rig.At(1000, [&] { rig.host().SetCarrier(true); });
  rig.EchoHost();
  EXPECT_FALSE(rig.port().Carrier());
  ASSERT_TRUE(rig.Guarded([&] {
    w.SendChar('h');
    w.SendChar('i');
    w.PauseTicks(36);
  }));
  EXPECT_TRUE(rig.port().Carrier());
  EXPECT_EQ(rig.HostReceived(), "hi");
  EXPECT_EQ(w.WaitBuffer(), "hi") << "the echo came back through the receive path";
}

TEST(SessionRig, AWaitThatNeverEndsFailsInsteadOfHanging) {
  SessionRig rig;
  rig.clock().SetLimitMs(10 * 60 * 1000);
  // That many ticks would last years, so the ten-minute limit set above must end the pause. The
  // call is made without Guarded so that the exception itself can be seen.
  EXPECT_THROW(rig.window().PauseTicks(0xFFFFFFFFu), test::WatchdogExpired);
  EXPECT_GE(rig.Now(), 10 * 60 * 1000);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(SessionEngine, AWindowTheKitCannotMakeReportsItsStatusWhenProcessed) {
  SessionRig rig;
  SessionWindow bad(Rect{10, 10, 5, 5}, ColourPairs(), kDefaultWindowOptions, 2, rig.port());
  // The rest has meaning just for a window whose construction failed, so the test stops here if
  // the status is 0.
  ASSERT_NE(bad.Status(), 0);
  std::vector<uint16_t> codes;
  bad.SetErrorProc([&](uint16_t code, const std::string&) { codes.push_back(code); });
  rig.Key(kAltX);
  ASSERT_TRUE(rig.Guarded([&] { bad.Process(); }));
  // The failure is reported once, as the status plus 10000. Construction itself does not throw;
  // the error comes when the window is processed.
  EXPECT_EQ(codes, std::vector<uint16_t>{static_cast<uint16_t>(bad.Status() + 10000)});
  EXPECT_EQ(rig.KeysLeft(), 1u) << "no key was read";
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The window reaches the parts it does not build through the session's
// registry: what a test plugs in there is what runs.
TEST(SessionParts, TheWindowCallsThePartsPluggedIntoItsSession) {
  SessionRig rig;
  SessionParts& parts = rig.session().parts;
  std::vector<std::string> calls;
  parts.runScript = [&](SessionWindow&, std::string_view name) {
    // The name arrives as a string_view, so it is copied into a string before being kept.
    calls.push_back("script " + std::string(name));
    return true;
  };
  parts.conferenceKey = [&](SessionWindow&, uint16_t command, uint16_t key) {
    calls.push_back("conference " + std::to_string(command) + " " + std::to_string(KeyChar(key)));
  };
  EXPECT_TRUE(rig.window().RunScript("LOGON.SCR"));

  // A typed character goes to the service, or to the conference line while
  // conference mode is on.
  rig.Key(0x1E61);  // 'a'
  rig.window().PollSession();
  // The same kind of key takes a different path once this flag is set: 'b' reaches the hook as
  // command 1 with character 98, and the service has still received "a" alone.
  rig.window().SetFlag(kConferenceOn, true);
  rig.Key(0x3062);  // 'b'
  rig.window().PollSession();
  EXPECT_EQ(rig.HostReceived(), "a");
  EXPECT_EQ(calls, (std::vector<std::string>{"script LOGON.SCR", "conference 1 98"}));
}

}  // namespace
}  // namespace kv
