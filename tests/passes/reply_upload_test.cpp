// The forum reply upload against the simulated service's editor, on the
// test clock: what goes on the line for each kind of reply, the reply
// numbers, the resume mark after each post, the refused reply, the size
// limit, the editor that never opens, a reply file that cannot be read to
// its end, and the files and pending bit each way leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "passes/body_line.h"
#include "passes/reply_upload.h"
#include "session/session_window.h"
#include "shared/formats/markers.h"
#include "shared/formats/resume_mark.h"
#include "tests/passes/reply_upload_rig.h"
#include "testutil/files.h"

namespace kv::test {
namespace {

std::string PassesGolden(const std::string& name) {
  return testutil::ReadFile(testutil::SourcePath("tests/passes/golden/" + name));
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A new message with a subject past 24 characters and text that needs the
// body rule, a reply to a message of the forum, and a reply that leaves as
// mail with double quotes in its subject.
const std::vector<DraftReply> kExample = {
    {";COMP;;Bob Jones;Modem settings for the new card;3",
     {"Bob,", "", "/EXIT is only a word here.", "Try ATZ first, then the long-", "er string."}},
    {";REPLY 12345;;Jane Doe;Re: modems;", {"Thanks, that did it."}},
    {";MAIL;;70000,200;The \"fast\" modem;", {"Between us: it is not."}},
};

TEST(ReplyUpload, TheExampleFile) {
  UploadWorld world;
  world.Enter(EditorForum(), true);
  const std::string bytes = ReplyFileOf(kExample);
  EXPECT_EQ(bytes, PassesGolden("EXAMPLE.REP"));
  world.WriteReplies(bytes);
  // The mark as each command goes out.
  std::vector<std::string> marks;
  SessionWindow& w = world.rig.window();
  w.SetSendHook([&](char c, SessionWindow& win) {
    SendCharHook(c, win);
    if (c == '\r') {
      std::string now = world.Exists(world.Flg()) ? testutil::ReadFile(world.Flg()) : "none";
      if (marks.empty() || marks.back() != now) marks.push_back(now);
    }
  });

  ASSERT_EQ(world.Upload(), 0);
  const std::vector<std::string> sent = {
      "COMP",
      "Bob,",
      "",
      " /EXIT is only a word here.",
      "Try ATZ first, then the long-",
      " er string.",
      "/POST TO:\"Bob Jones\" SUB:\"Modem settings for the n\" SEC:3",
      "REPLY 12345",
      "Thanks, that did it.",
      "/POST",
      "COMP",
      "Between us: it is not.",
      "/EXIT",
      "MAIL TO:\"70000,200\" SUB:\"The 'fast' modem\"",
  };
  EXPECT_EQ(world.SentLines(), sent);
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
  const std::vector<int64_t> ends = ReplyEnds(bytes);
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(marks, (std::vector<std::string>{"none", ResumeMarkBytes(static_cast<int32_t>(ends[0])),
                                             ResumeMarkBytes(static_cast<int32_t>(ends[1]))}));

  ASSERT_EQ(world.Posts().size(), 2u);
  EXPECT_EQ(world.Posts()[0].number, 12346);
  EXPECT_EQ(world.Posts()[0].subject, "Modem settings for the n");
  EXPECT_EQ(world.Posts()[0].section, 3);
  EXPECT_EQ(world.Posts()[1].replyTo, 12345);
  ASSERT_EQ(world.Mail().size(), 1u);
  EXPECT_EQ(world.Mail()[0].to, "70000,200");
  EXPECT_EQ(world.Mail()[0].text, std::vector<std::string>{"Between us: it is not."});

  // Done: the REP and FLG files are gone, the bit is clear, one copy each.
  EXPECT_FALSE(world.Exists(world.Rep()));
  EXPECT_FALSE(world.Exists(world.Flg()));
  EXPECT_FALSE(world.Pending());
  EXPECT_FALSE(CurrentForum()->SaveSentReplies());  // back to "always save", which is off
  const std::string obs = testutil::ReadFile(world.Obs());
  EXPECT_EQ(Count(obs, "#: 0 S"), 3u) << obs;
  EXPECT_NE(obs.find("Sb: Modem settings for the new card\r\n"), std::string::npos);
  EXPECT_TRUE(world.rig.ui().Shown("status: Sending Outbox messages"));
}

// What "REPLY 0" answers, and the refused reply that goes out new.
struct NumberCase {
  const char* name;
  std::vector<DraftReply> replies;
  std::vector<std::string> commands;  // the lines that open the editor, and the posts
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class ReplyNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReplyNumbers, GoWhereTheRunSays) {
  UploadWorld world;
  world.Enter();
  world.WriteReplies(ReplyFileOf(GetParam().replies));
  ASSERT_EQ(world.Upload(), 0);
  std::vector<std::string> commands;
  for (const std::string& l : world.SentLines())
    if (l.starts_with("REPLY") || l.starts_with("COMP") || l.starts_with("/POST")) commands.push_back(l);
  EXPECT_EQ(commands, GetParam().commands);
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
  EXPECT_FALSE(world.Exists(world.Rep()));
  EXPECT_FALSE(world.Pending());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyNumbers,
    ::testing::Values(
        NumberCase{"zero_answers_the_new_message_posted_before",
                   {{";COMP;;All;First;3", {"a"}}, {";REPLY 0;;All;Second;", {"b"}}},
                   {"COMP", "/POST TO:\"All\" SUB:\"First\" SEC:3", "REPLY 12346", "/POST"}},
        NumberCase{"zero_with_pri_answers_what_the_last_reply_did",
                   {{";REPLY 12340;;Ann;Re;", {"a"}}, {";REPLY 0;PRI;Ann;Re;", {"b"}}},
                   {"REPLY 12340", "/POST", "REPLY 12340", "/POST PRI"}},
        NumberCase{"zero_first_is_a_new_message",
                   {{";REPLY 0;;Ann;Hello;1", {"a"}}},
                   {"COMP", "/POST TO:\"Ann\" SUB:\"Hello\" SEC:1"}},
        NumberCase{"refused_reply_goes_out_new",
                   {{";REPLY 99999;;Ann;Lost thread;1", {"a"}}},
                   {"REPLY 99999", "COMP", "/POST TO:\"Ann\" SUB:\"Lost thread\" SEC:1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyUpload, ServiceAnswers) {
  struct {
    const char* answer;
    std::string number;
  } cases[] = {
      {"\r\nMessage #1234 posted\r\n\r\nForum !\a", "1234"},
      {"\r\nMessage #1234", ""},  // nothing after the digits: no number
      {"Message #  77 posted", "77"},
      {"Message #12345678901234 posted", "1234567890"},
      {"\r\nForum !\a", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PostedNumber(c.answer), c.number) << c.answer;
  EXPECT_EQ(QuotedField("say \"hi\""), "say 'hi'");
}

// New messages refused: the reply between two that went out is kept, and
// the mark stops before it.
TEST(ReplyUpload, AReplyWhoseEditorNeverOpensIsKept) {
  UploadWorld world;
  hostsim::ForumSpec forum = EditorForum();
  forum.compose = false;
  world.Enter(forum, true);
  const std::vector<DraftReply> replies = {
      {";REPLY 12340;;Ann;Re;", {"first"}},
      {";COMP;;All;New;1", {"/POST is text", "kept"}},
      {";REPLY 12341;;Bob;Re;", {"third"}},
  };
  world.WriteReplies(ReplyFileOf(replies));
  std::vector<std::string> marks;
  world.rig.window().SetSendHook([&](char c, SessionWindow& win) {
    SendCharHook(c, win);
    if (c == '\r' && world.Exists(world.Flg())) marks.push_back(testutil::ReadFile(world.Flg()));
  });
  ASSERT_EQ(world.Upload(), 0);
  // COMP refused is tried once more, as for a refused reply; the kept
  // reply's text never reaches the forum prompt.
  const std::vector<std::string> sent = {"REPLY 12340", "first", "/POST", "COMP", "COMP", "REPLY 12341", "third",
                                         "/POST"};
  EXPECT_EQ(world.SentLines(), sent);
  EXPECT_EQ(world.Posts().size(), 2u);
  const int64_t firstEnd = ReplyEnds(ReplyFileOf(replies))[0];
  for (const std::string& m : marks) EXPECT_EQ(m, ResumeMarkBytes(static_cast<int32_t>(firstEnd)));
  // Only the reply not sent is left, its bit set, the mark gone; the copies
  // are of the two sent.
  EXPECT_EQ(testutil::ReadFile(world.Rep()), ReplyFileOf({replies[1]}));
  EXPECT_FALSE(world.Exists(world.Flg()));
  EXPECT_TRUE(world.Pending());
  EXPECT_TRUE(CurrentForum()->SaveSentReplies());  // still wanted for the one to come
  const std::string obs = testutil::ReadFile(world.Obs());
  EXPECT_EQ(Count(obs, "#: 0 S"), 2u) << obs;
  EXPECT_EQ(obs.find("kept"), std::string::npos);
  const std::string log = world.rig.ActivityLog();
  EXPECT_NE(log.find("*Reply NOT SENT - the editor did not open (COMP)"), std::string::npos) << log;
  EXPECT_NE(log.find("*Replies KEPT - 1 not sent, IBMNET.REP keeps only those"), std::string::npos) << log;
}

// A run that resumes after the first reply, and keeps the second: the
// first leaves the file too, so its copy is made now.
TEST(ReplyUpload, AResumedRunKeepsOnlyWhatWasNeverSent) {
  UploadWorld world;
  hostsim::ForumSpec forum = EditorForum();
  forum.compose = false;
  world.Enter(forum, true);
  const std::vector<DraftReply> replies = {
      {";REPLY 12340;;Ann;Re;", {"sent before"}},
      {";COMP;;All;New;1", {"kept"}},
      {";REPLY 12341;;Bob;Re;", {"third"}},
  };
  const std::string bytes = ReplyFileOf(replies);
  world.WriteReplies(bytes);
  ASSERT_EQ(WriteResumeMark(world.Flg(), ReplyEnds(bytes)[0]), 0);
  ASSERT_EQ(world.Upload(), 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"COMP", "COMP", "REPLY 12341", "third", "/POST"}));
  EXPECT_EQ(testutil::ReadFile(world.Rep()), ReplyFileOf({replies[1]}));
  EXPECT_FALSE(world.Exists(world.Flg()));
  const std::string obs = testutil::ReadFile(world.Obs());
  EXPECT_NE(obs.find("sent before"), std::string::npos) << obs;
  EXPECT_NE(obs.find("third"), std::string::npos) << obs;
  EXPECT_EQ(obs.find("kept"), std::string::npos) << obs;
}

TEST(ReplyUpload, TheSizeLimitKeepsTheMark) {
  UploadWorld world;
  hostsim::ForumSpec forum = EditorForum();
  forum.sizeLimit = 300;
  world.Enter(forum);
  std::vector<std::string> big(12, std::string(60, 'x'));
  const std::vector<DraftReply> replies = {
      {";REPLY 12340;;Ann;Re;", {"short"}},
      {";REPLY 12341;;Bob;Re;", big},
      {";REPLY 12342;;Cy;Re;", {"never tried"}},
  };
  const std::string bytes = ReplyFileOf(replies);
  world.WriteReplies(bytes);
  ASSERT_EQ(world.Upload(), 0);
  std::vector<std::string> sent = world.SentLines();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()), (std::vector<std::string>{"ABORT", "Y"}));
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "REPLY 12342"), 0);
  // The text past the limit is not sent on once the notice came.
  EXPECT_LT(std::count(sent.begin(), sent.end(), big[0]), 12);
  EXPECT_EQ(world.Posts().size(), 1u);
  EXPECT_EQ(testutil::ReadFile(world.Rep()), bytes);
  EXPECT_EQ(testutil::ReadFile(world.Flg()), ResumeMarkBytes(static_cast<int32_t>(ReplyEnds(bytes)[0])));
  EXPECT_TRUE(world.Pending());
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();

  // The next run starts with the reply that was too long, not the first.
  world.SentLines();
  ASSERT_EQ(world.Upload(), 0);
  EXPECT_EQ(world.SentLines().front(), "REPLY 12341");
  EXPECT_EQ(world.Posts().size(), 1u);
}

TEST(ReplyUpload, AReplyFileThatCannotBeReadToItsEndStays) {
  UploadWorld world;
  world.Enter();
  // Bytes after the end-of-text mark inside the second reply.
  std::string bytes = ReplyFileOf({{";REPLY 12340;;Ann;Re;", {"first"}}, {";REPLY 12341;;Bob;Re;", {"second"}}});
  bytes.insert(bytes.find("second"), "\x1A" "garbage");
  world.WriteReplies(bytes);
  ASSERT_EQ(world.Upload(), 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"REPLY 12340", "first", "/POST", "REPLY 12341", "/EXIT"}));
  EXPECT_EQ(world.Posts().size(), 1u);
  EXPECT_EQ(testutil::ReadFile(world.Rep()), bytes);
  EXPECT_EQ(testutil::ReadFile(world.Flg()), ResumeMarkBytes(static_cast<int32_t>(ReplyEnds(bytes)[0])));
  EXPECT_TRUE(world.Pending());
  EXPECT_NE(world.rig.ActivityLog().find("*Replies KEPT - Error 11 reading IBMNET.REP"), std::string::npos);
}

TEST(ReplyUpload, ASavedCopyThatFailsIsLogged) {
  UploadWorld world;
  world.Enter(EditorForum(), true);
  std::filesystem::create_directory(world.Obs());  // no file can be made there
  world.WriteReplies(ReplyFileOf({{";REPLY 12340;;Ann;Re;", {"first"}}}));
  ASSERT_EQ(world.Upload(), 0);
  EXPECT_FALSE(world.Exists(world.Rep()));
  EXPECT_NE(world.rig.ActivityLog().find("*Saved copies FAILED - IBMNET.OBS could not be written"),
            std::string::npos);
}

TEST(ReplyUpload, NoReplyFileNothingHappens) {
  UploadWorld world;
  world.Enter();
  ASSERT_EQ(world.Upload(), 0);
  EXPECT_TRUE(world.SentLines().empty());
  EXPECT_FALSE(world.rig.ui().Shown("Sending Outbox"));
}

}  // namespace
}  // namespace kv::test
