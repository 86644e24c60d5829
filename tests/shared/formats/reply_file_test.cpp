/*
 * Covers both directions of the reply file: headers split into fields, whole files scanned into
 * blocks with their offsets, and the writer that produces them. Golden files tie the two together,
 * since the bytes the writer must produce are the same ones the scanner reads. A block runs from a
 * header line to an end line, except that a mail upload has only its header.
 */
#include "shared/formats/reply_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/formats/golden.h"
#include "shared/formats/markers.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

const std::string kEom(kEomMarker);

// The defaults scan as a forum file and take a header only if ";" is the first character of the
// line.
std::vector<ReplyBlock> Scan(const std::string& bytes, bool mail = false, HeaderTest test = HeaderTest::AsRead) {
  LineReader reader;
  reader.Open(MemorySource(bytes));
  return ScanReplies(reader, mail, test);
}

// The last case overfills every field: command and option keep 20 characters, recipient 40,
// subject 60 and section 3, so "12345" becomes "123". Only the command is turned to upper case.
// The leading ";" is optional.
TEST(ReplyHeader, ForumFieldsKeepTheirCapacities) {
  struct Case {
    std::string line;
    ForumReplyHeader want;
  } cases[] = {
      {";R 12345;;Jane Doe;Modem settings;3", {"R 12345", "", "Jane Doe", "Modem settings", "3"}},
      {";comp;PRI", {"COMP", "PRI", "", "", ""}},                       // missing fields are empty
      {"m 1;x;Bob;Hi;4", {"M 1", "x", "Bob", "Hi", "4"}},               // without its ";"
      {(";" + std::string(30, 'c') + ";" + std::string(30, 'o') + ";" + std::string(50, 'r') + ";" +
        std::string(70, 's') + ";12345"),
       {std::string(20, 'C'), std::string(20, 'o'), std::string(40, 'r'), std::string(60, 's'), "123"}},
  };
  for (const Case& c : cases) {
    ForumReplyHeader h = ParseForumReplyHeader(c.line);
    EXPECT_EQ(h.command, c.want.command) << c.line;
    EXPECT_EQ(h.option, c.want.option) << c.line;
    EXPECT_EQ(h.recipient, c.want.recipient) << c.line;
    EXPECT_EQ(h.subject, c.want.subject) << c.line;
    EXPECT_EQ(h.section, c.want.section) << c.line;
  }
  EXPECT_TRUE(ParseForumReplyHeader(";r 1").IsReply());
  EXPECT_TRUE(ParseForumReplyHeader(";Mail").IsMail());
  EXPECT_FALSE(ParseForumReplyHeader(";COMP").IsReply());
}

// An upload with an empty subject gets "Upload: " and the file's bare name, and an empty type
// becomes BIN. For composed mail the second field asks for a receipt if it holds anything but
// blanks. UPL must follow the ";" at once and in capitals.
TEST(ReplyHeader, MailUploadsTakeTheirDefaultsAndComposedMailItsReceipt) {
  MailReplyHeader up = ParseMailReplyHeader(";UPL;/home/u/dl/REPORT.ZIP;70000,1;;");
  EXPECT_TRUE(up.upload);
  EXPECT_EQ(up.file, "/home/u/dl/REPORT.ZIP");
  EXPECT_EQ(up.recipient, "70000,1");
  EXPECT_EQ(up.subject, "Upload: REPORT.ZIP");
  EXPECT_EQ(up.type, "BIN");
  MailReplyHeader typed = ParseMailReplyHeader(";UPL;A.GIF;Bob;Pictures;GIFTYPE");
  EXPECT_EQ(typed.type, "GIFTYP");  // 6 characters
  EXPECT_EQ(typed.subject, "Pictures");

  EXPECT_FALSE(ParseMailReplyHeader(";;  ;Bob;Hi").receipt);  // blanks only: no receipt
  EXPECT_TRUE(ParseMailReplyHeader(";;Y;Bob;Hi").receipt);
  EXPECT_FALSE(ParseMailReplyHeader("; UPL;x").upload);
  EXPECT_FALSE(ParseMailReplyHeader(";upl;x").upload);
}

TEST(ReplyFile, GoldenFileGivesItsEndLineOffsets) {
  std::vector<ReplyBlock> replies = Scan(test::Golden("REPLIES.REP"));
  std::vector<int64_t> ends;
  for (const ReplyBlock& r : replies) {
    EXPECT_TRUE(r.hasEnd);
    ends.push_back(r.next);
  }
  // The end offsets are joined one to a line, the form in which the golden list stores them.
  std::string text;
  for (int64_t e : ends) text += std::to_string(e) + "\n";
  EXPECT_EQ(text, test::Golden("REPLIES.ends"));
  ASSERT_EQ(replies.size(), 4u);  // the split reply is two complete replies
  EXPECT_EQ(replies[2].header.text, replies[3].header.text);
  // Every reply begins with an empty line, so the first header starts at 2; with its 35 characters
  // and CR LF the body starts at 39.
  EXPECT_EQ(replies[0].header.start, 2);
  EXPECT_EQ(replies[0].bodyStart, 39);
  EXPECT_EQ(replies[0].bodyLines, 4u);
}

// The end marker counts anywhere in a line, and the line that holds it is not part of the body.
// Without one the block runs to the end of the file and hasEnd stays false. A mail upload ends
// with its header, so the header after it opens a new block; in a forum file that same line is
// body text, which gives two body lines instead of one.
TEST(ReplyFile, EndLinesHeadersAndStrayLines) {
  struct Case {
    const char* name;
    std::string bytes;
    bool mail;
    HeaderTest test;
    std::vector<std::string> headers;
    std::vector<size_t> bodyLines;
    std::vector<bool> hasEnd;
  } cases[] = {
      {"text around the marker still ends the reply", ";a\r\nbody\r\nxx" + kEom + "yy\r\n;b\r\nmore\r\n" + kEom,
       false, HeaderTest::AsRead, {";a", ";b"}, {1, 1}, {true, true}},
      {"stray lines outside replies carry nothing", "junk\r\n\r\n;a\r\n" + kEom + "\r\nafter\r\n;b\r\nx\r\n" + kEom,
       false, HeaderTest::AsRead, {";a", ";b"}, {0, 1}, {true, true}},
      {"the file's end ends the last reply", ";a\r\nx\r\ny", false, HeaderTest::AsRead, {";a"}, {2}, {false}},
      {"a blank before the ';' counts only trimmed", "  ;a\r\nx\r\n" + kEom, false, HeaderTest::Trimmed,
       {"  ;a"}, {1}, {true}},
      {"as read it is a stray line", "  ;a\r\nx\r\n" + kEom, false, HeaderTest::AsRead, {}, {}, {}},
      {"a mail upload has no body", ";UPL;F.ZIP;Bob\r\n;;;Ann;Hi\r\ntext\r\n" + kEom, true, HeaderTest::AsRead,
       {";UPL;F.ZIP;Bob", ";;;Ann;Hi"}, {0, 1}, {false, true}},
      {"in a forum file UPL is just a header", ";UPL;F.ZIP;Bob\r\n;;;Ann;Hi\r\ntext\r\n" + kEom, false,
       HeaderTest::AsRead, {";UPL;F.ZIP;Bob"}, {2}, {true}},
  };
  for (const Case& c : cases) {
    std::vector<ReplyBlock> replies = Scan(c.bytes, c.mail, c.test);
    ASSERT_EQ(replies.size(), c.headers.size()) << c.name;
    for (size_t i = 0; i < replies.size(); ++i) {
      EXPECT_EQ(replies[i].header.text, c.headers[i]) << c.name;
      EXPECT_EQ(replies[i].bodyLines, c.bodyLines[i]) << c.name;
      EXPECT_EQ(replies[i].hasEnd, c.hasEnd[i]) << c.name;
    }
  }
  // The copy marker stands directly behind the end marker; the text after it belongs to no reply.
  std::vector<ReplyBlock> cc = Scan(";a\r\nx\r\n" + kEom + std::string(kCcMarker) + "\r\nkept\r\n");
  ASSERT_EQ(cc.size(), 1u);
  EXPECT_TRUE(cc[0].ccMark);
}

TEST(ReplyWriter, WritesTheGoldenReplyFileByteForByte) {
  testutil::TempDir dir;
  TextWriter out;
  ASSERT_EQ(out.Create(dir / "R.REP"), 0);
  ReplyWriter w(out);
  w.Begin(";R 12345;;Jane Doe;Modem settings;3");
  // The last of these lines starts with "/EXIT" but goes on, and it must not end the reply: the
  // scan of the same bytes counts four body lines.
  for (const char* line : {"Jane,", "", "Try AT&F first, then ATZ.", "/EXIT is only a word here."}) w.Line(line);
  w.End();
  w.Begin(";comp;PRI;Sam Moore;Preise f\x81r 1994 \xCD\xCD;12");
  // The literal is broken before the "e" because that letter is a hex digit and would be read as
  // part of the \xE1 escape.
  w.Line("Gr\x81\xE1" "e aus M\x81nchen \xB0\xB1\xB2");
  w.Line("Ende.");
  w.End();
  w.Begin(";R 0;;Jane Doe;More on modems;3");
  w.Line("Second thought:");
  // Closes the reply and opens another under the same header, so each half can stand alone.
  w.SplitHere();
  w.Line("the rest.");
  EXPECT_EQ(w.End(), 0);
  ASSERT_EQ(out.Close(), 0);
  EXPECT_EQ(dir.Read("R.REP"), test::Golden("REPLIES.REP"));
}

// The limit counts the header's ";" too, so 1 + 250 characters are refused. A refused header or
// line leaves no bytes in the file, and the same writer can go on with a shorter one.
TEST(ReplyWriter, RefusesLinesLongerThan250) {
  testutil::TempDir dir;
  TextWriter out;
  ASSERT_EQ(out.Create(dir / "R.REP"), 0);
  ReplyWriter w(out);
  EXPECT_EQ(w.Begin(";" + std::string(250, 'h')), kDosBadFormat);
  EXPECT_EQ(w.Begin(";ok"), 0);
  EXPECT_EQ(w.Line(std::string(250, 'x')), 0);
  EXPECT_EQ(w.Line(std::string(251, 'x')), kDosBadFormat);
  w.End();
  ASSERT_EQ(out.Close(), 0);
  // The layout of one reply: empty line, header, body, end marker, empty line.
  EXPECT_EQ(dir.Read("R.REP"), "\r\n;ok\r\n" + std::string(250, 'x') + "\r\n" + kEom + "\r\n\r\n");
}

}  // namespace
}  // namespace kv
