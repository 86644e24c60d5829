// The QuickScan tagger run with key scripts over a QS file as the pass
// writes it: the header lines it lists, the GET lines the tags become (read
// back by the pass's own request reader), the pending bit saved with the
// forum's record, and what it does with a GET file that already asks.

#include <gtest/gtest.h>

#include "datafiles/forum_database.h"
#include "frontend/reader/quickscan_tagger.h"
#include "passes/request_lines.h"
#include "reader_rig.h"
#include "shared/formats/line_reader.h"

namespace kv {
namespace {

using testutil::ReaderRig;
using testutil::ReadFile;
using testutil::ViewWith;
using testutil::WriteFile;

// The first line the QuickScan step writes, the service's list, and lines
// of its text that are no headers.
std::string QuickScanFixture() {
  return testutil::CrLfLines({
      "QS in IBMNET, 10:31:40 15-Mar-94",
      "",
      "Section 3 - Printers",
      "412345: S3 LaserJet under OS/2          Jane Doe     (2)",
      "412350: S3 Drivers for the 4019         Hans Mueller",
      "  412351: S3 indented, no header",
      "412360: S3 Paper jams                   Ann Lee      (1)",
      "1a: not a number",
      "1234567890: colon too far",
  });
}

// Every line of the GET file as the pass's request reader takes it.
std::vector<GetLine> ReadGetFile(const std::string& path) {
  std::vector<GetLine> out;
  LineReader lines;
  EXPECT_EQ(lines.Open(path), 0);
  TextLine line;
  while (lines.Next(line)) out.push_back(ClassifyGetLine(line));
  EXPECT_TRUE(lines.AtCleanEnd());
  return out;
}

TEST(QuickScanTagger, TagsBecomeReadLinesThePassTakesAsMessageCommands) {
  ReaderRig rig;
  WriteFile(rig.Work("QS"), QuickScanFixture());
  WriteFile(rig.Work("GET"), "; fetched by hand\r\nREA NUM:400000");  // no line end at its end
  // Tag 412345 and 412360, untag 412350 again; "1a" has no number to ask for.
  rig.Keys("<F1><Space><Ins><Up><Enter><Enter><Space><Esc>");
  TagQuickScanList(rig.Work("QS"));
  EXPECT_TRUE(rig.Called("showHelp(8)"));

  const testutil::View* list = ViewWith(rig.views, 2, "QuickScan: IBMNET.QS, 4 headers");
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list->rows[2].find("║  412345: S3 LaserJet under OS/2          Jane Doe     (2)"), std::string::npos);
  EXPECT_NE(list->rows[3].find("║  412350: S3 Drivers"), std::string::npos);
  EXPECT_NE(list->rows[4].find("║  412360: S3 Paper jams"), std::string::npos);
  EXPECT_NE(list->rows[5].find("║  1a: not a number"), std::string::npos);
  EXPECT_EQ(list->rows[6].find("1234567890"), std::string::npos);
  EXPECT_NE(ViewWith(rig.views, 3, "║√ 412345"), nullptr);
  EXPECT_NE(ViewWith(rig.views, 4, "║√ 412350"), nullptr);
  EXPECT_EQ(rig.beeps, 1);
  EXPECT_TRUE(rig.Called("popupYesNo(Request the 2 tagged messages in the next pass?,0,0)"));

  EXPECT_EQ(ReadFile(rig.Work("GET")), "; fetched by hand\r\nREA NUM:400000\r\nREA NUM:412345\r\nREA NUM:412360\r\n");
  const std::vector<GetLine> lines = ReadGetFile(rig.Work("GET"));
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].text);
    EXPECT_EQ(lines[i].use, LineUse::Use);
    EXPECT_EQ(lines[i].command, GetCommand::MessageCommand);
    EXPECT_FALSE(lines[i].scan) << "captured into the MES file, not the QS file";
    EXPECT_FALSE(lines[i].waiting);
  }
  EXPECT_EQ(rig.Stored().PendingFlags() & kPendingGets, kPendingGets);
  EXPECT_TRUE(rig.Stored().PassPending());
}

TEST(QuickScanTagger, MessagesAlreadyAskedForStayRequestedOnce) {
  ReaderRig rig;
  WriteFile(rig.Work("QS"), QuickScanFixture());
  WriteFile(rig.Work("GET"), "rea num:412345\r\n");
  // "+" tags all that can be; the requested one stays as it is.
  rig.Keys("<Space>+<Esc>");
  TagQuickScanList(rig.Work("QS"));
  EXPECT_EQ(rig.beeps, 1) << "412345 is requested already";
  EXPECT_NE(ViewWith(rig.views, 3, "║* 412345"), nullptr);
  EXPECT_EQ(ReadFile(rig.Work("GET")), "rea num:412345\r\nREA NUM:412350\r\nREA NUM:412360\r\n");

  // Tags cleared, or the question answered no: the file stays as it is.
  WriteFile(rig.Work("GET"), "rea num:412345\r\n");
  rig.calls.clear();
  rig.Keys("+-<Esc>");
  TagQuickScanList(rig.Work("QS"));
  EXPECT_FALSE(rig.Called("popupYesNo(Request the 2 tagged messages in the next pass?,0,0)"));
  rig.yes = false;
  rig.Keys("<Down><Space><Esc>");
  TagQuickScanList(rig.Work("QS"));
  EXPECT_TRUE(rig.Called("popupYesNo(Request the tagged message in the next pass?,0,0)"));
  EXPECT_EQ(ReadFile(rig.Work("GET")), "rea num:412345\r\n");
  EXPECT_EQ(rig.Stored().PendingFlags() & kPendingGets, kPendingGets) << "from the first run";
}

TEST(QuickScanTagger, AFileWithoutHeadersOrNoFileSaysSo) {
  ReaderRig rig;
  rig.Keys("");
  TagQuickScanList(rig.Work("QS"));
  EXPECT_TRUE(rig.Called("popupError(Error 2 reading " + rig.Work("QS") + ")"));
  WriteFile(rig.Work("QS"), "QS in IBMNET, 10:31:40 15-Mar-94\r\n\r\n");
  TagQuickScanList(rig.Work("QS"));
  EXPECT_TRUE(rig.Called("popupMessage(No QuickScan headers in IBMNET.QS)"));
  EXPECT_FALSE(std::filesystem::exists(rig.Work("GET")));
  EXPECT_EQ(rig.Stored().PendingFlags(), 0);
}

TEST(QuickScanTagger, HeaderLinesByTheFirstColon) {
  struct Case {
    const char* line;
    bool header;
  } cases[] = {
      {"1:x", true},         {"123:abc", true},  {"1234567: seven digits", true}, {"12345678: eight", false},
      {":12", false},        {"a1: letter", false}, {" 12: blank first", false},   {"12 no colon", false},
      {"9:00 a time", true}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsQuickScanHeaderLine(c.line), c.header) << c.line;
  EXPECT_EQ(RequestedMessageNumber("  REA NUM:412345 "), "412345");
  EXPECT_EQ(RequestedMessageNumber("REA NUM:41x"), "");
  EXPECT_EQ(RequestedMessageNumber(";REA NUM:1"), "");
}

}  // namespace
}  // namespace kv
