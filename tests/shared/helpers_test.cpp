/*
 * Runs the small helpers for dates, names, fields, scrambling, files and fixed-column text through
 * tables of edge cases. Those that depend on outside state get it from the test: a clock installed
 * by a fixture, an environment variable for the scramble key, or a temporary directory. State set
 * for the whole process is undone in TearDown, so tests can run in any order. The string helpers
 * count fields and columns from one.
 */
#include "shared/helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "testutil/files.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::TempDir;

// The installed clock stands still until a test sets it or calls Delay, so both strings are read
// at the same moment.
class WithClock : public ::testing::Test {
 protected:
  void SetUp() override { SetClock(&clock_); }
  void TearDown() override { SetClock(nullptr); }
  void At(int y, int mo, int d, int h, int mi, int s) { clock_.Set(CivilToMs(y, mo, d, h, mi, s)); }
  TestClock clock_;
};

TEST_F(WithClock, DateAndTimeStrings) {
  struct Case {
    int y, mo, d, h, mi, s;
    const char* date;
    const char* time;
  } cases[] = {
      {1993, 3, 5, 7, 4, 9, "05-Mar-93", "07:04:09"},   {1999, 12, 31, 13, 5, 0, "31-Dec-99", "13:05:00"},
      {2000, 1, 1, 0, 0, 0, "01-Jan-00", "00:00:00"},   {2000, 2, 29, 23, 59, 59, "29-Feb-00", "23:59:59"},
      {2024, 4, 30, 12, 0, 0, "30-Apr-24", "12:00:00"}, {2009, 11, 9, 9, 9, 9, "09-Nov-09", "09:09:09"},
  };
  for (const auto& c : cases) {
    At(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(DateString(), c.date);
    EXPECT_EQ(TimeString(), c.time);
  }
  // Across the month and year ends as the clock runs on.
  At(1999, 12, 31, 23, 59, 59);
  clock_.Delay(1000);
  EXPECT_EQ(DateString(), "01-Jan-00");
  EXPECT_EQ(TimeString(), "00:00:00");
  At(2001, 2, 28, 23, 59, 59);
  clock_.Delay(1500);
  EXPECT_EQ(DateString(), "01-Mar-01");
}

TEST(AttributeSwitchCount, CountsOnlyCodesOneToThree) {
  EXPECT_EQ(AttributeSwitchCount(""), 0);
  EXPECT_EQ(AttributeSwitchCount("plain"), 0);
  // The length of 15 keeps the final NUL in the string. Codes 1, 1, 2 and 3 are counted, 4 and 0
  // are not. The first literal is split because "F" would continue the hex escape.
  EXPECT_EQ(AttributeSwitchCount(std::string("\x01" "F1\x01 Help \x02" "x\x03\x04\0", 15)), 4);
}

// Eight characters are taken before trimming, so "ABCDEFG HIJ" loses the blank left at its end.
// Trimming also comes before the test for dots: " .. " is first reduced to ".." and then becomes
// "__". Three dots are an ordinary name and stay.
TEST(ForumFileBase, TrimsTheFirstEightCharacters) {
  struct Case {
    std::string id, base;
  } cases[] = {
      {"IBMNET", "IBMNET"},
      {"PROGRAMMING", "PROGRAMM"},
      {" AB CD   X", "AB CD"},
      {"        ", ""},
      {"", ""},
      {"AB\tC", "AB\tC"},
      {"\x01" "AB\x1F", "AB"},
      {"ABCDEFG HIJ", "ABCDEFG"},
      // Never a name outside the forum's directory.
      {"../../x", ".._.._x"},
      {"/etc", "_etc"},
      {"..", "__"},
      {" .. ", "__"},
      {".", "_"},
      {"...", "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(ForumFileBase(c.id), c.base) << '"' << c.id << '"';
}

// Case and a trailing slash make no difference. A plain file is not a directory, and neither is a
// path that leads through one.
TEST(DirExists, OnlyAMissingDirectoryIsFalse) {
  TempDir t;
  t.Write("file", "x");
  ASSERT_EQ(MakeDirectory(t / "Host1"), 0);
  EXPECT_TRUE(DirExists(""));
  EXPECT_TRUE(DirExists(t.path()));
  EXPECT_TRUE(DirExists(t / "HOST1"));
  EXPECT_TRUE(DirExists(t / "Host1/"));
  EXPECT_FALSE(DirExists(t / "missing"));
  EXPECT_FALSE(DirExists(t / "file"));
  EXPECT_FALSE(DirExists(t / "file/sub"));
}

// Numbers below 1 give the first field, and numbers past the last give an empty string, just as an
// empty field does; a caller cannot tell those two apart. The last cases try the limits of a
// 16-bit integer.
TEST(NthField, CountsFieldsFromOne) {
  struct Case {
    const char* line;
    int n;
    const char* field;
  } cases[] = {
      {"a;b;;d", 1, "a"}, {"a;b;;d", 2, "b"}, {"a;b;;d", 3, ""}, {"a;b;;d", 4, "d"}, {"a;b;;d", 5, ""},
      {"a;b", 0, "a"},    {"a;b", -3, "a"},   {"a;b", 3, ""},    {"", 1, ""},        {"", 4, ""},
      {";x", 1, ""},      {";x", 2, "x"},     {"a;", 2, ""},     {"abc", 1, "abc"},  {"abc", 2, ""},
      {"a;b", 32767, ""}, {"a;b", -32768, "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(NthField(c.line, c.n), c.field) << c.line << " field " << c.n;
}

TEST(NthField, SeesOnlyTheFirst255Characters) {
  // The "a" run and its ";" fill 251 characters, which leaves room for "bcde"; the second ";" lies
  // beyond the limit, so there is no third field.
  std::string line = std::string(250, 'a') + ";bcdef;g";
  EXPECT_EQ(NthField(line, 2), "bcde");
  EXPECT_EQ(NthField(line, 3), "");
}

class Scrambler : public ::testing::Test {
 protected:
  // The variable belongs to the whole process and would otherwise change the key for later tests.
  void TearDown() override { unsetenv("KV_SCRAMBLE_KEY"); }
};

TEST_F(Scrambler, RoundTripsAnyText) {
  // A key set in the surrounding environment must not affect the result.
  unsetenv("KV_SCRAMBLE_KEY");
  EXPECT_EQ(TextScrambler(""), "");
  std::string all;
  // Bytes 0 to 254 make 255 characters, the longest text that comes back whole; byte 0 also shows
  // that a NUL does not end it.
  for (int i = 0; i < 255; ++i) all += static_cast<char>(i);
  // Scrambling the key with itself gives nothing but zero bytes, so the length must not be found
  // by looking for a NUL.
  for (const std::string& text : {std::string("secret"), all, std::string(kDefaultScrambleKey)}) {
    std::string scrambled = TextScrambler(text);
    EXPECT_EQ(scrambled.size(), text.size());
    EXPECT_NE(scrambled, text);
    // Scrambling is an XOR with the key, so applying it a second time restores the text.
    EXPECT_EQ(TextScrambler(scrambled), text);
  }
  EXPECT_EQ(TextScrambler(std::string(300, 'x')).size(), 255u);
}

TEST_F(Scrambler, KeyRepeatsAfter35Characters) {
  unsetenv("KV_SCRAMBLE_KEY");
  // One byte more than the key is long, so the last one shows where the key starts over.
  std::string zeros(36, '\0');
  std::string keyStream = TextScrambler(zeros);  // XOR with zero shows the key
  EXPECT_EQ(keyStream.substr(0, 35), kDefaultScrambleKey);
  EXPECT_EQ(keyStream[35], kDefaultScrambleKey[0]);
}

TEST_F(Scrambler, KeySettingUsedOnlyWhenExactly35Characters) {
  std::string custom(35, 'Q');
  setenv("KV_SCRAMBLE_KEY", custom.c_str(), 1);
  EXPECT_EQ(ScrambleKey(), custom);
  EXPECT_EQ(TextScrambler(std::string(2, '\0')), "QQ");
  // One short, one long and empty: a setting of the wrong length is ignored as a whole, neither
  // padded nor cut.
  for (const std::string& bad : {std::string(34, 'Q'), std::string(36, 'Q'), std::string()}) {
    setenv("KV_SCRAMBLE_KEY", bad.c_str(), 1);
    EXPECT_EQ(ScrambleKey(), kDefaultScrambleKey) << bad.size();
  }
}

// Cutting stops at the first other byte from the end, so "A\x1A" "B\x1A" loses only its last byte.
// When no other byte exists, nothing is cut.
TEST(StripCtrlZ, CutsTrailingCtrlZOnly) {
  struct Case {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"text and three", "TEXT\x1A\x1A\x1A", "TEXT"},
      {"one byte and one", "A\x1A", "A"},
      {"only ctrl-z", "\x1A\x1A\x1A", "\x1A\x1A\x1A"},
      {"single ctrl-z", "\x1A", "\x1A"},
      {"empty", "", ""},
      {"none at the end", "AB\x1A" "C", "AB\x1A" "C"},
      {"inner kept", "A\x1A" "B\x1A", "A\x1A" "B"},
  };
  for (const auto& c : cases) {
    // A fresh directory for each case keeps an earlier F.LOG out of it.
    TempDir t;
    t.Write("F.LOG", c.before);
    EXPECT_EQ(StripCtrlZ(t / "F.LOG"), 0) << c.name;
    EXPECT_EQ(t.Read("F.LOG"), c.after) << c.name;
  }
  TempDir t;
  EXPECT_EQ(StripCtrlZ(t / "missing.log"), kDosFileNotFound);
  EXPECT_EQ(StripCtrlZ(t / "nodir/missing.log"), kDosPathNotFound);
}

using testutil::SetFileTime;

// The date is compared first, so noon on the 10th is older than one o'clock on the 11th. Seconds 0
// and 1 share a two-second step and count as equal.
TEST(IsFileOlder, ComparesDosDateThenTime) {
  TempDir t;
  t.Write("IBMNET.REP", "r");
  t.Write("IBMNET.FLG", "f");
  struct Case {
    int repDay, repHour, repSec, flgDay, flgHour, flgSec;
    bool older;
  } cases[] = {
      {10, 12, 0, 11, 1, 0, true},    // earlier date wins whatever the time
      {11, 1, 0, 10, 12, 0, false},
      {10, 12, 0, 10, 12, 2, true},   // same date, earlier time
      {10, 12, 2, 10, 12, 0, false},
      {10, 12, 0, 10, 12, 1, false},  // same two-second step
      {10, 12, 0, 10, 12, 0, false},
  };
  for (const auto& c : cases) {
    // Both times are set explicitly; the moment at which the files were written plays no part.
    SetFileTime(t / "IBMNET.REP", 1994, 6, c.repDay, c.repHour, 0, c.repSec);
    SetFileTime(t / "IBMNET.FLG", 1994, 6, c.flgDay, c.flgHour, 0, c.flgSec);
    EXPECT_EQ(IsFileOlder(t / "IBMNET.REP", t / "IBMNET.FLG"), c.older)
        << c.repDay << " " << c.repHour << ":" << c.repSec << " vs " << c.flgDay << " " << c.flgHour << ":"
        << c.flgSec;
  }
  EXPECT_FALSE(IsFileOlder(t / "IBMNET.REP", t / "ibmnet.rep"));
  // Only the first file's absence makes it older; the second file's absence gives false.
  EXPECT_TRUE(IsFileOlder(t / "NONE.REP", t / "IBMNET.FLG"));
  EXPECT_TRUE(IsFileOlder(t / "NONE.REP", t / "NONE.FLG"));
  EXPECT_FALSE(IsFileOlder(t / "IBMNET.REP", t / "NONE.FLG"));
}

TEST(EraseFile, DeletesAndIgnoresErrors) {
  TempDir t;
  t.Write("X.DL", "x");
  // The lower-case path must delete the file written in capitals.
  EraseFile(t / "x.dl");
  EXPECT_FALSE(FileExists(t / "X.DL"));
  EraseFile(t / "X.DL");
  EraseFile(t / "nodir/X.DL");
  EraseFile("");
  ASSERT_EQ(MakeDirectory(t / "D"), 0);
  // A directory is left in place, and the failure is not reported.
  EraseFile(t / "D");
  EXPECT_TRUE(IsDirectory(t / "D"));
}

// PutText and PutNumberLeft start at the given column, while PutNumberRight ends there: -42 at
// column 10 fills columns 8 to 10. Existing characters are overwritten, never moved.
TEST(PutText, PlacesAtFixedColumnsWithoutChangingLength) {
  std::string line(12, ' ');
  PutText("ab", 1, line);
  PutNumberLeft(-7, 4, line);
  PutNumberRight(-42, 10, line);
  EXPECT_EQ(line, "ab -7  -42  ");
  PutNumberRight(0, 12, line);
  PutNumberLeft(2147483647, 20, line);  // wholly outside: nothing changes
  EXPECT_EQ(line, "ab -7  -42 0");
  // The smallest int is written as a subtraction because 2147483648 alone does not fit an int. Its
  // 11 characters fill columns 1 to 11 and leave the 0 in column 12.
  PutNumberLeft(-2147483647 - 1, 1, line);
  EXPECT_EQ(line, "-21474836480");

  // Characters that would land outside the line are dropped.
  std::string shortLine(5, '.');
  PutText("XYZ", 4, shortLine);
  EXPECT_EQ(shortLine, "...XY");
  // The five digits would end at column 2, so only "45" falls inside the line.
  PutNumberRight(12345, 2, shortLine);
  EXPECT_EQ(shortLine, "45.XY");
  // Column 0 is just before the line: "a" is dropped and "b" lands in column 1.
  PutText("ab", 0, shortLine);
  EXPECT_EQ(shortLine, "b5.XY");
  EXPECT_EQ(shortLine.size(), 5u);
}

}  // namespace
}  // namespace kv
