// The reply upload end to end: kvonline /PS1 as a real process, headless,
// against the hostsim program's forum editor on loopback, with the reply
// file the front end's writer leaves (tests/passes/golden/EXAMPLE.REP,
// which a test there checks against the composer's own writer). The first
// run loses the line in the middle of the second reply; the second run
// starts with that reply and sends the rest: each reply posted once, and
// the REP and FLG files gone and the pending bit clear at the end.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/forum_record.h"
#include "e2e/online_world.h"
#include "testutil/files.h"
#include "testutil/hostsim_world.h"
#include "testutil/run_tool.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::ReadFile;
using testutil::WriteFile;

constexpr const char* kClockRate = "20";

constexpr const char* kForumsText =
    "[IBMNET]\n"
    "title = \"IBM Users Network\"\n"
    "version = \"3C(12)\"\n"
    "section 1 \"Hardware\"\n"
    "section 3 \"Modems\"\n"
    "numbers = 12300-12345\n";

std::string Golden(const std::string& name) {
  return ReadFile(testutil::SourcePath("tests/passes/golden/" + name));
}

// The lines kvonline sent after its password.
std::vector<std::string> SentLines(const RunResult& r) {
  size_t start = r.sent.find("******\\r");
  if (start == std::string::npos) return {};
  std::vector<std::string> lines = Split(r.sent.substr(start + 8), "\\r");
  for (std::string& l : lines)  // the transcript's \" back to "
    for (size_t at = l.find("\\\""); at != std::string::npos; at = l.find("\\\"", at + 1)) l.erase(at, 1);
  return lines;
}

size_t Events(const std::string& transcript, const std::string& what) {
  size_t n = 0;
  for (size_t at = transcript.find(what); at != std::string::npos; at = transcript.find(what, at + 1)) ++n;
  return n;
}

// One run of kvonline /PS1 against a fresh hostsim with these faults.
void RunOnce(const std::string& dir, std::vector<hostsim::Fault> faults, RunResult& r) {
  WriteFile(dir + "/fx/forums.txt", kForumsText);
  hostsim::Fixture world = testutil::HostsimWorld();
  world.faults = std::move(faults);
  RunKvonline(dir, world, {"/PS1", "/FIBMNET"}, r, kClockRate);
}

TEST(ReplyRun, ALineLostInTheMiddleAndTheNextRun) {
  testutil::TempDir root;
  const std::string dir = root.path(), host = dir + "/host", rep = dir + "/ibmnet/IBMNET.REP";
  Home home;
  home.password = testutil::kWorldPassword;
  ASSERT_NO_FATAL_FAILURE(MakeHome(dir, home));
  const std::string forums = host + "/FORUMS.DB";
  testutil::Tool({KV_KVTOOL, "forums", "set", forums, "1", "PendingFlags=4", "PassPending=1", "SendReplies=1",
                  "SaveSentReplies=1"});
  ASSERT_EQ(::mkdir((dir + "/ibmnet").c_str(), 0755), 0);
  const std::string replies = Golden("EXAMPLE.REP");
  WriteFile(rep, replies);
  testutil::SetFileTime(rep, 1993, 3, 4, 22, 0, 0);  // written the evening before

  // The upload's bytes up to the fifth of the second reply's text: the
  // first reply's lines as the body rule sends them, its post, the reply's
  // command.
  const std::vector<std::string> reply1 = {"COMP", "Bob,", "", " /EXIT is only a word here.",
                                          "Try ATZ first, then the long-", " er string.",
                                          "/POST TO:\"Bob Jones\" SUB:\"Modem settings for the n\" SEC:3"};
  size_t k = 0;
  for (const std::string& l : reply1) k += l.size() + 1;
  k += std::string("REPLY 12345\r").size() + 5;
  hostsim::Fault drop;
  drop.kind = hostsim::Fault::Drop;
  drop.point = "upload-byte";
  drop.occurrence = static_cast<int>(k);
  RunResult first;
  ASSERT_NO_FATAL_FAILURE(RunOnce(dir, {drop}, first));
  const std::string& t1 = first.transcript;
  SCOPED_TRACE("first transcript:\n" + t1 + "\nkvonline:\n" + first.notes);
  EXPECT_EQ(Events(t1, "* forum IBMNET: message #"), 1u);
  EXPECT_NE(t1.find("fault: carrier drop at upload-byte"), std::string::npos);
  EXPECT_EQ(ReadFile(rep), replies);
  // The mark: just after the first reply's end line, little-endian.
  const size_t end1 = replies.find("\xCC" "EOM" "\xB9\r\n") + 7;
  const std::string mark = ReadFile(dir + "/ibmnet/IBMNET.FLG");
  ASSERT_EQ(mark.size(), 4u);
  EXPECT_EQ(static_cast<uint8_t>(mark[0]) | static_cast<uint8_t>(mark[1]) << 8, static_cast<int>(end1));
  EXPECT_EQ(mark.substr(2), std::string(2, '\0'));

  RunResult second;
  ASSERT_NO_FATAL_FAILURE(RunOnce(dir, {}, second));
  const std::string& t2 = second.transcript;
  SCOPED_TRACE("second transcript:\n" + t2);
  std::vector<std::string> sent = SentLines(second);
  auto at = std::find(sent.begin(), sent.end(), "REPLY 12345");
  ASSERT_NE(at, sent.end());
  EXPECT_EQ(std::vector<std::string>(at, sent.end()),
            (std::vector<std::string>{"REPLY 12345", "Thanks, that did it.", "/POST", "COMP",
                                      "Between us: it is not.", "/EXIT",
                                      "MAIL TO:\"70000,200\" SUB:\"The 'fast' modem\"", "OFF", "OFF"}));
  EXPECT_EQ(Events(t2, "* forum IBMNET: message #"), 1u);
  EXPECT_EQ(Events(t2, "* forum IBMNET: mail sent"), 1u);
  EXPECT_TRUE(second.errors.empty());
  EXPECT_EQ(::access(rep.c_str(), F_OK), -1);
  EXPECT_EQ(::access((dir + "/ibmnet/IBMNET.FLG").c_str(), F_OK), -1);
  EXPECT_EQ(Events(ReadFile(dir + "/ibmnet/IBMNET.OBS"), "#: 0 S"), 3u);
  const std::string record = ReadFile(forums);
  ForumRecord r(ByteView{reinterpret_cast<const uint8_t*>(record.data()), record.size()});
  EXPECT_EQ(r.PendingFlags() & kPendingReplies, 0);
}

}  // namespace
}  // namespace kv::e2e
