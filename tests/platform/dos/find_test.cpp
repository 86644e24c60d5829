/*
 * Checks DOS-style searching and the procedures run at exit. A search starts with First and goes
 * on with Next; both return 0 while Found holds an entry, so the loops run until another number
 * comes back. Wildcard matching is also tested by itself, without any files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "testutil/files.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::TempDir;

TEST(DosWildcard, MatchesLikeDos) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "IBMNET.REP", true},   {"*.*", "README", true},       {"*.*", ".hidden", true},
      {"*.", "README", true},        {"*.", "IBMNET.REP", false},   {"*", "README", true},
      {"*", "IBMNET.REP", false},    {"*.REP", "ibmnet.rep", true}, {"*.REP", "IBMNET.RE", false},
      {"*.REP", "IBMNET.REPX", false}, {"IBM*.*", "IBMNET.REP", true}, {"IBM*.*", "XIBMNET.REP", false},
      {"?BM*.R?P", "IBMNET.REP", true}, {"IBMNET.R??", "IBMNET.R", true},   // ? matches the padding
      {"IBMNET.R??", "IBMNET.REPS", false}, {"???", "AB", true},        {"???", "ABCD", false},
      {"A*X.*", "ABC.TXT", true},    // DOS ignores what follows "*" in a field
      {"IBMNET.REP", "IBMNET.REP", true}, {"IBMNET.REP", "IBMNET.FLG", false},
      {"*.GZ", "a.tar.gz", true},    {"a.tar.*", "a.tar.gz", true}, {"a.*", "a.tar.gz", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

using testutil::SetFileTime;

TEST(FileFinder, ListsMatchesInOrderWithSizeAndStamps) {
  TempDir t;
  t.Write("B.REP", "12345");
  t.Write("a.rep", "");
  t.Write("C.FLG", "x");
  ASSERT_EQ(MakeDirectory(t / "D.REP"), 0);
  SetFileTime(t / "B.REP", 1999, 12, 31, 23, 59, 59);

  FileFinder f;
  std::vector<std::string> names;
  for (int rc = f.First(t / "*.REP"); rc == 0; rc = f.Next()) names.push_back(f.Found().name);
  // Names come in byte order, capitals before small letters, and D.REP is left out because
  // directories were not asked for.
  EXPECT_EQ(names, (std::vector<std::string>{"B.REP", "a.rep"}));

  ASSERT_EQ(f.First(t / "b.rep"), 0);
  EXPECT_EQ(f.Found().name, "B.REP");
  EXPECT_EQ(f.Found().size, 5);
  EXPECT_FALSE(f.Found().directory);
  EXPECT_EQ(f.Found().date, PackDosDate(1999, 12, 31));
  // DOS keeps seconds in steps of two, so the 59 set above is stored as 29 steps and comes back as
  // 58.
  EXPECT_EQ(f.Found().time, PackDosTime(23, 59, 58));  // two-second steps
  EXPECT_EQ(f.Next(), kDosNoMoreFiles);
  // Asking again after the end is allowed and gives the same answer.
  EXPECT_EQ(f.Next(), kDosNoMoreFiles);

  names.clear();
  for (int rc = f.First(t / "*.*", true); rc == 0; rc = f.Next())
    names.push_back(f.Found().name + (f.Found().directory ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"B.REP", "C.FLG", "D.REP/", "a.rep"}));
}

TEST(FileFinder, NothingFoundAndMissingDirectory) {
  TempDir t;
  ASSERT_EQ(MakeDirectory(t / "Sub"), 0);
  t.Write("Sub/X.MES", "m");
  FileFinder f;
  // A directory with no match and a directory that is missing give different errors.
  EXPECT_EQ(f.First(t / "*.REP"), kDosNoMoreFiles);
  EXPECT_EQ(f.First(t / "missing/*.*"), kDosPathNotFound);
  EXPECT_EQ(f.First(t / "SUB/*.MES"), 0);  // the directory found by case
  EXPECT_EQ(f.Found().name, "X.MES");
}

TEST(ExitProcs, RunNewestFirstAndOnlyOnce) {
  std::vector<int> order;
  AddExitProc([&] { order.push_back(1); });
  AddExitProc([&] { order.push_back(2); });
  AddExitProc([&] {
    order.push_back(3);
    // The third procedure starts the run again from inside. The nested run does 2 and 1, and the
    // outer one then finds nothing left. For this to work, a procedure must be off the list before
    // it is called.
    RunExitProcs();  // a procedure that ends the program again runs the rest once
  });
  RunExitProcs();
  RunExitProcs();
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

}  // namespace
}  // namespace kv
