/*
 * Checks the monthly activity log by writing lines under a fixed clock and comparing the files
 * byte for byte. The clock supplies both the file name and the time stamps, so moving it is what
 * starts another month's file. The log functions return 0 on success or an error code, and the
 * failure tests also check that existing content survives. The order of calls matters where a
 * whole log is compared, since each call appends its line to the same file.
 */
#include "session/activity_log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/dos/clock.h"
#include "session/scratch_dir.h"

namespace kv {
namespace {

using test::ReadFile;
using test::WriteFile;

// The clock is installed by pointer, so TearDown must take it out before the member is destroyed.
class ActivityLogTest : public ::testing::Test {
 protected:
  void SetUp() override { SetClock(&clock_); }
  void TearDown() override { SetClock(nullptr); }
  void At(int y, int mo, int d, int h, int mi, int s) { clock_.Set(CivilToMs(y, mo, d, h, mi, s)); }

  test::ScratchDir dir_;
  TestClock clock_{CivilToMs(1993, 1, 5, 7, 4, 9)};
};

// The header line appears because the month has no log yet. The blank line after it belongs to the
// session start, not to the header: the January file in the next test has none.
TEST_F(ActivityLogTest, EveryLineFormatInANewMonthlyFile) {
  EXPECT_EQ(ActivityLogName(), "JAN-93.LOG");
  EXPECT_EQ(LogSessionStart(2, "CompuServe", "AUTO_1"), 0);
  EXPECT_EQ(LogSystemLine("CompuServe Information Service (CIS 1)"), 0);
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as 01:02:05 behind a name padded to a
  // fixed column.
  EXPECT_EQ(LogStepTime("IBMNET", 3725), 0);
  EXPECT_EQ(LogStepTime("CISMAIL", 59), 0);
  EXPECT_EQ(LogScriptProcessing(16), 0);
  EXPECT_EQ(LogManualTerminal(86400 + 3600), 0);  // a day and an hour shows 01 hours
  // File names are logged in upper case whatever the caller passes, and the reason appears only
  // for a failed transfer.
  EXPECT_EQ(LogTransfer("Download", "report.zip", true, ""), 0);
  EXPECT_EQ(LogTransfer("Upload", "Notes.Txt", false, "Host cancelled transfer"), 0);
  EXPECT_EQ(LogSessionStopped(), 0);
  // The rate given separately is added after the statistics, which are copied as they are, so the
  // line ends in "10cps, 10 cps".
  EXPECT_EQ(LogSessionTerminated("00:01:05, 650 chars, 10cps", 10), 0);
  EXPECT_EQ(LogSessionAborted(AbortReason::CarrierDropped, "00:00:00, 0 chars, 0cps"), 0);
  EXPECT_EQ(LogSessionAborted(AbortReason::UserAbort, "s1"), 0);
  EXPECT_EQ(LogSessionAborted(AbortReason::Timeout, "s2"), 0);
  EXPECT_EQ(LogSessionOff("00:10:00, 12000 chars, 20cps"), 0);
  EXPECT_EQ(LogCaptureFailed("IBMNET.MES", 101), 0);
  EXPECT_EQ(LogSendDropped(3), 0);

  EXPECT_EQ(ReadFile("JAN-93.LOG"),
            "; New log file started 05-Jan-93 07:04:09\r\n"
            "\r\n"
            "$ON - (2) CompuServe - AUTO_1 05-Jan-93 07:04:09\r\n"
            "#CompuServe Information Service (CIS 1)\r\n"
            " IBMNET              01:02:05\r\n"
            " CISMAIL             00:00:59\r\n"
            "@ScriptProcessing 00:00:16\r\n"
            "@ManualTerminal 01:00:00\r\n"
            "~Download REPORT.ZIP Successful\r\n"
            "~Upload NOTES.TXT Failed: Host cancelled transfer\r\n"
            "|Session STOPPED (manual terminal)\r\n"
            "!Session TERMINATED - 00:01:05, 650 chars, 10cps, 10 cps\r\n"
            "!Session ABORTED (Carrier dropped) - 00:00:00, 0 chars, 0cps\r\n"
            "!Session ABORTED (User abort) - s1\r\n"
            "!Session ABORTED (Timeout) - s2\r\n"
            "!OFF - 00:10:00, 12000 chars, 20cps\r\n"
            "*Capture FAILED - Error 101 writing IBMNET.MES\r\n"
            "*Send TIMED OUT - 3 character(s) not sent\r\n");
}

// The name is worked out anew for each line: two seconds across midnight move the output from
// DEC-99 to JAN-00. An existing log gets no second header, and the old month is not touched again.
TEST_F(ActivityLogTest, AppendsToTheMonthsLogAndStartsANewOneNextMonth) {
  WriteFile("DEC-99.LOG", "earlier\r\n");
  At(1999, 12, 31, 23, 59, 59);
  EXPECT_EQ(LogSessionOff("a"), 0);
  EXPECT_EQ(ReadFile("DEC-99.LOG"), "earlier\r\n!OFF - a\r\n");

  At(2000, 1, 1, 0, 0, 1);
  EXPECT_EQ(LogSessionOff("b"), 0);
  EXPECT_EQ(ReadFile("JAN-00.LOG"), "; New log file started 01-Jan-00 00:00:01\r\n!OFF - b\r\n");
  EXPECT_EQ(ReadFile("DEC-99.LOG"), "earlier\r\n!OFF - a\r\n");
}

// DOS names ignore case, but the disk here may not. The existing file has to be looked up by any
// spelling, or a second log would appear beside it.
TEST_F(ActivityLogTest, ALowerCaseLogIsAppendedNotShadowed) {
  WriteFile("jan-93.log", "old\r\n");
  EXPECT_EQ(LogSessionStopped(), 0);
  EXPECT_EQ(ReadFile("jan-93.log"), "old\r\n|Session STOPPED (manual terminal)\r\n");
  EXPECT_FALSE(test::Exists("JAN-93.LOG"));
}

TEST_F(ActivityLogTest, ALogThatCannotBeOpenedReturnsTheError) {
  // A directory in the log's place refuses the open with something other
  // than "not found": the result says so and nothing is created.
  std::filesystem::create_directory("JAN-93.LOG");
  std::filesystem::path inside = std::filesystem::path("JAN-93.LOG") / "keep";
  WriteFile(inside.string(), "x");
  // 5 is the DOS code for access denied. Only "not found" may lead to creating a file.
  EXPECT_EQ(LogSessionOff("a"), 5);
  EXPECT_TRUE(std::filesystem::is_directory("JAN-93.LOG"));
  EXPECT_EQ(ReadFile(inside.string()), "x");
}

TEST_F(ActivityLogTest, ALogThatCannotBeReadIsNotRecreated) {
  // A write-only log refuses the append's open, but creating would truncate
  // it: the month's lines must survive.
  if (geteuid() == 0) GTEST_SKIP() << "root opens any file";
  WriteFile("JAN-93.LOG", "history\r\n");
  std::filesystem::permissions("JAN-93.LOG", std::filesystem::perms::owner_write);
  EXPECT_EQ(LogSessionOff("a"), 5);
  // Read access must come back before the content can be compared.
  std::filesystem::permissions("JAN-93.LOG", std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadFile("JAN-93.LOG"), "history\r\n");
}

// Hours wrap at a day: 90000 seconds are 25 hours and show as 01:00:00.
TEST_F(ActivityLogTest, ElapsedTextPicture) {
  struct {
    int64_t s;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {65, "00:01:05"}, {3599, "00:59:59"}, {86399, "23:59:59"}, {90000, "01:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(ElapsedText(c.s), c.text) << c.s;
}

}  // namespace
}  // namespace kv
