// What the reader reads from a message's header lines, how its text becomes
// screen lines, and the append behind Save, Purge and the tagger.

#include <gtest/gtest.h>

#include "frontend/reader/reader_support.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::ReadFile;
using testutil::WriteFile;

// Fields are read up to the first blank line, so the "Fr:" and "Subj:" in the bodies are ignored.
// The date loses its time, and one that is cut short gives an empty field. Subjects are returned
// for mail but stay empty for forum messages, even with an "Sb:" line present. Saved copies may
// end their lines with a bare LF.
TEST(ReaderSupport, HeaderFieldsOfForumMessagesMailAndSavedCopies) {
  struct Case {
    const char* name;
    bool mail;
    std::string head;
    MessageHeadFields want;
  } cases[] = {
      {"forum message", false,
       "#: 412345 S3/Printers\r\n    14-Mar-94  23:02:11\r\nSb: #412340-LaserJet\r\nFr: Hans Mueller 72000,11\r\n"
       "To: Jane Doe 71234,567\r\n\r\nFr: not a header\r\n",
       {"14-Mar-94", "Hans Mueller 72000,11", "Jane Doe 71234,567", ""}},
      {"forum header cut short", false, "#: 7 S1/General\r\n    01-Jan-9", {"", "", "", ""}},
      {"mail", true, "Date:  14-Mar-94 18:05 EST\r\nFrom:  Jane Doe 71234,567\r\nSubj:  Lunch\r\n\r\nSubj:  body\r\n",
       {"14-Mar-94", "Jane Doe 71234,567", "", "Lunch"}},
      {"saved copy of a mail", true, "Date:  15-Mar-94 10:31:40\nMsTo:  70000,1\nSubj:  Re: Lunch\n\n",
       {"15-Mar-94", "", "70000,1", "Re: Lunch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MessageHeadFields f = ParseMessageHead(c.head, c.mail);
    EXPECT_EQ(f.date, c.want.date);
    EXPECT_EQ(f.from, c.want.from);
    EXPECT_EQ(f.to, c.want.to);
    EXPECT_EQ(f.subject, c.want.subject);
  }
}

// Tab stops are 8 columns apart: after "a" a tab adds 7 blanks, after "12345678" a full 8. CR LF,
// CR and LF each end a line, and ^Z at the end is dropped.
TEST(ReaderSupport, TextLinesKeepEveryByteAndExpandTabs) {
  EXPECT_EQ(DisplayLines("a\tb\r\nc\rd\ne\x1a\x1a"),
            (std::vector<std::string>{"a       b", "c", "d", "e"}));
  EXPECT_EQ(DisplayLines("12345678\tx\r\n\r\n"), (std::vector<std::string>{"12345678        x", ""}));
  EXPECT_EQ(DisplayLines("\x80\xE1\xFF\x07\r\n"), (std::vector<std::string>{"\x80\xE1\xFF\x07"}));
  // Empty text gives no lines at all, not one blank line.
  EXPECT_TRUE(DisplayLines("").empty());
}

TEST(ReaderSupport, AppendStartsOnALineOfItsOwnAfterTheTextsEnd) {
  testutil::TempDir dir;
  const std::string path = dir / "IBMNET.SAV";
  EXPECT_EQ(AppendAtLineStart(path, "#: 1 S1/x\r\n"), 0);
  EXPECT_EQ(ReadFile(path), "#: 1 S1/x\r\n") << "a new file";
  EXPECT_EQ(AppendAtLineStart(path, "\x80\xFF\r\n"), 0);
  EXPECT_EQ(ReadFile(path), "#: 1 S1/x\r\n\x80\xFF\r\n");
  WriteFile(path, "no end\x1a");
  EXPECT_EQ(AppendAtLineStart(path, "next\r\n"), 0);
  EXPECT_EQ(ReadFile(path), "no end\r\nnext\r\n") << "^Z cut, then a line end before the copy";
  // A lone CR counts as a line end, so no CR LF is put in front of the copy.
  WriteFile(path, "bare CR\r");
  EXPECT_EQ(AppendAtLineStart(path, "next\r\n"), 0);
  EXPECT_EQ(ReadFile(path), "bare CR\rnext\r\n");
  // A name in the case the disk does not use finds the file there.
  EXPECT_EQ(AppendAtLineStart(dir / "ibmnet.sav", "more\r\n"), 0);
  EXPECT_EQ(ReadFile(path), "bare CR\rnext\r\nmore\r\n");
  // 101 is the disk write error, 3 is path not found: a missing file is created, a missing folder
  // is not.
  EXPECT_EQ(AppendAtLineStart("/dev/full", "x"), 101);
  EXPECT_EQ(AppendAtLineStart(dir / "no such folder/X.SAV", "x"), 3);
}

}  // namespace
}  // namespace kv
