#include "datafiles/pending_work.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/dos/files.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::TempDir;

class PendingWork : public ::testing::Test {
 protected:
  ForumRecord Forum(const std::string& id = "IBMNET") {
    ForumRecord rec;
    rec.SetForumId(id);
    rec.SetForumDir(dir.path());
    return rec;
  }
  TempDir dir;
};

TEST_F(PendingWork, OneShotRequestsInTheRecord) {
  using Set = std::function<void(ForumRecord&)>;
  struct Case {
    const char* what;
    Set set;
  } cases[] = {
      {"announcements", [](ForumRecord& r) { r.SetAnnouncements("1,2"); }},
      {"refresh sections", [](ForumRecord& r) { r.SetRefreshSections(true); }},
      {"end script", [](ForumRecord& r) { r.SetEndScript("END.SCR"); }},
      {"short scan", [](ForumRecord& r) { r.SetShortScanOn(true); }},
      {"long scan", [](ForumRecord& r) { r.SetLongScanOn(true); }},
      {"options", [](ForumRecord& r) { r.SetSetOptions(true); }},
  };
  dir.Write("IBMNET.SEC", "x");
  ForumRecord idle = Forum();
  EXPECT_FALSE(ForumHasWork(&idle));
  for (const auto& c : cases) {
    ForumRecord rec = Forum();
    c.set(rec);
    EXPECT_TRUE(ForumHasWork(&rec)) << c.what;
  }
  // Pending bits, HighMessage and the other settings do not count by themselves.
  ForumRecord other = Forum();
  other.SetPendingFlags(0xFFFF);
  other.SetHighMessage("123");
  other.SetActive(true);
  EXPECT_FALSE(ForumHasWork(&other));
  EXPECT_FALSE(ForumHasWork(nullptr));
}

TEST_F(PendingWork, RequestFiles) {
  dir.Write("IBMNET.SEC", "x");
  for (const char* ext : {"CLS", "CMS", "DL", "DLT", "GET", "REP", "SLR", "UL"}) {
    TempDir d;
    d.Write("IBMNET.SEC", "x");
    d.Write(std::string("IBMNET.") + ext, "");
    ForumRecord rec = Forum();
    rec.SetForumDir(d.path());
    EXPECT_TRUE(ForumHasWork(&rec)) << ext;
  }
  // Result files and other names are no work.
  for (const char* name : {"IBMNET.MES", "IBMNET.QS", "IBMNET.S1", "IBMNET.REPX", "IBMNETX.REP", "IBMNET"}) {
    dir.Write(name, "");
  }
  ForumRecord rec = Forum();
  EXPECT_FALSE(ForumHasWork(&rec));
}

TEST_F(PendingWork, SysOpScriptCountsOnlyForASysOp) {
  dir.Write("IBMNET.SEC", "x");
  dir.Write("IBMNET.SO", "");
  ForumRecord rec = Forum();
  EXPECT_FALSE(ForumHasWork(&rec));
  rec.SetIsSysOp(true);
  EXPECT_TRUE(ForumHasWork(&rec));
}

TEST_F(PendingWork, MissingSectionFileMeansWork) {
  ForumRecord rec = Forum();
  EXPECT_TRUE(ForumHasWork(&rec));
  dir.Write("ibmnet.sec", "x");  // found in any letter case
  EXPECT_FALSE(ForumHasWork(&rec));
  rec.SetForumDir(dir / "missing");
  EXPECT_TRUE(ForumHasWork(&rec));
}

TEST_F(PendingWork, NamesCompareAsDosReportsThem) {
  dir.Write("IBMNET.SEC", "x");
  dir.Write("ibmnet.rep", "");
  ForumRecord upper = Forum("IBMNET");
  EXPECT_TRUE(ForumHasWork(&upper));  // the file name reads as IBMNET.REP
  // A forum id in lower case never matches a request file.
  ForumRecord lower = Forum("ibmnet");
  EXPECT_FALSE(ForumHasWork(&lower));
}

TEST_F(PendingWork, BaseIsTheFirstEightCharactersOfTheId) {
  dir.Write("PROGRAMM.SEC", "x");
  dir.Write("PROGRAMM.GET", "");
  ForumRecord rec = Forum("PROGRAMMING");
  EXPECT_TRUE(ForumHasWork(&rec));
  // A directory with a request file's name counts as well.
  TempDir d;
  d.Write("PROGRAMM.SEC", "x");
  ASSERT_EQ(MakeDirectory(d / "PROGRAMM.DL"), 0);
  rec.SetForumDir(d.path());
  EXPECT_TRUE(ForumHasWork(&rec));
}

TEST_F(PendingWork, AnIdWithADotNamesItsFilesAsTheStepsDo) {
  // The steps' files of IBM.NET are IBM.GET and IBM.SEC, not IBM.NET.GET.
  dir.Write("IBM.SEC", "x");
  ForumRecord rec = Forum("IBM.NET");
  EXPECT_FALSE(ForumHasWork(&rec));
  dir.Write("IBM.NET.GET", "");
  EXPECT_FALSE(ForumHasWork(&rec));
  dir.Write("IBM.GET", "");
  EXPECT_TRUE(ForumHasWork(&rec));
  TempDir d;
  d.Write("IBM.NET.SEC", "x");
  rec.SetForumDir(d.path());
  EXPECT_TRUE(ForumHasWork(&rec));  // its SEC file is missing
}

}  // namespace
}  // namespace kv
