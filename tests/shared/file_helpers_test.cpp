/*
 * Exercises the file helpers against real files in temporary directories, and the name helper
 * against plain strings. Each test makes its own directory, so no test sees another's files. Paths
 * that differ only in case must reach the same file, and failures are expected as DOS error codes
 * or as a plain false.
 */
#include "shared/file_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/files.h"
#include "testutil/files.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::SetFileTime;
using testutil::TempDir;

// The id is cut to eight characters first and trimmed afterwards: " AB CD   X" becomes " AB CD  "
// and then "AB CD". Trimming takes control characters as well as blanks, but only at the ends, so
// an inner tab stays. A slash turns into "_", and a result that is just "." or ".." has its dots
// replaced too.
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

TEST(DirExists, OnlyAMissingDirectoryIsFalse) {
  TempDir t;
  t.Write("file", "x");
  ASSERT_EQ(MakeDirectory(t / "Host1"), 0);
  // The empty path counts as an existing directory.
  EXPECT_TRUE(DirExists(""));
  EXPECT_TRUE(DirExists(t.path()));
  EXPECT_TRUE(DirExists(t / "HOST1"));
  EXPECT_TRUE(DirExists(t / "Host1/"));
  EXPECT_FALSE(DirExists(t / "missing"));
  EXPECT_FALSE(DirExists(t / "file"));
  EXPECT_FALSE(DirExists(t / "file/sub"));
}

// Only a run of 0x1A bytes at the very end goes, and only if something stands before it: a file
// made of nothing else keeps its bytes.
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
    TempDir t;
    t.Write("F.LOG", c.before);
    EXPECT_EQ(StripCtrlZ(t / "F.LOG"), 0) << c.name;
    EXPECT_EQ(t.Read("F.LOG"), c.after) << c.name;
  }
  TempDir t;
  // A missing file and a missing directory give different codes.
  EXPECT_EQ(StripCtrlZ(t / "missing.log"), kDosFileNotFound);
  EXPECT_EQ(StripCtrlZ(t / "nodir/missing.log"), kDosPathNotFound);
}

// DOS file times count in steps of two seconds, so 12:00:00 and 12:00:01 compare as equal while
// 12:00:02 is later.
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
    SetFileTime(t / "IBMNET.REP", 1994, 6, c.repDay, c.repHour, 0, c.repSec);
    SetFileTime(t / "IBMNET.FLG", 1994, 6, c.flgDay, c.flgHour, 0, c.flgSec);
    EXPECT_EQ(IsFileOlder(t / "IBMNET.REP", t / "IBMNET.FLG"), c.older)
        << c.repDay << " " << c.repHour << ":" << c.repSec << " vs " << c.flgDay << " " << c.flgHour << ":"
        << c.flgSec;
  }
  // Both names lead to one file, which cannot be older than itself.
  EXPECT_FALSE(IsFileOlder(t / "IBMNET.REP", t / "ibmnet.rep"));
  // A missing first file counts as older, even if the second is missing too; a missing second file
  // never makes an existing first one older.
  EXPECT_TRUE(IsFileOlder(t / "NONE.REP", t / "IBMNET.FLG"));
  EXPECT_TRUE(IsFileOlder(t / "NONE.REP", t / "NONE.FLG"));
  EXPECT_FALSE(IsFileOlder(t / "IBMNET.REP", t / "NONE.FLG"));
}

TEST(EraseFile, DeletesAndIgnoresErrors) {
  TempDir t;
  t.Write("X.DL", "x");
  EraseFile(t / "x.dl");
  EXPECT_FALSE(FileExists(t / "X.DL"));
  // The file is already gone here; this call and the two after it must simply return.
  EraseFile(t / "X.DL");
  EraseFile(t / "nodir/X.DL");
  EraseFile("");
  ASSERT_EQ(MakeDirectory(t / "D"), 0);
  EraseFile(t / "D");
  EXPECT_TRUE(IsDirectory(t / "D"));
}

}  // namespace
}  // namespace kv
