// Indexing the message and reply files the way the reader sees them:
// threads, numbers, sections, subjects, delete marks and bodies.
#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/messages/message_files.h"
#include "shared/formats/markers.h"
#include "shared/formats/received.h"
#include "tests/frontend/messages/messages_rig.h"

namespace kv {
namespace {

using testutil::CrLfLines;
using testing::MessagesRig;

// Gives the sizes in thread order, so one comparison checks both the number of threads and how the
// messages are divided.
std::vector<size_t> ThreadSizes(MessageFile& f) {
  std::vector<size_t> sizes;
  for (const ThreadNode& t : f.Threads()) sizes.push_back(MessageFile::ThreadMessageCount(t));
  return sizes;
}

// A letter as it stands in a mail file: three header lines, an empty line, the text and a closing
// empty line. Its Date line is 26 characters long, which the first test contrasts with a shorter
// one.
std::string Mail(std::string_view subject, std::string_view text) {
  return CrLfLines({"Date:  15-Mar-94 10:31 EST", "From:  Somebody [70000,1]", std::string("Subj:  ") + std::string(subject),
                "", text, ""});
}

// Each SOM block starts a thread, giving 3 letters and then 2. Had the short Date line inside
// "four" been taken for a new letter, the second size would be 3.
TEST(MessageFilesTest, MailRetrievalsBecomeThreads) {
  MessagesRig rig;
  const std::string som1 = SomBlock("15-Mar-94", "10:31:40");
  const std::string som2 = SomBlock("16-Mar-94", "08:00:00");
  rig.dir.Write("CISMAIL.MES", som1 + Mail("one", "a") + Mail("two", "b") + Mail("three", "c") + som2 +
                                   Mail("four", "d") +
                                   // a "Date:  " line of 24 characters inside a text splits nothing
                                   CrLfLines({"Date:  15-Mar-94 10:31 E", "more of four"}) + Mail("five", "e"));
  auto f = MessageFile::Open(rig.dir / "CISMAIL.MES");
  ASSERT_TRUE(f) << (rig.errors.empty() ? "" : rig.errors[0]);
  EXPECT_EQ(f->Kind(), MessageKind::Mail);
  EXPECT_EQ(ThreadSizes(*f), (std::vector<size_t>{3, 2}));
  // Messages() runs across thread borders, so index 3 is the first letter of the second thread.
  auto fourth = std::next(f->Messages().begin(), 3);
  const std::string text = f->LoadMessageBody(*fourth);
  EXPECT_NE(text.find("more of four"), std::string::npos);
  // rfind with position 0 is a starts-with test: the loaded body includes the letter's own header
  // lines.
  EXPECT_EQ(text.rfind("Date:  15-Mar-94 10:31 EST", 0), 0u);
  EXPECT_EQ(rig.progress, (std::vector<std::string>{"Indexing mail messages"}));
}

// The file holds a letter, two SOM blocks in a row, a letter and a last SOM block, so the first
// and third blocks have nothing after them.
TEST(MessageFilesTest, MailBeforeTheFirstRetrievalAndEmptyRetrievals) {
  MessagesRig rig;
  const std::string som = SomBlock("15-Mar-94", "10:31:40");
  rig.dir.Write("CISMAIL.MES", Mail("stray", "x") + som + som + Mail("one", "a") + som);
  auto f = MessageFile::Open(rig.dir / "CISMAIL.MES");
  ASSERT_TRUE(f);
  // The stray letter has a thread of its own; the empty retrievals are gone.
  EXPECT_EQ(ThreadSizes(*f), (std::vector<size_t>{1, 1}));
  // bodyStart is an offset from the start of the file. It points past the stray letter and both
  // SOM blocks, at the Date line itself.
  EXPECT_EQ(f->Threads().back().first->bodyStart, static_cast<int64_t>(Mail("stray", "x").size() + 2 * som.size()));
}

// Message 7 precedes the first Forum Header line and forms a thread alone. The first visit has its
// header, 12345, 12346 and the "#: 99" line, the second its header and 200, which gives 1, 4 and
// 2.
TEST(MessageFilesTest, ForumVisitsNumbersSectionsAndSubjects) {
  MessagesRig rig;
  rig.dir.Write("IBMNET.MES",
                CrLfLines({"#: 7 S1/General", "Sb: before any visit", "text", "#: 0 S0/Forum Header Announcement",
                       "Sb: IBM Users", "welcome", "#: 12345 (P) S3/Section name", "Sb: #12340-#Re: the thing",
                       "body", "#: 12346 S12/X", "Sb: 5 days - a word", "#: 99", "Sb: " + std::string(50, 'z'),
                       "#: 0 S0/Forum Header Announcement", "#: 200 S4/Y", "last line"}));
  auto f = MessageFile::Open(rig.dir / "IBMNET.MES");
  ASSERT_TRUE(f);
  EXPECT_EQ(ThreadSizes(*f), (std::vector<size_t>{1, 4, 2}));
  struct Want {
    int32_t number;
    uint16_t section;
    int32_t replyTo;
    std::string subject;
  };
  // "#12340-#" is taken off the subject and becomes the reply number, while "5 days - a word"
  // keeps its digits and dash. The line "#: 99" has no section and reads as number 0, though it
  // still counts as a message. The subject of 50 letters is cut to 36.
  const std::vector<Want> want = {
      {7, 1, 0, "before any visit"}, {0, 0, 0, "IBM Users"},      {12345, 3, 12340, "Re: the thing"},
      {12346, 12, 0, "5 days - a word"}, {0, 0, 0, std::string(36, 'z')}, {0, 0, 0, ""},
      {200, 4, 0, ""},
  };
  // This must be an ASSERT: the loop below indexes want by message and would run past its end if
  // there were more messages.
  ASSERT_EQ(f->Messages().size(), want.size());
  size_t i = 0;
  for (MessageNode& m : f->Messages()) {
    EXPECT_EQ(m.messageNumber, want[i].number) << i;
    EXPECT_EQ(m.section, want[i].section) << i;
    EXPECT_EQ(m.replyToNumber, want[i].replyTo) << i;
    EXPECT_EQ(m.subject, want[i].subject) << i;
    ++i;
  }
  // The last message keeps every line to the end of the file.
  const std::string last = f->LoadMessageBody(f->Messages().back());
  EXPECT_EQ(last, CrLfLines({"#: 200 S4/Y", "last line"}));
}

// With no Forum Header line there is nothing to divide the file, so even a change of section, S1
// to S2, leaves one thread.
TEST(MessageFilesTest, AForumFileWithoutVisitsIsOneThread) {
  MessagesRig rig;
  rig.dir.Write("IBMNET.MES", CrLfLines({"#: 1 S1/A", "x", "#: 2 S1/A", "y", "#: 3 S2/B"}));
  auto f = MessageFile::Open(rig.dir / "IBMNET.MES");
  ASSERT_TRUE(f);
  EXPECT_EQ(ThreadSizes(*f), (std::vector<size_t>{3}));
}

// The .SAV file has three SOM blocks, which in a .MES file would make three threads; in a folder
// they divide nothing.
TEST(MessageFilesTest, FoldersAreOneThreadAndEmptyFilesAreRefused) {
  MessagesRig rig;
  const std::string som = SomBlock("15-Mar-94", "10:31:40");
  rig.dir.Write("CISMAIL.SAV", som + Mail("a", "1") + som + Mail("b", "2") + som + Mail("c", "3"));
  auto f = MessageFile::Open(rig.dir / "CISMAIL.SAV");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Kind(), MessageKind::MailFolder);
  EXPECT_EQ(ThreadSizes(*f), (std::vector<size_t>{3}));

  rig.dir.Write("EMPTY.MES", "no messages here\r\n");
  EXPECT_FALSE(MessageFile::Open(rig.dir / "EMPTY.MES"));
  EXPECT_FALSE(MessageFile::Open(rig.dir / "MISSING.MES"));
  // The whole list is compared, so this also shows that opening the .SAV file above reported no
  // error, and that the two refusals have different texts.
  EXPECT_EQ(rig.errors, (std::vector<std::string>{"Invalid file format/no messages found", "Error opening file"}));
}

// The forum's skipDuplicates setting turns this on. The first visit shrinks from four messages to
// three, the header, 501 and the second 500; the 500 of the next visit stays because copies are
// compared within one visit only.
TEST(MessageFilesTest, DuplicatesWithinAVisitLeaveTheLaterCopy) {
  MessagesRig rig;
  rig.AddForum(/*skipDuplicates=*/true);
  rig.dir.Write("IBMNET.MES", CrLfLines({"#: 0 S0/Forum Header Ann", "#: 500 S1/A", "first copy", "#: 501 S1/A",
                                     "#: 500 S1/A", "second copy", "#: 0 S0/Forum Header Ann", "#: 500 S1/A",
                                     "other visit"}));
  auto f = MessageFile::Open(rig.dir / "IBMNET.MES");
  ASSERT_TRUE(f);
  EXPECT_EQ(ThreadSizes(*f), (std::vector<size_t>{3, 2}));
  // Index 2 is where the later copy ends up. If the first copy were kept instead, 501 would stand
  // here and the search for the text would fail.
  auto it = std::next(f->Messages().begin(), 2);
  EXPECT_NE(f->LoadMessageBody(*it).find("second copy"), std::string::npos);
}

// No write is called in this test: the request file and the forum's bit are expected to be up to
// date once each inner block has ended and its MessageFile is gone.
TEST(MessageFilesTest, DeleteMarksGoToTheDltFileAndTheForumsBit) {
  MessagesRig rig;
  ForumNode& forum = rig.AddForum();
  rig.dir.Write("IBMNET.MES", CrLfLines({"#: 9 S1/A", "#: 10 S1/A", "#: 11 S1/A", "#: 0 S0/Forum Header Ann"}));
  {
    auto f = MessageFile::Open(rig.dir / "IBMNET.MES");
    ASSERT_TRUE(f);
    // Marks 10, 11 and the header message numbered 0, and leaves 9 unmarked.
    for (MessageNode& m : f->Messages()) m.SetDeleteMark(m.messageNumber >= 10 || m.messageNumber == 0);
  }
  EXPECT_EQ(rig.dir.Read("IBMNET.DLT"), "10\r\n11\r\n");  // number 0 is never requested
  EXPECT_TRUE(forum.PendingFlags() & kPendingDeletes);
  {
    auto f = MessageFile::Open(rig.dir / "IBMNET.MES");
    ASSERT_TRUE(f);
    std::vector<bool> marks;
    for (MessageNode& m : f->Messages()) marks.push_back(m.MarkedForDeletion());
    // The marks are read back from the request file. The one on message 0 was not written there,
    // so it is lost on reopening.
    EXPECT_EQ(marks, (std::vector<bool>{false, true, true, false}));
    // With no marks left the file is removed rather than left empty, and the pending bit is
    // cleared.
    for (MessageNode& m : f->Messages()) m.SetDeleteMark(false);
  }
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "IBMNET.DLT"));
  EXPECT_FALSE(forum.PendingFlags() & kPendingDeletes);
}

// OTHER.MES lies in the forum's directory but does not bear its name, so the directory alone must
// not tie a file to a forum.
TEST(MessageFilesTest, AFileOfNoForumStillWritesItsMarksAndTouchesNoBit) {
  MessagesRig rig;
  ForumNode& forum = rig.AddForum();
  forum.SetPendingFlags(0);
  rig.dir.Write("OTHER.MES", CrLfLines({"#: 5 S1/A"}));
  {
    auto f = MessageFile::Open(rig.dir / "OTHER.MES");
    ASSERT_TRUE(f);
    f->Messages().front().SetDeleteMark(true);
  }
  EXPECT_EQ(rig.dir.Read("OTHER.DLT"), "5\r\n");
  // Compares the whole value, so no other flag may have been set either.
  EXPECT_EQ(forum.PendingFlags(), 0);
}

TEST(MessageFilesTest, ADltFileThatCannotBeWrittenIsReported) {
  MessagesRig rig;
  rig.dir.Write("IBMNET.MES", CrLfLines({"#: 5 S1/A"}));
  // A directory of the same name makes it impossible to create the request file.
  std::filesystem::create_directory(rig.dir / "IBMNET.DLT");
  // Being declared after the rig, f is destroyed before it, while the error recorder it may report
  // to still exists.
  auto f = MessageFile::Open(rig.dir / "IBMNET.MES");
  ASSERT_TRUE(f);
  f->Messages().front().SetDeleteMark(true);
  EXPECT_FALSE(f->WriteDeleteRequests());
  ASSERT_EQ(rig.errors.size(), 1u);
  // Only the start and the end of the message are checked, as the error number between them is
  // left open.
  EXPECT_EQ(rig.errors[0].rfind("Error ", 0), 0u);
  EXPECT_NE(rig.errors[0].find("writing delete requests"), std::string::npos);
}

// Covers four cases in one file: an upload header with no text, a plain reply, a reply followed by
// a copy mark, and a reply that the file ends without an end line.
TEST(MessageFilesTest, PendingRepliesWithTheirBodies) {
  MessagesRig rig;
  const std::string eom(kEomMarker);
  const std::string cc(kCcMarker);
  rig.dir.Write("CISMAIL.REP", "\r\n;UPL;/tmp/a.zip;Bob;files;BIN\r\n;;Alice;Hello\r\nline \xCC one\r\n" + eom +
                                   "\r\n\r\n;;Carol;Kept\r\ntext\r\n" + eom + cc + "\r\nkept copy\r\n;;Dave;No end\r\nlost?");
  auto f = MessageFile::Open(rig.dir / "CISMAIL.REP");
  ASSERT_TRUE(f);
  ASSERT_EQ(f->Messages().size(), 4u);
  auto it = f->Messages().begin();
  EXPECT_EQ(it->headerText, ";UPL;/tmp/a.zip;Bob;files;BIN");
  EXPECT_EQ(it->bodyLength, 0u);
  ++it;
  EXPECT_EQ(it->headerText, ";;Alice;Hello");
  // The body stops before the end line, and the byte above 7Fh comes through unchanged.
  EXPECT_EQ(f->LoadMessageBody(*it), "line \xCC one\r\n");
  ++it;
  // After a copy mark the lines up to the next header still belong to it.
  EXPECT_EQ(f->LoadMessageBody(*it), "text\r\n" + eom + cc + "\r\nkept copy\r\n");
  ++it;
  EXPECT_EQ(it->bodyLength, 0u);  // no end line: an empty body
  // Reply files are not divided, so all four share one thread, those with empty bodies included.
  EXPECT_EQ(ThreadSizes(*f), (std::vector<size_t>{4}));
}

// The limit covers the header line as well as the text, so both messages are built around the full
// length from "#:" on.
TEST(MessageFilesTest, LongBodiesAreCutAtALineOnlyWhenTheyReallyWereCut) {
  MessagesRig rig;
  std::string exact = "#: 1 S1/A\r\n";
  // The header line is 11 bytes and the closing CR LF takes 2, so kLoadedTextMax - 13 letters
  // bring the total to exactly the limit.
  exact += std::string(kLoadedTextMax - exact.size() - 2, 'x') + "\r\n";  // exactly the limit
  // The limit falls inside the z's, which have no line end. The load therefore goes back to the
  // end of the y line and returns 11 + 102 = 113 bytes.
  std::string longer = "#: 2 S1/A\r\n" + std::string(100, 'y') + "\r\n" + std::string(kLoadedTextMax, 'z');
  rig.dir.Write("IBMNET.MES", exact + longer);
  auto f = MessageFile::Open(rig.dir / "IBMNET.MES");
  ASSERT_TRUE(f);
  const std::string first = f->LoadMessageBody(f->Messages().front());
  EXPECT_EQ(first, exact);
  // Checked before the second load, so that a warning for the message of exactly the limit cannot
  // hide behind the expected one.
  EXPECT_TRUE(rig.errors.empty());
  const std::string second = f->LoadMessageBody(f->Messages().back());
  EXPECT_EQ(second, "#: 2 S1/A\r\n" + std::string(100, 'y') + "\r\n");
  EXPECT_EQ(rig.errors, (std::vector<std::string>{"WARNING: Message too long, partial message loaded"}));
}

// b is used after a has been removed, so removing one message must leave iterators to the others
// valid.
TEST(MessageFilesTest, RepliesAddedAndRemovedKeepTheThread) {
  MessagesRig rig;
  auto f = MessageFile::NewReplyFile(rig.dir / "IBMNET.REP");
  MessageIt a = f->AppendReply(";R 12;;;;", "one\r");
  MessageIt b = f->AppendReply(";;;All;Two;1", "two\r");
  EXPECT_EQ(ThreadSizes(*f), (std::vector<size_t>{2}));
  // Positions count from 1, and the message is looked up by its address, hence &*b.
  EXPECT_EQ(MessageFile::MessagePosition(f->Threads().front(), &*b), 2u);
  f->RemoveMessage(a);
  EXPECT_EQ(ThreadSizes(*f), (std::vector<size_t>{1}));
  EXPECT_TRUE(f->StoreMessageBody(*b, "changed\r"));
  // The text comes back as it was stored, with its lone CR; no LF is added in memory.
  EXPECT_EQ(f->LoadMessageBody(*b), "changed\r");
  f->RemoveMessage(b);
  // Removing the last message takes its thread away too, so no empty thread remains.
  EXPECT_TRUE(f->Threads().empty());
}

}  // namespace
}  // namespace kv
