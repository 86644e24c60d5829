/*
 * Exercises the two writers of received text and the helpers that name and date files. Capture
 * filters characters into lines and buffers them before they reach the disk, while the session log
 * stores each character unchanged. Both hold back data, so a disk error can surface in the middle
 * of writing or only at the close, and the tests provoke both cases. Opening a capture with an
 * empty name and false closes it, which is why that call precedes most file comparisons.
 */
#include "session/capture.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/dos/clock.h"
#include "session/activity_log.h"
#include "session/file_names.h"
#include "session/scratch_dir.h"
#include "shared/config/config.h"

namespace kv {
namespace {

using test::ReadFile;
using test::WriteFile;

// The fixed date matters even where no time is checked, because capture failures are written to
// the activity log of that month, MAR-93.LOG.
class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { SetClock(&clock_); }
  void TearDown() override { SetClock(nullptr); }
  // Goes through the character filter; Text and Line add to the capture without it.
  void Feed(Capture& cap, const std::string& text) {
    for (char c : text) cap.Char(c);
  }

  test::ScratchDir dir_;
  TestClock clock_{CivilToMs(1993, 3, 5, 7, 4, 9)};
};

// Only a line end completes a line: LF and form feed both write CRLF, while CR is ignored. In
// "ab", backspace, "c" the b is removed and "ac" remains. Dropping ESC leaves the rest of its
// sequence, so "[0m" stays as text.
TEST_F(CaptureTest, FilterCleansReceivedTextIntoLines) {
  struct {
    const char* name;
    std::string in;
    std::string file;
  } cases[] = {
      {"backspace and bare CR", "ab\bc\r\n", "ac\r\n"},
      {"backspace on an empty line", "\b\bx\n", "x\r\n"},
      {"form feed ends a line", "one\ftwo\n", "one\r\ntwo\r\n"},
      {"controls dropped, BEL and TAB kept", std::string("a\x01\x06\x0b\x0e\x1f\x07\tb\n"), "a\x07\tb\r\n"},
      {"ESC is a control too", "x\x1b[0my\n", "x[0my\r\n"},
      {"high bytes kept", "\xcc" "SOM\xb9\n", "\xcc" "SOM\xb9\r\n"},
      {"unfinished line stays pending", "done\npartial", "done\r\n"},
  };
  for (const auto& c : cases) {
    Capture cap;
    ASSERT_TRUE(cap.Open("CAPTURE.CAP", true, true)) << c.name;
    Feed(cap, c.in);
    // Closing does not write an unfinished line, so "partial" is missing from the file in the last
    // case.
    cap.Open("", false, false);
    EXPECT_EQ(ReadFile("CAPTURE.CAP"), c.file) << c.name;
  }
}

// The 300 characters give one line of 251 and one of 49, and nothing is lost at the split.
TEST_F(CaptureTest, LongLinesAreSplitEvery251Characters) {
  Capture cap;
  ASSERT_TRUE(cap.Open("LONG.CAP", true, true));
  Feed(cap, std::string(300, 'x') + "\r\n");
  cap.Open("", false, false);
  EXPECT_EQ(ReadFile("LONG.CAP"), std::string(251, 'x') + "\r\n" + std::string(49, 'x') + "\r\n");
}

TEST_F(CaptureTest, AppendRemovesTrailingCtrlZAndOverwriteStartsAfresh) {
  WriteFile("OLD.CAP", "before\r\n\x1a\x1a");
  Capture cap;
  // Ctrl-Z is the DOS end-of-text mark. Both trailing ones must go before the append, or programs
  // that stop at the mark would not see the new lines.
  ASSERT_TRUE(cap.Open("OLD.CAP", true, false));
  cap.Line("after");
  cap.Open("", false, false);
  EXPECT_EQ(ReadFile("OLD.CAP"), "before\r\nafter\r\n");

  ASSERT_TRUE(cap.Open("OLD.CAP", true, true));
  // Text adds no line end, whereas Line ends what it writes with CRLF.
  cap.Text("new");
  cap.Open("", false, false);
  EXPECT_EQ(ReadFile("OLD.CAP"), "new");

  // An existing file in another case is the one appended to.
  WriteFile("mixed.cap", "m\r\n");
  ASSERT_TRUE(cap.Open("MIXED.CAP", true, false));
  cap.Line("n");
  cap.Open("", false, false);
  EXPECT_EQ(ReadFile("mixed.cap"), "m\r\nn\r\n");
  EXPECT_FALSE(test::Exists("MIXED.CAP"));
}

TEST_F(CaptureTest, OpeningAnotherCaptureClosesTheFirstAndDropsThePendingLine) {
  Capture cap;
  ASSERT_TRUE(cap.Open("A.CAP", true, true));
  Feed(cap, "kept\nhalf");
  // The pending "half" must not leak into the second file, so B.CAP starts with "b".
  ASSERT_TRUE(cap.Open("B.CAP", true, true));
  EXPECT_TRUE(cap.PendingLine().empty());
  Feed(cap, "b\n");
  cap.Open("", false, false);
  EXPECT_FALSE(cap.IsOpen());
  EXPECT_EQ(ReadFile("A.CAP"), "kept\r\n");
  EXPECT_EQ(ReadFile("B.CAP"), "b\r\n");
}

// Length is the size on disk plus what is buffered, and -1 when nothing is open.
TEST_F(CaptureTest, BufferGoesToDiskWhenFullAndLengthCountsWhatIsBuffered) {
  WriteFile("BUF.CAP", "12345");
  Capture cap;
  EXPECT_EQ(cap.Length(), -1);
  ASSERT_TRUE(cap.Open("BUF.CAP", true, false));
  EXPECT_EQ(cap.Length(), 5);
  // One byte short of the 4096-byte buffer, so the disk still shows the 5 old bytes while Length
  // says 4100.
  cap.Text(std::string(4095, 'a'));
  EXPECT_EQ(std::filesystem::file_size("BUF.CAP"), 5u);  // still in the buffer
  EXPECT_EQ(cap.Length(), 5 + 4095);
  // The first of these two bytes fills the buffer and sends 4096 to disk; the second waits there
  // until the close.
  cap.Text("bc");
  EXPECT_EQ(std::filesystem::file_size("BUF.CAP"), 5u + 4096u);
  EXPECT_EQ(cap.Length(), 5 + 4097);
  cap.Open("", false, false);
  EXPECT_EQ(std::filesystem::file_size("BUF.CAP"), 5u + 4097u);
  EXPECT_FALSE(cap.Failed());
}

TEST_F(CaptureTest, AWriteFailureClosesTheCaptureRecordsItAndLogsOnce) {
  Capture cap;
  // On Linux this device opens normally but refuses every write as if the disk were full, so the
  // open succeeds and the failure comes with the first flush.
  ASSERT_TRUE(cap.Open("/dev/full", true, true));
  cap.Text(std::string(5000, 'x'));  // the first flush fails
  EXPECT_FALSE(cap.IsOpen());
  EXPECT_TRUE(cap.Failed());
  EXPECT_EQ(cap.FailError(), kDosWriteFailed);
  // Writes after the failure are ignored, so the log below holds just one line about it.
  cap.Text("more");
  cap.Line("more");
  Feed(cap, "more\n");
  cap.Open("", false, false);
  EXPECT_TRUE(cap.Failed()) << "the failure outlives the close";
  EXPECT_EQ(ReadFile("MAR-93.LOG"),
            "; New log file started 05-Mar-93 07:04:09\r\n*Capture FAILED - Error 101 writing /dev/full\r\n");

  // A new successful open is what clears the failure; closing does not.
  ASSERT_TRUE(cap.Open("GOOD.CAP", true, true));
  EXPECT_FALSE(cap.Failed());
}

TEST_F(CaptureTest, AFailedFinalFlushCountsAsAFailure) {
  Capture cap;
  ASSERT_TRUE(cap.Open("/dev/full", true, true));
  cap.Line("short");
  // The few bytes are still buffered, so no write has been tried yet. A caller who asks about
  // failure before the close would miss this one.
  EXPECT_FALSE(cap.Failed());
  cap.Open("", false, false);
  EXPECT_TRUE(cap.Failed());
  EXPECT_NE(ReadFile("MAR-93.LOG").find("*Capture FAILED - Error 101 writing /dev/full"), std::string::npos);
}

// An open that fails leaves the same record as a failed write, so a later check of Failed finds it
// even if the return value was ignored.
TEST_F(CaptureTest, AnOpenFailureReturnsFalseAndIsOnRecord) {
  Capture cap;
  EXPECT_FALSE(cap.Open("no/such/dir/X.CAP", true, true));
  EXPECT_FALSE(cap.IsOpen());
  EXPECT_TRUE(cap.Failed());
  EXPECT_EQ(cap.FailError(), kDosPathNotFound);
}

// The first argument chooses between a new file and appending. Unlike the capture, this log keeps
// ESC sequences whole and writes an unfinished line at the close.
TEST_F(CaptureTest, SessionLogNewAndAppended) {
  std::vector<std::pair<uint16_t, std::string>> reports;
  SessionErrorProc report = [&](uint16_t code, std::string_view text) { reports.emplace_back(code, text); };
  SessionLog log;
  ASSERT_TRUE(log.Open(true, report));
  for (char c : std::string("ab\x1b[K\r\n")) log.LogChar(c, report);
  log.Close();
  EXPECT_EQ(ReadFile("SESSION.LOG"), "ab\x1b[K\r\n");

  ASSERT_TRUE(log.Open(false, report));
  log.LogChar('z', report);
  log.Close();
  EXPECT_EQ(ReadFile("SESSION.LOG"), "ab\x1b[K\r\nz");

  ASSERT_TRUE(log.Open(true, report));
  log.LogChar('n', report);
  log.Close();
  EXPECT_EQ(ReadFile("SESSION.LOG"), "n");
  EXPECT_TRUE(reports.empty());

  // Appending to a log that is not there yet creates it.
  std::filesystem::remove("SESSION.LOG");
  ASSERT_TRUE(log.Open(false, report));
  log.Close();
  EXPECT_TRUE(test::Exists("SESSION.LOG"));
}

// The configuration flag asks for a fresh log. The first open empties the file, clears the flag
// and saves the 512-byte record, so the second open appends "2" behind "1".
TEST_F(CaptureTest, SessionLogStartsAfreshOncePerFrontEndRun) {
  // The path is set before the open because opening saves the configuration, and this keeps the
  // saved record in the scratch folder.
  SetConfigPath(dir_.Path() + "/KIVRA.CFG");
  Config() = DefaultConfigRecord("");
  Config().SetNewSessionLog(true);
  test::WriteFile("SESSION.LOG", "last run\r\n");
  SessionErrorProc report = [](uint16_t, std::string_view) { ADD_FAILURE() << "nothing to report"; };

  ASSERT_TRUE(OpenSessionLog(report));
  LogSessionChar('1', report);
  CloseSessionLog();
  EXPECT_EQ(ReadFile("SESSION.LOG"), "1");
  EXPECT_FALSE(Config().NewSessionLog());
  std::string saved = ReadFile("KIVRA.CFG");
  ASSERT_EQ(saved.size(), 512u);
  EXPECT_EQ(saved[225], 0) << "the cleared flag is saved";

  ASSERT_TRUE(OpenSessionLog(report));
  LogSessionChar('2', report);
  CloseSessionLog();
  EXPECT_EQ(ReadFile("SESSION.LOG"), "12");
  // The path is global and outlives this test, so the default name is put back for those that
  // follow.
  SetConfigPath(std::string(kConfigFileName));
}

TEST_F(CaptureTest, SessionLogFailuresAreReportedAndTheLogCloses) {
  std::vector<std::pair<uint16_t, std::string>> reports;
  SessionErrorProc report = [&](uint16_t code, std::string_view text) { reports.emplace_back(code, text); };
  SessionLog log;
  EXPECT_FALSE(log.Open(true, report, "no/such/dir/SESSION.LOG"));
  EXPECT_FALSE(log.IsOpen());
  ASSERT_EQ(reports.size(), 1u);
  // The reported code is 10000 plus the DOS error: 3 for a missing path here, 101 for a refused
  // write below.
  EXPECT_EQ(reports[0], std::make_pair(uint16_t{10003}, std::string("Unable to create session log file")));

  ASSERT_TRUE(log.Open(true, report, "/dev/full"));
  // The refusal comes when the buffer is flushed; the log closes itself there and the remaining
  // characters cause no further report.
  for (int i = 0; i < 5000; ++i) log.LogChar('x', report);
  EXPECT_FALSE(log.IsOpen());
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1],
            std::make_pair(uint16_t{10101}, std::string("Error writing to session log, session capture aborted")));

  // What the buffer still holds at the end goes to disk at the close, and a
  // disk that refuses it is told in the same words; a second close is quiet.
  ASSERT_TRUE(log.Open(true, report, "/dev/full"));
  log.LogChar('x', report);
  EXPECT_EQ(reports.size(), 2u);
  log.Close(report);
  EXPECT_FALSE(log.IsOpen());
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[2], reports[1]);
  log.Close(report);
  EXPECT_EQ(reports.size(), 3u);
}

// The lowest free number from 1 to 100 is taken, and names in any case count as used. With all 100
// in use the answer is LIB.OFL, even if that exists, so a caller may be handed an existing file. A
// freed number such as 57 is used again.
TEST_F(CaptureTest, UniqueFileNames) {
  EXPECT_EQ(UniqueFileName("LIB"), "LIB.1");
  for (const char* n : {"LIB.1", "LIB.2", "lib.3"}) WriteFile(n, "");
  EXPECT_EQ(UniqueFileName("LIB"), "LIB.4");
  for (int n = 4; n <= 100; ++n) WriteFile("LIB." + std::to_string(n), "");
  EXPECT_EQ(UniqueFileName("LIB"), "LIB.OFL");
  WriteFile("LIB.OFL", "");
  EXPECT_EQ(UniqueFileName("LIB"), "LIB.OFL");
  std::filesystem::remove("LIB.57");
  EXPECT_EQ(UniqueFileName("LIB"), "LIB.57");
}

// Dates a file at local noon of the given day, as find-first will report it.
void DateFile(const std::string& name, int y, int mo, int d) {
  WriteFile(name, "");
  std::tm tm{};
  // tm counts years from 1900 and months from 0.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = 12;
  // -1 lets mktime decide whether summer time applies on that day.
  tm.tm_isdst = -1;
  timeval tv[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  ASSERT_EQ(utimes(name.c_str(), tv), 0);
}

// Ages use 30-day months and 360-day years, with days borrowed from the month before today's. From
// 31 December 1991 to 20 March 1993 the days give 20 - 31 + 28 = 17, the months 2 and the years 1,
// so 360 + 60 + 17 = 437. An existing file is at least 1 day old.
TEST_F(CaptureTest, FileAgeInDays) {
  clock_.Set(CivilToMs(1993, 3, 20, 9, 0, 0));
  struct {
    int y, mo, d;
    int32_t age;
  } cases[] = {
      {1993, 3, 20, 1},    // today
      {1993, 3, 19, 1},    // yesterday
      {1993, 2, 5, 45},    // one month and 15 days
      {1993, 2, 25, 23},   // borrows February's 28 days
      {1992, 3, 20, 360},  // a whole year
      {1991, 12, 31, 437}, // 1 year, 2 months, 17 days
  };
  for (const auto& c : cases) {
    DateFile("AGE.TMP", c.y, c.mo, c.d);
    EXPECT_EQ(FileAgeDays("AGE.TMP"), c.age) << c.y << "-" << c.mo << "-" << c.d;
  }
  // 0 is left for a file that is not there, which is why today's file counts as 1.
  EXPECT_EQ(FileAgeDays("MISSING.TMP"), 0);
}

}  // namespace
}  // namespace kv
