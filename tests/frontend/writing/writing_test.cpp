// The composer, the outbox and files sent as mail: what they write into
// the reply files, byte for byte, and that the online program's reader
// takes it back to the same fields.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datafiles/address_book.h"
#include "datafiles/data_files.h"
#include "datafiles/host_database.h"
#include "frontend/messages/reply_writers.h"
#include "frontend/messages/messages_rig.h"
#include "frontend/writing/drafts.h"
#include "frontend/writing/outbox.h"
#include "frontend/writing/screens.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/markers.h"
#include "shared/formats/reply_file.h"
#include "testutil/ui_rig.h"

namespace kv {
namespace {

using testing::Lines;
using testing::MessagesRig;

std::string Golden(const std::string& name) {
  const char* src = std::getenv("KV_TEST_SRC");
  std::ifstream in(std::string(src ? src : ".") + "/tests/frontend/writing/golden/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The screens under test with a host whose directory is the scratch folder,
// the typed answers given in order (their prompts recorded) and the keys.
class Writing : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataDirectory(msg.dir.path());
    ClearHostNodes();
    HostRecord& host = HostList().emplace_back();
    ASSERT_TRUE(host.SetHostDir(msg.dir.path()));
    SetCurrentHost(&host);
    InitAddressBook();
    SetWritingInput([this](std::string_view prompt, std::string& text) {
      prompts.emplace_back(prompt);
      if (answers.empty()) return false;
      text = answers.front();
      answers.pop_front();
      return true;
    });
  }
  void TearDown() override {
    SetWritingInput(nullptr);
    ClearComposeReply();
    ClearAddressBook();
    ClearHostNodes();
    SetDataDirectory("");
  }
  std::string Rep(const char* name) { return msg.dir / name; }

  testutil::UiRig ui;
  MessagesRig msg;  // after the screen rig: its clock is the one in use
  std::deque<std::string> answers;
  std::vector<std::string> prompts;
};

std::vector<ReplyBlock> ReadBack(const std::string& path, bool mail) {
  LineReader lines;
  EXPECT_EQ(lines.Open(path), 0);
  return ScanReplies(lines, mail, HeaderTest::Trimmed);
}

TEST_F(Writing, ANewForumMessageAndAReplyAreWrittenAsTheUploadReadsThem) {
  ForumNode& forum = msg.AddForum();
  answers = {"All", "Disk cache sizes", "3"};
  ui.Keys("Which size works best?<Enter>Thanks.<F10>");
  ComposeMessage(0, Rep("IBMNET.REP"));
  EXPECT_EQ(prompts, (std::vector<std::string>{"To:", "Subject:", "Section:"}));
  EXPECT_EQ(msg.dir.Read("IBMNET.REP"), Golden("new_message.rep"));
  EXPECT_TRUE(forum.PendingFlags() & kPendingReplies);

  const ForumReplyHeader h = ParseForumReplyHeader(";COMP;;All;Disk cache sizes;3");
  auto blocks = ReadBack(Rep("IBMNET.REP"), false);
  ASSERT_EQ(blocks.size(), 1u);
  const ForumReplyHeader back = ParseForumReplyHeader(HeaderText(blocks[0].header.text));
  EXPECT_EQ(back.command, h.command);
  EXPECT_FALSE(back.IsReply());
  EXPECT_EQ(back.recipient, "All");
  EXPECT_EQ(back.subject, "Disk cache sizes");
  EXPECT_EQ(back.section, "3");
  EXPECT_EQ(blocks[0].bodyLines, 2u);
  EXPECT_TRUE(blocks[0].hasEnd);

  // The reader's Reply: no questions, the reply goes after the message.
  std::filesystem::remove(Rep("IBMNET.REP"));
  SetComposeReply(4521, "Disk cache sizes");
  prompts.clear();
  ui.Keys("Try 2 MB.<F10>");
  ComposeMessage(0, Rep("IBMNET.REP"));
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(msg.dir.Read("IBMNET.REP"), Golden("forum_reply.rep"));
  blocks = ReadBack(Rep("IBMNET.REP"), false);
  ASSERT_EQ(blocks.size(), 1u);
  const ForumReplyHeader reply = ParseForumReplyHeader(HeaderText(blocks[0].header.text));
  EXPECT_TRUE(reply.IsReply());
  EXPECT_EQ(reply.command, "REPLY 4521");

  // A second compose joins the file; the reply context was used up.
  answers = {"Sysop", "Thanks", "1"};
  ui.Keys("x<F10>");
  ComposeMessage(0, Rep("IBMNET.REP"));
  blocks = ReadBack(Rep("IBMNET.REP"), false);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(ParseForumReplyHeader(HeaderText(blocks[1].header.text)).command, "COMP");
  EXPECT_EQ(msg.dir.Read("IBMNET.REP").substr(0, Golden("forum_reply.rep").size()), Golden("forum_reply.rep"));
}

TEST_F(Writing, AMailToTwoAddressBookEntriesWithAReceipt) {
  msg.dir.Write("ADDRBOOK.DB", "Adams;71234,56\r\nBaker;>INTERNET:b@x.org\r\n");
  answers = {"", "Meeting"};  // an empty "To": the address book
  // Two picks, Esc ends the picking; then the text.
  ui.Keys("<Enter><Down><Enter><Esc>See you at ten.<F10>");
  ComposeMessage(1, Rep("CISMAIL.REP"));
  EXPECT_EQ(msg.questions, (std::vector<std::string>{"Return receipt wanted?"}));
  EXPECT_EQ(msg.dir.Read("CISMAIL.REP"), Golden("mail.rep"));

  auto blocks = ReadBack(Rep("CISMAIL.REP"), true);
  ASSERT_EQ(blocks.size(), 1u);
  const MailReplyHeader h = ParseMailReplyHeader(HeaderText(blocks[0].header.text));
  EXPECT_FALSE(h.upload);
  EXPECT_TRUE(h.receipt);
  EXPECT_EQ(h.recipient, "71234,56");
  EXPECT_EQ(h.subject, "Meeting");
}

TEST_F(Writing, EscapeWithoutTextWritesNothingAndFieldsKeepTheirPlaces) {
  answers = {"All", "Nothing", "1"};
  ui.Keys("<Esc>");
  ComposeMessage(0, Rep("IBMNET.REP"));
  EXPECT_FALSE(std::filesystem::exists(Rep("IBMNET.REP")));

  // A ";" typed into a field would shift the later fields for the readers;
  // long texts are cut to what the readers keep.
  ForumDraft d{"COMP", "", std::string(50, 'r'), "a;b", "12345"};
  const ForumReplyHeader h = ParseForumReplyHeader(ForumHeaderLine(d));
  EXPECT_EQ(h.recipient, std::string(40, 'r'));
  EXPECT_EQ(h.subject, "a,b");
  EXPECT_EQ(h.section, "123");
  const MailReplyHeader u = ParseMailReplyHeader(UploadHeaderLine({"/tmp/a.zip", "Adams", "", "TOOLONGTYPE"}));
  EXPECT_TRUE(u.upload);
  EXPECT_EQ(u.type, "TOOLON");
  EXPECT_EQ(u.subject, "Upload: a.zip");
}

TEST_F(Writing, AFileSentAsMailMustExistAndJoinsTheMailOutbox) {
  msg.dir.Write("REPORT.ZIP", "zip");
  const std::string path = Rep("REPORT.ZIP");
  const std::string missing = Rep("NONE.ZIP");
  answers = {missing, path, "71234,56", "Report", ""};
  UploadFileAsMail(Rep("CISMAIL.REP"));
  EXPECT_EQ(msg.errors, (std::vector<std::string>{"File not found: " + missing}));
  EXPECT_EQ(prompts, (std::vector<std::string>{"File to send:", "File to send:", "To:", "Subject:", "Type:"}));
  const std::string eom(kEomMarker);
  EXPECT_EQ(msg.dir.Read("CISMAIL.REP"), "\r\n;UPL;" + path + ";71234,56;Report;BIN\r\n" + eom + "\r\n\r\n");
  auto blocks = ReadBack(Rep("CISMAIL.REP"), true);
  ASSERT_EQ(blocks.size(), 1u);
  const MailReplyHeader h = ParseMailReplyHeader(HeaderText(blocks[0].header.text));
  EXPECT_TRUE(h.upload);
  EXPECT_EQ(h.file, path);
  EXPECT_EQ(h.type, "BIN");

  // A path the reader could not keep whole is refused.
  prompts.clear();
  answers = {"/" + std::string(80, 'p')};
  UploadFileAsMail(Rep("CISMAIL.REP"));
  EXPECT_EQ(msg.errors.back(), "The path is longer than 79 characters");
  EXPECT_EQ(ReadBack(Rep("CISMAIL.REP"), true).size(), 1u);
}

}  // namespace
}  // namespace kv
