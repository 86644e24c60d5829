// The composer, the outbox and files sent as mail: what they write into
// the reply files, byte for byte, and that the online program's reader
// takes it back to the same fields.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "testutil/files.h"
#include "testutil/ui_rig.h"

namespace kv {
namespace {

using testing::MessagesRig;

std::string Golden(const std::string& name) {
  std::ifstream in(testutil::SourcePath("tests/frontend/writing/golden/" + name), std::ios::binary);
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
      given.push_back(text);
      if (answers.empty()) return false;
      text = answers.front();
      answers.pop_front();
      return true;
    });
  }
  void TearDown() override {
    SetWritingInput(nullptr);
    ClearAddressBook();
    ClearHostNodes();
    SetDataDirectory("");
  }
  std::string Rep(const char* name) { return msg.dir / name; }

  testutil::UiRig ui;
  MessagesRig msg;  // after the screen rig: its clock is the one in use
  std::deque<std::string> answers;
  std::vector<std::string> prompts;
  std::vector<std::string> given;  // the text each question started with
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

  auto blocks = ReadBack(Rep("IBMNET.REP"), false);
  ASSERT_EQ(blocks.size(), 1u);
  const ForumReplyHeader back = ParseForumReplyHeader(HeaderText(blocks[0].header.text));
  EXPECT_EQ(back.command, "COMP");
  EXPECT_FALSE(back.IsReply());
  EXPECT_EQ(back.recipient, "All");
  EXPECT_EQ(back.subject, "Disk cache sizes");
  EXPECT_EQ(back.section, "3");
  EXPECT_EQ(blocks[0].bodyLines, 2u);
  EXPECT_TRUE(blocks[0].hasEnd);

  // The reader's Reply: no questions, the reply goes after the message.
  std::filesystem::remove(Rep("IBMNET.REP"));
  ReplyHeader answered;
  answered.messageNumber = 4521;
  answered.subject = "Disk cache sizes";
  prompts.clear();
  ui.Keys("Try 2 MB.<F10>");
  ComposeMessage(0, Rep("IBMNET.REP"), &answered);
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(msg.dir.Read("IBMNET.REP"), Golden("forum_reply.rep"));
  blocks = ReadBack(Rep("IBMNET.REP"), false);
  ASSERT_EQ(blocks.size(), 1u);
  const ForumReplyHeader reply = ParseForumReplyHeader(HeaderText(blocks[0].header.text));
  EXPECT_TRUE(reply.IsReply());
  EXPECT_EQ(reply.command, "REPLY 4521");

  // A second compose joins the file: without the message answered it is a new one.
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

TEST_F(Writing, AMailReplyStartsFromTheAuthorsAddressAndTheSubject) {
  ReplyHeader answered;
  answered.from = "Jane Doe 71234,567";
  answered.subject = "Lunch";
  answers = {"71234,567", "Re: Lunch"};  // taken as they were offered
  ui.Keys("Fine.<F10>");
  ComposeMessage(1, Rep("CISMAIL.REP"), &answered);
  EXPECT_EQ(given, (std::vector<std::string>{"71234,567", "Re: Lunch"}));
  auto blocks = ReadBack(Rep("CISMAIL.REP"), true);
  ASSERT_EQ(blocks.size(), 1u);
  const MailReplyHeader h = ParseMailReplyHeader(HeaderText(blocks[0].header.text));
  EXPECT_EQ(h.recipient, "71234,567");
  EXPECT_EQ(h.subject, "Re: Lunch");

  struct Case {
    const char* from;
    const char* address;
  } cases[] = {{"Jane Doe 71234,567", "71234,567"},
               {"John Smith [70000,100]", "70000,100"},
               {" INTERNET:b@x.org ", "INTERNET:b@x.org"},
               {"Kivra!", "Kivra!"},
               {"Ann Lee", "Ann Lee"}};
  for (const Case& c : cases) EXPECT_EQ(ReplyAddress(c.from), c.address) << c.from;
  EXPECT_EQ(ReplySubject("re: Lunch"), "re: Lunch");
  EXPECT_EQ(ReplySubject(" Drivers "), "Re: Drivers");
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

// ---- the outbox

// One reply as the front end writes it.
std::string Reply(std::string_view header, std::initializer_list<std::string_view> body) {
  std::string out = "\r\n" + std::string(header) + "\r\n";
  for (std::string_view l : body) out += std::string(l) + "\r\n";
  return out + std::string(kEomMarker) + "\r\n\r\n";
}

TEST_F(Writing, TheOutboxKeepsASplitReplyByteForByte) {
  msg.AddForum();
  // A mark at the start of a line, and (in three parts) one inside a line.
  for (std::string body : {"one\rtwo\r\x13three\r", "one\rtwo\r\x13three\rfo\x13ur\r"}) {
    SCOPED_TRACE(body.size());
    auto f = MessageFile::NewReplyFile(Rep("IBMNET.REP"));
    f->AppendReply(";COMP;;All;Long;2", body);
    ASSERT_TRUE(SaveReplies(*f));
    const std::string saved = msg.dir.Read("IBMNET.REP");
    ASSERT_NE(saved.find(kContinuedFromPrevious), std::string::npos);

    // The parts read back are one reply again, the mark where it was.
    auto back = MessageFile::Open(Rep("IBMNET.REP"));
    ASSERT_NE(back, nullptr);
    JoinSplitReplies(*back);
    ASSERT_EQ(back->Messages().size(), 1u);
    std::string expected = body;
    for (size_t at = 0; (at = expected.find('\r', at)) != std::string::npos; at += 2) expected.insert(at + 1, "\n");
    EXPECT_EQ(back->Messages().front().body, expected);

    // Viewed, its header changed and changed back: written again, unchanged.
    answers = {";COMP;;All;Longer;2", ";COMP;;All;Long;2"};
    ui.Keys("<Enter><Esc><Alt-H><Alt-H><Esc>");
    ViewOutbox(Rep("IBMNET.REP"));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(msg.dir.Read("IBMNET.REP"), saved);
  }
  EXPECT_TRUE(msg.errors.empty());
}

TEST_F(Writing, EditDeleteAndReorderInTheOutbox) {
  msg.AddForum();
  const std::string a = Reply(";COMP;;All;First;1", {"Hello"});
  const std::string b = Reply(";REPLY 77;;;Second;", {"Fine", "Bye"});
  struct Case {
    const char* name;
    const char* keys;
    std::deque<std::string> answers;
    std::string expected;
  } cases[] = {
      {"body", "<Alt-E>X<F10><Esc>", {}, Reply(";COMP;;All;First;1", {"XHello"}) + b},
      {"header", "<Down><Alt-H><Esc>", {";REPLY 78;;;Second;"}, a + Reply(";REPLY 78;;;Second;", {"Fine", "Bye"})},
      {"delete", "<Del><Esc>", {}, b},
      {"reorder", "<Ctrl-Down><Esc>", {}, b + a},
      {"unchanged", "<Esc>", {}, a + b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    msg.dir.Write("IBMNET.REP", a + b);
    answers = c.answers;
    ui.Keys(c.keys);
    ViewOutbox(Rep("IBMNET.REP"));
    EXPECT_EQ(msg.dir.Read("IBMNET.REP"), c.expected);
  }
  // With no reply left the file goes, and the forum has no replies pending.
  ForumNodeList().front().SetPendingFlags(kPendingReplies);
  msg.dir.Write("IBMNET.REP", a + b);
  ui.Keys("<Del><Del>");
  ViewOutbox(Rep("IBMNET.REP"));
  EXPECT_FALSE(std::filesystem::exists(Rep("IBMNET.REP")));
  EXPECT_FALSE(ForumNodeList().front().PendingFlags() & kPendingReplies);
  EXPECT_TRUE(msg.errors.empty());
}

// While it lives, no file in the scratch folder can be written: the folder
// is read-only, and for root (who writes anyway) files cannot grow.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& dir) : dir_(dir) {
    ::chmod(dir_.c_str(), 0555);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    if (::geteuid() == 0) {
      rlimit none = old_;
      none.rlim_cur = 0;
      ::setrlimit(RLIMIT_FSIZE, &none);
    }
  }
  ~ReadOnlyFolder() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldSignal_);
    ::chmod(dir_.c_str(), 0755);
  }

 private:
  std::string dir_;
  rlimit old_{};
  sighandler_t oldSignal_;
};

TEST_F(Writing, AFailedWriteLeavesTheOutboxFileAsItWasAndSaysSo) {
  ForumNode& forum = msg.AddForum();
  forum.SetPendingFlags(kPendingReplies);
  const std::string a = Reply(";COMP;;All;First;1", {"Hello"});
  const std::string b = Reply(";COMP;;All;Second;1", {"Bye"});
  msg.dir.Write("IBMNET.REP", a + b);
  ui.Keys("<Ctrl-Down><Esc>");
  {
    ReadOnlyFolder guard(msg.dir.path());
    ViewOutbox(Rep("IBMNET.REP"));
  }
  EXPECT_EQ(msg.dir.Read("IBMNET.REP"), a + b);
  ASSERT_EQ(msg.errors.size(), 1u);
  EXPECT_EQ(msg.errors[0].substr(0, 6), "Error ");
  EXPECT_NE(msg.errors[0].find(" saving replies"), std::string::npos);
  EXPECT_TRUE(forum.PendingFlags() & kPendingReplies);
}

TEST_F(Writing, TheOutboxListNamesRecipientsAndFileUploads) {
  MessageNode mail, upload, forumReply;
  mail.headerText = ";MAIL;;71234,56;Meeting";
  upload.headerText = ";UPL;/home/u/a.zip;Adams;;";
  forumReply.headerText = ";REPLY 77;;;Second;";
  EXPECT_EQ(OutboxItemText(mail, true), "To: 71234,56" + std::string(18, ' ') + " Meeting");
  EXPECT_EQ(OutboxItemText(upload, true), "File upload: /home/u/a.zip to Adams");
  EXPECT_EQ(OutboxItemText(forumReply, false), "REPLY 77" + std::string(22, ' ') + " Second");
  msg.dir.Write("CISMAIL.REP", "");
  ViewOutbox(Rep("NONE.REP"));
  EXPECT_EQ(msg.errors, (std::vector<std::string>{"No messages in Outbox"}));
}

}  // namespace
}  // namespace kv
