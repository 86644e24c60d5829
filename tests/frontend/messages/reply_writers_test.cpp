// The reply file as SaveReplies writes it, byte for byte, and the saved
// copies of SaveOutboxCopies.
#include <gtest/gtest.h>

#include <filesystem>

#include "datafiles/host_database.h"
#include "frontend/messages/message_files.h"
#include "frontend/messages/reply_writers.h"
#include "shared/formats/markers.h"
#include "shared/formats/reply_file.h"
#include "tests/frontend/messages/messages_rig.h"

namespace kv {
namespace {

using testing::MessagesRig;

const std::string kEom(kEomMarker);

// The bytes the front end writes for one reply of these body lines.
std::string Reply(std::string_view header, std::initializer_list<std::string_view> lines) {
  std::string out = "\r\n" + std::string(header) + "\r\n";
  for (std::string_view l : lines) out += std::string(l) + "\r\n";
  return out + kEom + "\r\n\r\n";
}

std::string Saved(MessagesRig& rig, std::string_view name, std::initializer_list<std::pair<std::string, std::string>> replies) {
  auto f = MessageFile::NewReplyFile(rig.dir / std::string(name));
  for (const auto& [header, body] : replies) f->AppendReply(header, body);
  EXPECT_TRUE(SaveReplies(*f));
  return rig.dir.Read(std::string(name));
}

TEST(ReplyWritersTest, PlainRepliesAndLongLines) {
  MessagesRig rig;
  EXPECT_EQ(Saved(rig, "IBMNET.REP", {{";R 12345;;;;", "Thanks.\r\nSee you\r"}}),
            Reply(";R 12345;;;;", {"Thanks.", "See you"}));
  // 600 characters without a CR: lines of 250, 250 and 100; LF and ^Z carry nothing.
  EXPECT_EQ(Saved(rig, "IBMNET.REP", {{";;;All;Long;1", std::string(600, 'a') + "\n\x1A"}}),
            Reply(";;;All;Long;1", {std::string(250, 'a'), std::string(250, 'a'), std::string(100, 'a')}));
  // A text that does not end in CR keeps its last line; 80h-FFh stay.
  EXPECT_EQ(Saved(rig, "IBMNET.REP", {{";;;All;8-bit;1", "caf\x82\r\nlast"}}),
            Reply(";;;All;8-bit;1", {"caf\x82", "last"}));
}

TEST(ReplyWritersTest, SplitMarksMakeTwoRepliesUnderOneHeader) {
  MessagesRig rig;
  const std::string continued = "\r\n" + std::string(kContinuedInNext) + "\r\n" + kEom + "\r\n";
  const std::string resumed = "\r\n;R 7;;;;\r\n\r\n" + std::string(kContinuedFromPrevious) + "\r\n\r\n";
  // At the start of the third line.
  EXPECT_EQ(Saved(rig, "IBMNET.REP", {{";R 7;;;;", "one\rtwo\r\x13three\r"}}),
            "\r\n;R 7;;;;\r\none\r\ntwo\r\n\r\n" + continued + resumed + "three\r\n" + kEom + "\r\n\r\n");
  // In the middle of a line: the text before it ends the first part and is not repeated.
  EXPECT_EQ(Saved(rig, "IBMNET.REP", {{";R 7;;;;", "one and\x13 two\r"}}),
            "\r\n;R 7;;;;\r\none and\r\n" + continued + resumed + " two\r\n" + kEom + "\r\n\r\n");
  // What the online program reads back: two complete replies with the same header.
  LineReader lines;
  ASSERT_EQ(lines.Open(rig.dir / "IBMNET.REP"), 0);
  std::vector<ReplyBlock> blocks = ScanReplies(lines, false);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].header.text, ";R 7;;;;");
  EXPECT_EQ(blocks[1].header.text, ";R 7;;;;");
  EXPECT_TRUE(blocks[1].hasEnd);
}

TEST(ReplyWritersTest, TheForumsPendingBitFollowsItsOwnFile) {
  MessagesRig rig;
  ForumNode& forum = rig.AddForum();
  SetCurrentForum(nullptr);  // whatever is current, the file names its forum
  Saved(rig, "IBMNET.REP", {{";;;All;a;1", "x\r"}, {";;;All;b;1", "y\r"}});
  EXPECT_TRUE(forum.PendingFlags() & kPendingReplies);
  forum.SetPendingFlags(0);
  Saved(rig, "CISMAIL.REP", {{";MAIL;;Bob;Hi", "x\r"}});
  EXPECT_EQ(forum.PendingFlags(), 0);
}

TEST(ReplyWritersTest, AFailedSaveLeavesTheOldFileAndTheBit) {
  MessagesRig rig;
  ForumNode& forum = rig.AddForum();
  forum.SetPendingFlags(kPendingReplies);
  const std::string old = Reply(";;;All;old;1", {"old"});
  rig.dir.Write("IBMNET.REP", old);
  auto f = MessageFile::NewReplyFile(rig.dir / "IBMNET.REP");
  f->AppendReply(";" + std::string(300, 'h'), "x\r");  // a header no reader could take whole
  EXPECT_FALSE(SaveReplies(*f));
  EXPECT_EQ(rig.dir.Read("IBMNET.REP"), old);
  EXPECT_TRUE(forum.PendingFlags() & kPendingReplies);
  EXPECT_EQ(rig.errors, (std::vector<std::string>{"Error 11 saving replies"}));
}

TEST(ReplyWritersTest, NoRepliesLeftDeletesTheFile) {
  MessagesRig rig;
  rig.dir.Write("IBMNET.REP", Reply(";;;All;old;1", {"old"}));
  auto f = MessageFile::NewReplyFile(rig.dir / "IBMNET.REP");
  EXPECT_TRUE(SaveReplies(*f));
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "IBMNET.REP"));
}

TEST(ReplyWritersTest, OutboxCopiesOfMailAndForumReplies) {
  MessagesRig rig;
  ForumNode& forum = rig.AddForum();
  forum.SetSaveSentReplies(true);
  auto mail = MessageFile::NewReplyFile(rig.dir / "CISMAIL.REP");
  mail->AppendReply(";MAIL;;Bob [70000,2];Lunch", "Noon?\r\x13more\r");
  SaveOutboxCopies(*mail);
  EXPECT_EQ(rig.dir.Read("CISMAIL.OBS"),
            "\r\nDate:  15-Mar-94 10:31:40\r\nMsTo:  Bob [70000,2]\r\nSubj:  Lunch\r\n\r\nNoon?\r\n\x13more\r\n");
  EXPECT_EQ(rig.questions, (std::vector<std::string>{"Save copies of these replies to the Outbox Save file?"}));

  auto replies = MessageFile::NewReplyFile(rig.dir / "IBMNET.REP");
  replies->AppendReply(";R 12;;All;Re: it;3", "ok\r");
  SaveOutboxCopies(*replies);
  EXPECT_EQ(rig.dir.Read("IBMNET.OBS"),
            "\r\n#: 0 S3/Saved Msg <R 12>\r\n    15-Mar-94 10:31:40\r\nSb: Re: it\r\nFr:  \r\nTo: All\r\n\r\nok\r\n");
  EXPECT_FALSE(forum.SaveSentReplies());  // the copies are made
}

TEST(ReplyWritersTest, DecliningOrFailingKeepsTheSaveFlag) {
  MessagesRig rig;
  ForumNode& forum = rig.AddForum();
  forum.SetSaveSentReplies(true);
  auto replies = MessageFile::NewReplyFile(rig.dir / "IBMNET.REP");
  replies->AppendReply(";;;All;a;1", "x\r");
  rig.answerYes = false;
  SaveOutboxCopies(*replies);
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "IBMNET.OBS"));
  EXPECT_TRUE(forum.SaveSentReplies());
  rig.answerYes = true;
  std::filesystem::create_directory(rig.dir / "IBMNET.OBS");
  SaveOutboxCopies(*replies);
  EXPECT_EQ(rig.errors, (std::vector<std::string>{"Error opening Outbox Save file"}));
  EXPECT_TRUE(forum.SaveSentReplies());
}

}  // namespace
}  // namespace kv
