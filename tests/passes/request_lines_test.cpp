/*
 * Feeds hand-made lines to the parsers for request files and checks what each one makes of them.
 * The single-line parsers answer Use, Skip or Bad; the tables compare parsed fields for Use rows
 * alone, so the values beside Skip and Bad rows only fill the struct. Upload requests span several
 * lines, so a small helper runs the record reader over bytes in memory until it stops, and the
 * test looks at the collected records and at how reading ended. The tests share no changing state
 * and can run in any order.
 */
#include "passes/request_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/formats/markers.h"

namespace kv {
namespace {

// Held as a std::string so that + can join it to the literals in the record tests; neighbouring
// literals merge first, then the marker is appended.
const std::string kEom(kEomMarker);

// Builds by hand what the line reader would deliver. The cut flag is independent of the text here,
// so a test must set it itself to stand for an overlong line.
TextLine Line(std::string text, bool cut = false) {
  TextLine line;
  line.text = std::move(text);
  line.cut = cut;
  return line;
}

// The command is picked by a case-sensitive match, while scan and waiting ignore case. So
// "mess;del 500;t" stays a plain MessageCommand, yet "mess;sca new" still sets scan. The NUL row
// gives its length, 6, because a string built from the bare literal would end at "REA".
TEST(RequestLines, GetAndCmsLinesAsWrittenWithTheirTwoUpperCasedTests) {
  struct Case {
    std::string line;
    LineUse use;
    GetCommand command;
    std::string text;
    bool scan, waiting;
  } cases[] = {
      {"", LineUse::Skip, GetCommand::MessageCommand, "", false, false},
      {"   \t ", LineUse::Skip, GetCommand::MessageCommand, "", false, false},
      {"; a comment", LineUse::Skip, GetCommand::MessageCommand, "", false, false},
      {"  ;after blanks", LineUse::Skip, GetCommand::MessageCommand, "", false, false},
      {"HI 1234", LineUse::Use, GetCommand::HighMessage, "HI 1234", false, false},
      {"MESS;HI 1234", LineUse::Use, GetCommand::HighMessage, "MESS;HI 1234", false, false},
      {"hi 1234", LineUse::Use, GetCommand::MessageCommand, "hi 1234", false, false},      // as written
      {"MESS;DEL 500;T", LineUse::Use, GetCommand::DeleteMessage, "MESS;DEL 500;T", false, false},
      {"mess;del 500;t", LineUse::Use, GetCommand::MessageCommand, "mess;del 500;t", false, false},
      {"  REA 100  ", LineUse::Use, GetCommand::MessageCommand, "REA 100", false, false},  // trimmed
      {"mess;sca new", LineUse::Use, GetCommand::MessageCommand, "mess;sca new", true, false},  // upper-cased
      {"MESS;REA WAI", LineUse::Use, GetCommand::MessageCommand, "MESS;REA WAI", false, true},
      {"mess;sca wai", LineUse::Use, GetCommand::MessageCommand, "mess;sca wai", true, true},
      {"SCAN 5", LineUse::Use, GetCommand::MessageCommand, "SCAN 5", false, false},       // "SCA " needs its blank
      {std::string("REA\0 1", 6), LineUse::Bad, GetCommand::MessageCommand, std::string("REA\0 1", 6), false, false},
      {"REA\x1b[2J", LineUse::Bad, GetCommand::MessageCommand, "REA\x1b[2J", false, false},
      {"REA\t1", LineUse::Use, GetCommand::MessageCommand, "REA\t1", false, false},         // TAB is text
      {"REA \xCC\xB9", LineUse::Use, GetCommand::MessageCommand, "REA \xCC\xB9", false, false},
  };
  for (const Case& c : cases) {
    GetLine g = ClassifyGetLine(Line(c.line));
    EXPECT_EQ(g.use, c.use) << c.line;
    // Past this point the row must be one that is sent.
    if (g.use != LineUse::Use) continue;
    EXPECT_EQ(g.command, c.command) << c.line;
    EXPECT_EQ(g.text, c.text) << c.line;
    EXPECT_EQ(g.scan, c.scan) << c.line;
    EXPECT_EQ(g.waiting, c.waiting) << c.line;
  }
  // A line the reader had to cut is not sent cut; a cut comment is still a comment.
  EXPECT_EQ(ClassifyGetLine(Line(std::string(255, 'R'), true)).use, LineUse::Bad);
  EXPECT_EQ(ClassifyGetLine(Line(";" + std::string(254, 'c'), true)).use, LineUse::Skip);
  EXPECT_EQ(ClassifyGetLine(Line(std::string(255, 'R'), true)).reason, "is longer than 255 characters");
}

// The order of the cuts decides the result. The line is limited to 79 characters first, so 79
// blanks before ";5;LATE.ZIP" leave nothing to parse and the line is skipped. Then the library is
// cut to 5 characters before its leading zeros go: "000123" becomes "00012", then "12". Stripping
// first would give "123", a different library.
TEST(RequestLines, AbstractLines) {
  struct Case {
    std::string line;
    LineUse use;
    std::string library, file;
  } cases[] = {
      {";5;FILE.ZIP", LineUse::Use, "5", "FILE.ZIP"},
      {"  ;007;A.TXT  ", LineUse::Use, "7", "A.TXT"},                   // trimmed, zeros removed
      {"; 00 ;B.TXT", LineUse::Use, "0", "B.TXT"},                       // down to one digit
      {";123456;C", LineUse::Use, "12345", "C"},                         // cut to 5
      {";000123;C", LineUse::Use, "12", "C"},                            // cut to 5 before the zeros go
      {";5;VERYLONGNAME.ZIP", LineUse::Use, "5", "VERYLONGNAME"},         // 12 characters
      {";5;F.ZIP;a description the front end added", LineUse::Use, "5", "F.ZIP"},
      {"5;FILE.ZIP", LineUse::Skip, "", ""},
      {"", LineUse::Skip, "", ""},
      {";5;" + std::string(76, 'x'), LineUse::Use, "5", std::string(12, 'x')},
      {std::string(79, ' ') + ";5;LATE.ZIP", LineUse::Skip, "", ""},     // past 79: not read
      {std::string(";5;\0.ZIP", 8), LineUse::Bad, "", ""},
  };
  for (const Case& c : cases) {
    AbstractRequest r;
    std::string reason;
    EXPECT_EQ(ParseAbstractLine(Line(c.line, c.line.size() > 255), r, reason), c.use) << c.line;
    if (c.use != LineUse::Use) continue;
    EXPECT_EQ(r.library, c.library) << c.line;
    EXPECT_EQ(r.file, c.file) << c.line;
  }
}

// The library is cut to 3 characters here, not 5, so "0012" gives "1" where an abstract line would
// give "12". The 79 limit falls on the name and not on the whole line: with 90 letters after
// ";5;", 79 survive, where a line cut at 79 would leave 76.
TEST(RequestLines, DownloadLines) {
  struct Case {
    std::string line;
    LineUse use;
    std::string library, file, local;
  } cases[] = {
      {";5;FILE.ZIP;MINE.ZIP", LineUse::Use, "5", "FILE.ZIP", "MINE.ZIP"},
      {";0012;FILE.ZIP;", LineUse::Use, "1", "FILE.ZIP", "FILE.ZIP"},   // cut to 3 ("001") first
      {"  ; 7 ;FILE.ZIP  ", LineUse::Use, "7", "FILE.ZIP", "FILE.ZIP"},  // no local name: the service's
      {";000;F", LineUse::Use, "0", "F", "F"},
      {"5;FILE.ZIP", LineUse::Skip, "", "", ""},
      {"", LineUse::Skip, "", "", ""},
      {";5;" + std::string(90, 'f'), LineUse::Use, "5", std::string(79, 'f'), std::string(79, 'f')},
      {";5;F\x07.ZIP", LineUse::Bad, "", "", ""},
  };
  for (const Case& c : cases) {
    DownloadRequest r;
    std::string reason;
    EXPECT_EQ(ParseDownloadLine(Line(c.line), r, reason), c.use) << c.line;
    if (c.use != LineUse::Use) continue;
    EXPECT_EQ(r.library, c.library) << c.line;
    EXPECT_EQ(r.serviceFile, c.file) << c.line;
    EXPECT_EQ(r.localFile, c.local) << c.line;
  }
  // This entry point takes the fields without the leading semicolon, so in ";A.ZIP" the semicolon
  // ends an empty library.
  DownloadRequest r;
  EXPECT_TRUE(ParseDownloadRequest("3;A.ZIP", r));
  EXPECT_FALSE(ParseDownloadRequest(";A.ZIP", r));  // no library
  EXPECT_FALSE(ParseDownloadRequest("3;", r));      // no file
}

// Headers are parsed from the raw string with no trimming, so a leading blank is enough to make a
// line no header. An empty type becomes BIN, and an empty service name is taken from the last part
// of the local path. Names, given or derived, keep at most six characters before the first dot:
// "ABCDEFG.H.I" becomes "ABCDEF.H.I". A name without a dot keeps its full length.
TEST(RequestLines, UploadHeadersAndNames) {
  struct Case {
    std::string line;
    bool header;
    std::string library, type, name, local;
  } cases[] = {
      {";5;TXT;NOTES.TXT;/home/u/notes.txt", true, "5", "TXT", "NOTES.TXT", "/home/u/notes.txt"},
      {";05;;;/home/u/up/LONGNAME.ZIP", true, "5", "BIN", "LONGNA.ZIP", "/home/u/up/LONGNAME.ZIP"},
      {";1;BINARYTYPES;A;B", true, "1", "BINARYTYPE", "A", "B"},           // type cut to 10
      {";1;;VERYLONGNAMEWITHOUTDOT;x", true, "1", "BIN", "VERYLONGNAMEWITHOUTDOT", "x"},
      {";1;;ABCDEFG.H.I;x", true, "1", "BIN", "ABCDEF.H.I", "x"},           // the first "."
      {";1;;ABCDEF.ZIP;x", true, "1", "BIN", "ABCDEF.ZIP", "x"},            // "." at 7 already
      {";;TXT;A.TXT;a.txt", false, "", "", "", ""},                        // no library: skipped
      {" ;5;TXT;A;B", false, "", "", "", ""},                             // not trimmed: no header
      {"5;TXT;A;B", false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    UploadHeader h;
    EXPECT_EQ(ParseUploadHeader(c.line, h), c.header) << c.line;
    if (!c.header) continue;
    EXPECT_EQ(h.library, c.library) << c.line;
    EXPECT_EQ(h.type, c.type) << c.line;
    EXPECT_EQ(h.serviceName, c.name) << c.line;
    EXPECT_EQ(h.localFile, c.local) << c.line;
  }
  EXPECT_EQ(ShortenUploadName("LONGNAME.ZIP"), "LONGNA.ZIP");
  // With nothing before the dot there is nothing to shorten.
  EXPECT_EQ(ShortenUploadName(".ZIP"), ".ZIP");
}

// What one pass over a file gave: the records read, the result that ended the loop (End or Bad),
// and the reason text that goes with Bad.
struct Records {
  std::vector<UploadRecord> records;
  RecordRead last = RecordRead::End;
  std::string reason;
};

Records ReadRecords(const std::string& bytes) {
  LineReader lines;
  lines.Open(MemorySource(bytes));
  Records r;
  // One record object is reused for each call and copied into the list, so the reader has to clear
  // the previous description and answers itself.
  UploadRecord record;
  while ((r.last = NextUploadRecord(lines, record, r.reason)) == RecordRead::Record) r.records.push_back(record);
  return r;
}

TEST(RequestLines, UploadRecordsWithMarkerAndAnswers) {
  // A stray line before the first header is passed over. Inside a record, a leading semicolon does
  // not start a new one: ";-)" stays description text, and the ";7;" line goes with the record
  // skipped for its missing library.
  Records two = ReadRecords(
      "stray line\r\n"
      ";5;TXT;A.TXT;/u/a.txt\r\nFirst line of A.\r\n;-) a description line\r\n" + kEom + "\r\nkeys\r\nY\r\n"
      ";;TXT;SKIP.TXT;/u/skip.txt\r\n;7;this line belongs to the skipped record\r\n" + kEom + "\r\nk\r\nN\r\n"
      ";6;;B.ZIP;/u/b.zip\r\n" + kEom + "\r\n\r\n\r\n");
  EXPECT_EQ(two.last, RecordRead::End);
  ASSERT_EQ(two.records.size(), 2u);
  EXPECT_EQ(two.records[0].header.library, "5");
  EXPECT_EQ(two.records[0].description, (std::vector<std::string>{"First line of A.", ";-) a description line"}));
  EXPECT_EQ(two.records[0].answers, (std::vector<std::string>{"keys", "Y"}));
  EXPECT_TRUE(two.records[0].Complete());
  EXPECT_EQ(two.records[1].header.serviceName, "B.ZIP");
  EXPECT_TRUE(two.records[1].description.empty());
  EXPECT_EQ(two.records[1].answers, (std::vector<std::string>{"", ""}));  // empty answers are answers
  EXPECT_TRUE(two.records[1].Complete());

  Records noMarker = ReadRecords(";5;;A.TXT;a\r\nline\r\nmore\r\n");
  ASSERT_EQ(noMarker.records.size(), 1u);
  EXPECT_EQ(noMarker.records[0].description.size(), 2u);  // runs to the end of the file
  // Complete needs the marker as well as both answers; without a marker, later lines all count as
  // description.
  EXPECT_FALSE(noMarker.records[0].Complete());

  Records oneAnswer = ReadRecords(";5;;A.TXT;a\r\nline\r\n" + kEom + "\r\nonly one\r\n");
  ASSERT_EQ(oneAnswer.records.size(), 1u);
  EXPECT_TRUE(oneAnswer.records[0].markerSeen);
  EXPECT_FALSE(oneAnswer.records[0].Complete());

  // The length 30 covers the NUL and the line end after it. A bad description line discards the
  // whole record, even though its header was good.
  Records garbage = ReadRecords(std::string(";5;;A.TXT;a\r\nline\0with a NUL\r\n", 30) + kEom + "\r\nk\r\nY\r\n");
  EXPECT_EQ(garbage.last, RecordRead::Bad);
  EXPECT_EQ(garbage.reason, "holds a control character");
  EXPECT_TRUE(garbage.records.empty());
}

// For deletes, a first character from 1 to 9 after trimming marks the line as a request; only then
// can what follows make it Bad instead of skipped.
TEST(RequestLines, DeleteAndWhatsNewLines) {
  struct Case {
    std::string line;
    LineUse use;
    std::string number;
  } deletes[] = {
      {"1234", LineUse::Use, "1234"},
      {"  1234 \t", LineUse::Use, "1234"},
      {"", LineUse::Skip, ""},
      {"0123", LineUse::Skip, ""},    // not a digit 1 to 9 first
      {"#12", LineUse::Skip, ""},
      {"-5", LineUse::Skip, ""},
      {"12;DEL 13", LineUse::Bad, ""},  // never more than one number
      {"12 13", LineUse::Bad, ""},
      {"9x", LineUse::Bad, ""},
  };
  for (const Case& c : deletes) {
    std::string number, reason;
    EXPECT_EQ(ParseDeleteLine(Line(c.line), number, reason), c.use) << c.line;
    if (c.use == LineUse::Use) {
      EXPECT_EQ(number, c.number) << c.line;
    }
    if (c.use == LineUse::Bad) {
      EXPECT_FALSE(reason.empty()) << c.line;
    }
  }
  // The same struct serves here, with number holding the expected item. Unlike delete lines, these
  // are not trimmed.
  Case whatsNew[] = {
      {"12", LineUse::Use, "12"},
      {"12 ", LineUse::Use, "12 "},   // sent as read
      {" 12", LineUse::Skip, ""},     // a leading blank: ignored
      {"0", LineUse::Skip, ""},
      {"Menu", LineUse::Skip, ""},
  };
  for (const Case& c : whatsNew) {
    std::string item, reason;
    EXPECT_EQ(ParseWhatsNewLine(Line(c.line), item, reason), c.use) << c.line;
    if (c.use == LineUse::Use) {
      EXPECT_EQ(item, c.number) << c.line;
    }
  }
}

}  // namespace
}  // namespace kv
