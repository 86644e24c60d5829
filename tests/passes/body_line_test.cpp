// Message text to the service's editors: the body rule over a run of lines,
// the line as it goes out, and a line the port will not take.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "passes/body_line.h"
#include "session/rig.h"
#include "session/session_window.h"

namespace kv {
namespace {

using test::SessionRig;

TEST(BodyRule, BlankBeforeSlashLinesAndLinesAfterADash) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {{"/POST", "text"}, {" /POST", "text"}},
      {{"dash -", "next", "after"}, {"dash -", " next", "after"}},
      {{"dash -", "", "after"}, {"dash -", "", "after"}},  // an empty line is sent as it is and ends the dash
      {{"dash -", " already"}, {"dash -", " already"}},    // a leading blank is not doubled
      {{"-", "-", "x"}, {"-", " -", " x"}},
      {{" /x", "a/b"}, {" /x", "a/b"}},
  };
  for (const Case& c : cases) {
    BodyRule rule;
    std::vector<std::string> out;
    for (const std::string& line : c.in) out.push_back(rule.Apply(line));
    EXPECT_EQ(out, c.out) << c.in.front();
  }
  BodyRule rule;
  rule.Apply("ends -");
  rule.Reset();
  EXPECT_EQ(rule.Apply("fresh"), "fresh") << "a new text forgets the last dash";
}

TEST(SendBodyLine, SendsTheLineAndCrWithoutWaitingForAnEcho) {
  SessionRig rig;
  ASSERT_TRUE(rig.Guarded([&] { SendBodyLine(rig.window(), "Hello there"); }));
  EXPECT_EQ(rig.HostReceived(), "Hello there\r");
  EXPECT_LT(rig.Now(), 100) << "no echo is awaited";
}

TEST(SendBodyLine, ReadsWhatTheServiceSendsMeanwhile) {
  SessionRig rig;
  rig.HostSends("Enter text\r\n");
  ASSERT_TRUE(rig.Guarded([&] { SendBodyLine(rig.window(), "a"); }));
  EXPECT_NE(std::string(rig.window().WaitBuffer()).find("Enter text"), std::string::npos);
}

TEST(SendBodyLine, ALineIsCutTo255WithItsCr) {
  SessionRig rig;
  ASSERT_TRUE(rig.Guarded([&] { SendBodyLine(rig.window(), std::string(300, 'x')); }));
  EXPECT_EQ(rig.HostReceived(), std::string(254, 'x') + "\r");
}

TEST(SendBodyLine, ACharacterThePortWillNotTakeGoesToTheAbortHook) {
  PortOptions small;
  small.txBufferSize = 4;
  SessionRig rig(2, small);
  rig.host().SetCts(false);
  rig.port().SetFlow(FlowControl::Hardware, 3000, 1000);
  int asked = 0;
  rig.window().SetAbortHook([&](SessionWindow&) {
    ++asked;
    return true;
  });
  int left = rig.Armed([&] { SendBodyLine(rig.window(), "0123456789"); });
  EXPECT_NE(left, 0) << "the send left through the abort point";
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(rig.window().DroppedChars(), 0) << "not a silent gap in the text";
}

}  // namespace
}  // namespace kv
