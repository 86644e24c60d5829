// The manual terminal's log-on, GO and log-off against the simulated
// service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/forum_record.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/key_script.h"
#include "session/manual_terminal.h"
#include "session/online_rig.h"
#include "session/session_context.h"
#include "session/session_window.h"

namespace kv {
namespace {

std::string Raw(const uint8_t* data, size_t n) { return std::string(reinterpret_cast<const char*>(data), n); }

// Enter Forum while offline dials and logs on first, then GO goes out; GO
// while online goes out at once; Log Off logs off. The GO itself belongs to
// forum navigation, which the test stands in for.
TEST(ManualTerminalOnline, LogOnGoAndLogOff) {
  test::OnlineRig rig;
  ForumRecord forum;
  forum.SetForumId("IBMNET");
  forum.SetServicePrefix("CIS");
  forum.SetTitle("IBM Users");
  test::WriteFile(rig.dir() + "/FORUMS.DB", Raw(forum.Data(), ForumRecord::kSize));
  rig.Start();
  std::vector<std::string> gone;
  rig.session().parts.sendGo = [&](SessionWindow& w, std::string_view target) {
    gone.push_back(std::string(target) + (w.Flag(kHostTransferAllowed) ? "" : " (no transfers)"));
  };
  auto keys = [&](int64_t at, const std::string& script) {
    for (const ScriptStep& s : ParseKeyScript(script).steps) rig.KeyAt(at, s.key.code);
  };
  keys(1000, "<Alt-O>e<Enter>");   // Enter Forum
  keys(120000, "<Alt-O>gPCM<Enter>");  // GO
  keys(130000, "<Alt-O>o");        // Log Off
  keys(200000, "<Esc>");
  SessionWindow& w = rig.window();
  ASSERT_EQ(rig.Armed([&] { ManualTerminal(w); }), 0);
  EXPECT_EQ(gone, (std::vector<std::string>{"CIS:IBMNET", "PCM"}));
  EXPECT_FALSE(w.Online());
  const std::string sent = rig.Sent();
  EXPECT_NE(sent.find("70000,1"), std::string::npos) << sent;
  EXPECT_NE(sent.find("OFF\r"), std::string::npos) << sent;
  EXPECT_TRUE(rig.TranscriptErrors().empty());
}

TEST(ManualTerminalOnline, AFailedLogOnSendsNothing) {
  test::OnlineRig rig;
  rig.fixture().modem.anyNumber = {hostsim::DialOutcome{200, "NO DIALTONE", hostsim::NetworkKind::A}};
  rig.Start();
  int gone = 0;
  rig.session().parts.sendGo = [&](SessionWindow&, std::string_view) { ++gone; };
  rig.KeyAt(1000, AltKeyCode('O'));
  rig.KeyAt(1000, CharKeyCode('g'));
  for (char c : std::string("PCM\r")) rig.KeyAt(1000, CharKeyCode(static_cast<uint8_t>(c)));
  rig.KeyAt(10000, kKeyEsc);  // ends the redial wait
  rig.KeyAt(20000, kKeyEsc);  // leaves the terminal
  ASSERT_EQ(rig.Armed([&] { ManualTerminal(rig.window()); }), 0);
  EXPECT_EQ(gone, 0);
  EXPECT_FALSE(rig.window().Online());
}

}  // namespace
}  // namespace kv
