// The SysOp's message-activity report: the count lines as read, the table
// as laid out, and the whole report from the simulated service's listings
// into the MES file against a golden file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "passes/forum_entry.h"
#include "passes/step.h"
#include "passes/sysop_stats.h"
#include "session/session_window.h"
#include "testutil/files.h"
#include "tests/passes/forum_world.h"

namespace kv::test {
namespace {

std::string Golden(const std::string& name) {
  return testutil::ReadFile(testutil::SourcePath("tests/passes/golden/" + name));
}

TEST(StatsLine, ReadsTheSectionNameAndCounts) {
  struct Case {
    const char* line;
    bool day;
    int section;  // -1: the table stays empty
    const char* name;
    int first, second;
  } cases[] = {
      {"1 General Help          (12/34)", false, 1, "General Help", 12, 34},
      {"12 Utilities (3/4)", true, 12, "Utilities", 3, 4},
      {" 7 Spaced out    (  5 / 6 )", false, 7, "Spaced out", 0, 0},  // blanks inside: not numbers
      {"20 Last (1/2)", false, 20, "Last", 1, 2},
      {"21 Too far (1/2)", false, -1, "", 0, 0},
      {"25 Archive (1/1)", false, -1, "", 0, 0},
      {"x1 Not a number (1/2)", false, -1, "", 0, 0},
      {"3 No parentheses 5/6", false, 3, "", 5, 6},
      {"4 Only one (17)", false, 4, "Only one", 0, 17},
      {"5 Too big (70000/40000)", false, 5, "Too big", 0, 0},
      {"6 Negative (-3/-4)", false, 6, "Negative", 3, -4},  // a leading "-" is not a digit: "3/-4"
      {"8 Two slashes (1/2/3)", false, 8, "Two slashes", 1, 0},
      {"9 A name long enough to lose its counts (1/2)", false, -1, "", 0, 0},  // cut at 40
  };
  for (const Case& c : cases) {
    ActivityTable table{};
    ParseStatsLine(table, c.line, c.day);
    int used = -1;
    for (int n = 0; n < kActivitySections; ++n)
      if (!table[n].name.empty() || table[n].weekSecond || table[n].daySecond || table[n].weekFirst ||
          table[n].dayFirst)
        used = n;
    EXPECT_EQ(used, c.section) << c.line;
    if (used < 0) continue;
    const SectionActivity& e = table[used];
    EXPECT_EQ(e.name, c.name) << c.line;
    EXPECT_EQ(c.day ? e.dayFirst : e.weekFirst, c.first) << c.line;
    EXPECT_EQ(c.day ? e.daySecond : e.weekSecond, c.second) << c.line;
    EXPECT_EQ(c.day ? e.weekSecond : e.daySecond, 0) << c.line;
  }
}

TEST(StatsLine, TheFirstNameStays) {
  ActivityTable table{};
  ParseStatsLine(table, "3 Sysop's Corner (5/100)", false);
  ParseStatsLine(table, "3 Other spelling (4/0)", true);
  EXPECT_EQ(table[3].name, "Sysop's Corner");
  EXPECT_EQ(table[3].dayFirst, 4);
  EXPECT_EQ(table[3].weekSecond, 100);
}

// Totals past 16 bits and shares of large counts; an empty table.
TEST(StatsTable, TotalsAndSharesDoNotOverflow) {
  ActivityTable table{};
  table[1] = {"Busy", 0, 0, 30000, 30000};
  table[2] = {"Busier", 0, 0, 32767, 32767};
  std::vector<std::string> lines = StatsTableLines(table);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3].substr(33), std::string(23, ' ') + " 30000 30000 ( 47.8%)");
  EXPECT_EQ(lines[4].substr(33), std::string(23, ' ') + " 32767 32767 ( 52.2%)");
  EXPECT_EQ(lines[6], std::string(33, ' ') + "     0     0" + std::string(11, ' ') + " 62767 62767");

  std::vector<std::string> empty = StatsTableLines(ActivityTable{});
  ASSERT_EQ(empty.size(), 5u);
  EXPECT_EQ(empty[4], std::string(33, ' ') + "     0     0" + std::string(11, ' ') + "     0     0");
}

// The fixture's counts: a day column whose second counts are all 0, a
// section with counts for the week only, one listed with another name for
// the day, a name longer than its column, a section with no counts, and a
// section past 20.
hostsim::ForumSpec SysOpForum() {
  hostsim::ForumSpec f = MemberForum();
  f.sysop = true;
  f.sections = {{0, "General"}, {1, "Hardware"}, {2, "Software"}, {3, "Sysop's Corner"},
                {4, "Sysop Tools and Utilities Forum"}, {5, "Quiet"}};
  auto week = [](int n, const char* counts) { return hostsim::ForumCounts{n, false, counts, "", false}; };
  auto day = [](int n, const char* counts) { return hostsim::ForumCounts{n, true, counts, "", false}; };
  f.counts = {week(0, "12/34"), week(1, "0/65"), week(2, "3/0"), week(3, "5/100"), week(4, "1/0"),
              week(5, "0/0"),   {25, false, "1/1", "Archive", true},
              day(0, "2/0"),    day(2, "1/0"),   {3, true, "4/0", "Other spelling", true}};
  return f;
}

TEST(SysOpReport, TheTableGoesIntoTheMesFile) {
  ForumWorld world;
  ForumNode record = ForumRecordFor("IBMNET", world.Dir("ibmnet"));
  record.SetNoSysOpStats(true);
  std::filesystem::create_directory(world.Dir("ibmnet"));
  world.Start({SysOpForum()}, {record});
  SessionWindow& w = world.rig.window();
  w.SetPassMode(PassMode::Auto2);
  ASSERT_EQ(world.rig.Armed([&] { EXPECT_EQ(GoForum(w, "IBMNET"), EntryResult::InForum); }), 0);
  EXPECT_TRUE(CurrentForum()->IsSysOp());
  world.SentLines();

  world.ClockToNextMinute();
  ASSERT_EQ(world.rig.Armed([&] { SysOpStatistics(w); }), 0);
  EXPECT_EQ(world.SentLines(),
            (std::vector<std::string>{"SS ALL", "MESS;SEL DAYS:7", "T", "MESS;SEL DAYS:1", "T"}));
  EXPECT_EQ(testutil::ReadFile(world.Dir("ibmnet") + "/IBMNET.MES"), Golden("SYSOP.MES"));
  EXPECT_FALSE(w.Flag(kDisplayOff));
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
}

// The entry runs the report for a SysOp unless the record says not to;
// in a 1st pass it follows the entry's own message, without a header.
TEST(SysOpReport, TheEntryRunsItForTheSysOp) {
  ForumWorld world;
  std::filesystem::create_directory(world.Dir("ibmnet"));
  world.Start({SysOpForum()}, {ForumRecordFor("IBMNET", world.Dir("ibmnet"))});
  SessionWindow& w = world.rig.window();
  w.SetPassMode(PassMode::Auto1);
  ASSERT_EQ(world.rig.Armed([&] { EXPECT_EQ(GoForum(w, "IBMNET"), EntryResult::InForum); }), 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"GO CIS:IBMNET", "OPT;EDI EDIT;PAU N;S", "SS ALL",
                                                         "MESS;SEL DAYS:7", "T", "MESS;SEL DAYS:1", "T"}));
  std::string mes = testutil::ReadFile(world.Dir("ibmnet") + "/IBMNET.MES");
  EXPECT_EQ(mes.find("#: 0 S0/Forum Header Announcement\r\n"), 0u) << mes;
  EXPECT_EQ(mes.find("S0/Announcement"), std::string::npos) << mes;
  std::string golden = Golden("SYSOP.MES");
  std::string table = golden.substr(golden.find("Message statistics:"));
  EXPECT_EQ(mes.substr(mes.size() - std::min(mes.size(), table.size())), table);
  EXPECT_NE(world.rig.ui().shown.end(),
            std::find(world.rig.ui().shown.begin(), world.rig.ui().shown.end(), "status: SYSOP In lobby..."));
}

}  // namespace
}  // namespace kv::test
