/*
 * Checks how lines of a received file are recognised and how the file's name alone gives its kind.
 * The marker block is built from a date and a time, split back into lines and compared with golden
 * bytes. The line tests are then applied to a whole golden mail file, where marker lines divide
 * the messages into retrievals.
 */
#include "shared/formats/received.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/formats/golden.h"
#include "shared/formats/line_reader.h"

namespace kv {
namespace {

TEST(ReceivedFile, SomBlockIsThirtyOneBytesWithAMarkerLineOf25) {
  std::string block = SomBlock("15-Mar-94", "10:31:40");
  EXPECT_EQ(block, test::Golden("SOM.bin"));
  // An empty line, the 25-character marker line and another empty line, each with CR LF: 2 + 27 +
  // 2 = 31.
  ASSERT_EQ(block.size(), 31u);
  std::vector<TextLine> lines = SplitLines(block);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "");
  EXPECT_EQ(lines[1].text.size(), 25u);
  EXPECT_TRUE(IsSomLine(lines[1].text));
  EXPECT_EQ(lines[2].text, "");
  // The capture's line writer adds the last CR LF itself.
  EXPECT_EQ(SomCaptureText("15-Mar-94", "10:31:40") + "\r\n", block);
}

// "Date:  " with its two blanks is 7 characters, and the whole line must be 25 to 31 long. The
// shortest form is that of "15-Mar-94 10:31:40", 18 characters after the label. A forum start must
// stand at the very beginning of the line, and a visit line must name section S0.
TEST(ReceivedFile, StartLines) {
  EXPECT_FALSE(IsMailStartLine("Date:  " + std::string(17, 'x')));  // 24
  EXPECT_TRUE(IsMailStartLine("Date:  " + std::string(18, 'x')));   // 25, the saved-copy form
  EXPECT_TRUE(IsMailStartLine("Date:  " + std::string(24, 'x')));   // 31
  EXPECT_FALSE(IsMailStartLine("Date:  " + std::string(25, 'x')));  // 32
  EXPECT_FALSE(IsMailStartLine("Date: " + std::string(19, 'x')));   // one blank
  EXPECT_TRUE(IsForumStartLine("#: 12345 S3/General"));
  EXPECT_FALSE(IsForumStartLine(" #: 1"));
  EXPECT_TRUE(IsForumVisitLine("#: 0 S0/Forum Header Announcement"));
  EXPECT_FALSE(IsForumVisitLine("#: 0 S1/Forum Header Announcement"));
  EXPECT_TRUE(IsSubjectLine("Sb: #123-Hello"));
}

// A marker line opens a new counter and each mail start adds to the latest one, so a marker has to
// come before the first message.
TEST(ReceivedFile, TheGoldenMailFileHasTwoRetrievalsOfThreeAndTwo) {
  std::vector<int> perThread;
  for (const TextLine& line : SplitLines(test::Golden("CISMAIL.MES"))) {
    if (IsSomLine(line.text)) perThread.push_back(0);
    if (IsMailStartLine(line.text)) ++perThread.back();
  }
  EXPECT_EQ(perThread, (std::vector<int>{3, 2}));
}

// Directories never count, even one called CISMAIL. The extension decides first: .REP is pending
// replies for mail and forums alike, .MES is received messages, and other extensions or none mean
// a folder. The base name, in any case, then tells mail from forum.
TEST(ReceivedFile, KindFromTheBareNameOnly) {
  struct Case {
    const char* name;
    MessageKind kind;
  } cases[] = {
      {"IBMNET.MES", MessageKind::ForumMessages},
      {"CISMAIL.MES", MessageKind::Mail},
      {"/h/cismail.mes", MessageKind::Mail},
      {"IBMNET.SAV", MessageKind::ForumFolder},
      {"IBMNET.QS", MessageKind::ForumFolder},
      {"CISMAIL.OBS", MessageKind::MailFolder},
      {"CISMAIL", MessageKind::MailFolder},
      {"IBMNET.REP", MessageKind::PendingReplies},
      {"CISMAIL.REP", MessageKind::PendingReplies},
      {"/home/u/CISMAIL/IBMNET.MES", MessageKind::ForumMessages},
      {"/home/u/CISMAIL.D/IBMNET.OBS", MessageKind::ForumFolder},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageKindOf(c.name), c.kind) << c.name;
}

}  // namespace
}  // namespace kv
