// The pass drivers with every step replaced by a recorder: which forums a
// pass visits and the order of the steps in each, from the records' flags
// and the files in the forums' directories, and what the drivers leave in
// FORUMS.DB, HOSTS.DB, the forums' directories and the activity log.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "passes/pass_drivers.h"
#include "passes/pass_state.h"
#include "passes/pass_steps.h"
#include "passes/services_pass.h"
#include "passes/step.h"
#include "passes/work_files.h"
#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "session/online_rig.h"
#include "session/window_talk.h"
#include "shared/config/config.h"
#include "testutil/files.h"
#include "tests/scripts/recording_steps.h"

namespace kv::test {
namespace {

// Gives the text after the last slash, or the whole path if it has none: "/some/dir/PRE.SCR"
// becomes "PRE.SCR". The recorded calls thus don't depend on the directory the rig works in.
std::string BareName(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The rig: the session window on a far end that answers only the read-pause
// line, every step a recorder, forum entry a stand-in that reloads the list
// as the real one does, and the scripts and the manual terminal recorded.
class Drivers {
 public:
  Drivers() {
    rig.StartRaw([this](const std::string& line) {
      sent.push_back(line);
      // This reply is given before the case's own handler runs, so a handler set in answer needs
      // to deal only with the other lines.
      if (line == "OPT;PAU N;S") rig.far().Write("\r\nForum !\a");
      if (answer) answer(line);
    });
    Record();
  }

  // FORUMS.DB with these records, in this order; each forum's directory is
  // made, with its SEC file unless the record's id is in noSec.
  void Forums(const std::vector<ForumNode>& records, const std::set<std::string>& noSec = {}) {
    ForumNodeList().clear();
    for (const ForumNode& r : records) {
      ForumNodeList().push_back(r);
      std::filesystem::create_directories(r.ForumDir());
      // The SEC file is made by default because a forum without one counts as work for the 2nd
      // pass, which would then visit forums meant to be idle.
      if (!noSec.count(r.ForumId())) File(r, "SEC");
    }
    // An ASSERT leaves only the function it stands in, and that function must return void. If the
    // save fails, this helper ends early, the failure is recorded and the test body runs on.
    ASSERT_TRUE(SaveForumList());
    // Reading the list back gives the drivers the records as FORUMS.DB returns them, not the ones
    // just pushed.
    LoadForums();
  }
  // Besides making records for the list, the checks use this to rebuild a record just to name its
  // work files. The id and directory must then be the same as in the set-up, or another path is
  // tested.
  static ForumNode Forum(const std::string& id, const std::string& dir, bool active = true) {
    ForumNode f;
    f.SetForumId(id);
    f.SetTitle(id);
    f.SetServicePrefix("CIS");
    f.SetForumDir(dir);
    f.SetActive(active);
    return f;
  }
  // Only builds the path. The directory itself is made when a record that uses it goes through
  // Forums.
  std::string Dir(const std::string& name) const { return rig.dir() + "/" + name; }
  // A work file of the forum.
  void File(const ForumRecord& f, std::string_view ext, const std::string& text = "x") {
    testutil::WriteFile(*ForumWorkFile(WorkFileBase(f), ext), text);
  }
  bool Exists(const ForumRecord& f, std::string_view ext) const {
    return FileExists(*ForumWorkFile(WorkFileBase(f), ext));
  }
  // The record of this id as FORUMS.DB holds it now.
  ForumNode OnDisk(const std::string& id) {
    // Reading the file again drops what is only in memory, so a change the driver made but never
    // saved can't pass a check.
    LoadForums();
    ForumNode* f = FindForum(id);
    EXPECT_NE(f, nullptr) << id;
    // An unknown id has already failed the expectation above. The empty record lets the caller's
    // remaining checks run instead of following a null pointer.
    return f ? *f : ForumNode();
  }

  int Run(const std::function<void(SessionWindow&)>& pass) {
    return rig.Armed([&] { pass(rig.window()); });
  }

  OnlineRig rig;
  // Each recorded step as text, with its arguments where it has some, in the order the driver
  // called them.
  std::vector<std::string> calls;
  // Each line the session sent to the far end, the read-pause line included.
  std::vector<std::string> sent;
  // How the far end answers other lines (it echoes nothing of its own).
  std::function<void(const std::string& line)> answer;
  // What a script does when it runs, by its bare name.
  std::map<std::string, std::function<void()>> scripts;
  std::set<std::string> notEntered;
  // Run at each entry, with the forum entered (a waiting notice, a SysOp).
  std::function<void(ForumNode&)> onEntry;

 private:
  void Record() {
    // This must come first: it puts recorders in all the steps, and the assignments below then
    // replace two of them. The replacements have to record their own calls.
    RecordPassSteps([this](const std::string& call) { calls.push_back(call); });
    PassSteps& s = ThePassSteps();
    s.goForum = [this](SessionWindow& w, std::string_view id) {
      calls.push_back("GoForum(" + std::string(id) + ")");
      // The forum being left is saved before the list is reloaded; otherwise the changes the
      // driver made to its record in memory would be lost. A record with a negative index is not
      // written.
      if (ForumNode* visiting = CurrentForum(); visiting && visiting->RecordIndex() >= 0) SaveForumRecord(visiting);
      LoadForums();
      ForumNode* f = FindForum(id);
      // Set before the null check, so after an unknown id there is no current forum rather than a
      // pointer from before the reload.
      SetCurrentForum(f);
      if (!f) return EntryResult::NotInList;
      // The visit has to be begun before onEntry runs, since the cases' hooks set marks in
      // TheForumVisit that are meant for this forum.
      BeginForumVisit(WorkFileBase(*f));
      talk::StartStepTimer(w);
      if (notEntered.count(std::string(id))) return EntryResult::NotEntered;
      if (onEntry) onEntry(*f);
      return EntryResult::InForum;
    };
    s.runRequestFile = [this](SessionWindow&, RequestFileKind kind) {
      // A kind other than Get is recorded as CMS.
      calls.push_back(kind == RequestFileKind::Get ? "RunRequestFile(GET)" : "RunRequestFile(CMS)");
      if (onRequestFile) onRequestFile(kind);
    };
    SessionParts& parts = rig.session().parts;
    parts.runScript = [this](SessionWindow&, std::string_view name) {
      std::string bare = BareName(name);
      calls.push_back("RunScript(" + bare + ")");
      // The call is recorded before the script's action runs, so whatever the action causes comes
      // later in the list. A script without an action is only recorded, and the result is true
      // even if no such file exists.
      if (auto it = scripts.find(bare); it != scripts.end()) it->second();
      return true;
    };
    parts.manualTerminal = [this](SessionWindow& w) {
      calls.push_back("ManualTerminal");
      // Opening the terminal uses up the request. Left set, it would still stand when the driver
      // comes to the following forum.
      w.SetTerminalAfterForum(false);
    };
  }

 public:
  // Runs after the request file's call is recorded, so that a case can imitate what the file would
  // have brought in.
  std::function<void(RequestFileKind)> onRequestFile;
};

using Calls = std::vector<std::string>;

// ---- the two forum orders, every step asked for

TEST(PassDrivers, FirstPassRunsEveryStepInItsOrder) {
  Drivers d;
  ForumNode f = Drivers::Forum("IBMNET", d.Dir("ibmnet"));
  f.SetSetOptions(true);
  // Forums makes the SEC file here, so GetSectionNames in the expected calls comes from this flag
  // and not from a missing file.
  f.SetRefreshSections(true);
  f.SetSetSections("1,2");
  f.SetHighMessage("100");
  f.SetIsSysOp(true);
  f.SetNewMsgSections("ALL");
  f.SetQuickScanSections("3");
  f.SetSendReplies(true);
  f.SetHighLast(true);
  f.SetDoDownloads(true);
  f.SetDoUploads(true);
  f.SetForumScript("FORUM.SCR");
  f.SetShortScanOn(true);
  f.SetShortScanLibs("1");
  f.SetLongScanOn(true);
  f.SetLongScanLibs("2");
  // Shows in the recorded call as "long, new only, 2"; the 2nd pass test leaves it off and gets
  // "long, 2".
  f.SetLongScanNewOnly(true);
  f.SetAnnouncements("1,2");
  // No END.SCR is written in this test, yet the 1st pass is expected to run it. The 2nd pass skips
  // an end script whose file is missing.
  f.SetEndScript("END.SCR");
  f.SetPassPending(true);
  f.SetPendingFlags(kPendingSysOpScript | kPendingGets | 0x8000);
  d.Forums({f});
  for (const char* ext : {"SO", "CMS", "DLT", "GET", "SLR", "DL", "UL", "REP"}) d.File(f, ext);
  // The waiting step depends on this notice. With the record's read-waiting settings left off, the
  // step is a scan and not a read.
  d.onEntry = [](ForumNode&) { TheForumVisit().waitingAnnounced = true; };

  ASSERT_EQ(d.Run(AutoPass1), 0);
  EXPECT_EQ(d.calls, (Calls{"FetchWhatsNewItems",
                            "GoForum(IBMNET)",
                            "SetForumOptions",
                            "GetSectionNames",
                            "SetForumSections(1,2)",
                            "SetHighMessage(100)",
                            "RunScript(IBMNET.SO)",
                            "ScanOrReadWaiting(scan)",
                            "RunRequestFile(CMS)",
                            "ReadNewMessages(ALL)",
                            "GetQuickScan(3)",
                            "DeleteRequests",
                            "RunRequestFile(GET)",
                            "SendForumReplies",
                            "SetHighLatest",
                            "GetAbstracts",
                            "DownloadRequests",
                            "UploadRequests",
                            "RunScript(FORUM.SCR)",
                            "ScanLibraries(short, 1)",
                            "ScanLibraries(long, new only, 2)",
                            "GetAnnouncements(1,2)",
                            "RunScript(END.SCR)"}));
  // The files the driver itself deletes are gone; those the steps delete
  // are the steps' business.
  for (const char* ext : {"SO", "CMS", "DLT", "GET"}) EXPECT_FALSE(d.Exists(f, ext)) << ext;
  // These four survive only because the steps that handle them are recorders here.
  for (const char* ext : {"SLR", "DL", "UL", "REP"}) EXPECT_TRUE(d.Exists(f, ext)) << ext;
  ForumNode after = d.OnDisk("IBMNET");
  // From here on the checks cover requests good for one pass: once their step has run they must be
  // off or empty in the saved record, or the next pass would repeat them.
  EXPECT_FALSE(after.SetOptions());
  EXPECT_FALSE(after.RefreshSections());
  EXPECT_EQ(after.SetSections(), "");
  EXPECT_EQ(after.HighMessage(), "");
  EXPECT_FALSE(after.ShortScanOn());
  EXPECT_FALSE(after.LongScanOn());
  EXPECT_EQ(after.Announcements(), "");
  EXPECT_EQ(after.EndScript(), "");
  EXPECT_FALSE(after.PassPending());
  // Only the SysOp script's bit is the driver's; reserved bits stay.
  EXPECT_EQ(after.PendingFlags(), kPendingGets | 0x8000);
  // What stays as it was: the settings.
  EXPECT_EQ(after.ForumScript(), "FORUM.SCR");
  EXPECT_EQ(after.NewMsgSections(), "ALL");
  // Set by a 1st pass that went through a forum; a 2nd pass alone or an empty forum list leaves it
  // off.
  EXPECT_TRUE(Config().FirstPassMade());
  // The visit's line holds the id, padded with blanks, and the time spent, which is zero because
  // the recorders use up no time.
  EXPECT_NE(d.rig.ActivityLog().find(" IBMNET              00:00:00\r\n"), std::string::npos) << d.rig.ActivityLog();
  EXPECT_TRUE(d.rig.ui().Shown("status: Updating files..."));
  EXPECT_TRUE(ThePassState().scriptInForum);
}

TEST(PassDrivers, SecondPassDecidesByTheFiles) {
  Drivers d;
  ForumNode f = Drivers::Forum("IBMNET", d.Dir("ibmnet"));
  f.SetIsSysOp(true);
  // Turns the step for announced waiting messages into a read; without such a setting the 1st pass
  // test gets a scan.
  f.SetReadWaitingPass2(true);
  // Settings of the 1st pass only: no new messages, QuickScan, high-latest,
  // forum script, and no replies by the setting.
  f.SetNewMsgSections("ALL");
  f.SetQuickScanSections("3");
  f.SetHighLast(true);
  f.SetForumScript("FORUM.SCR");
  f.SetSendReplies(false);
  f.SetShortScanOn(true);
  f.SetShortScanLibs("1");
  f.SetLongScanOn(true);
  f.SetLongScanLibs("2");
  f.SetAnnouncements("4");
  f.SetEndScript("END.SCR");
  d.Forums({f});
  for (const char* ext : {"SO", "GET", "CMS", "REP", "DLT", "SLR", "DL", "UL", "CLS"}) d.File(f, ext);
  // The end script lies in the rig's own directory, not in the forum's. It has to exist, because
  // the 2nd pass otherwise skips it and keeps its name in the record.
  testutil::WriteFile(d.Dir("END.SCR"), "x");
  d.onEntry = [](ForumNode&) { TheForumVisit().waitingAnnounced = true; };
  // The GET file brings new messages (the visit's mark only).
  d.onRequestFile = [](RequestFileKind kind) {
    if (kind == RequestFileKind::Get) TheForumVisit().gotNewMessages = true;
  };

  ASSERT_EQ(d.Run(AutoPass2), 0);
  // The order differs from the 1st pass: the GET file runs before the CMS file, and the deletes
  // come after the replies instead of before them.
  EXPECT_EQ(d.calls, (Calls{"FetchWhatsNewItems", "GoForum(IBMNET)", "RunScript(IBMNET.SO)",
                            "ScanOrReadWaiting(read)", "RunRequestFile(GET)", "RunRequestFile(CMS)",
                            "SendForumReplies", "DeleteRequests", "GetAbstracts", "DownloadRequests",
                            "UploadRequests", "RunScript(IBMNET.CLS)", "ScanLibraries(short, 1)",
                            "ScanLibraries(long, 2)", "GetAnnouncements(4)", "RunScript(END.SCR)"}));
  // Pass 2 deletes the CMS and CLS files (and the SysOp script) itself.
  for (const char* ext : {"SO", "CMS", "CLS"}) EXPECT_FALSE(d.Exists(f, ext)) << ext;
  // Unlike the 1st pass, this one leaves the GET and DLT files in place after their steps, so with
  // recorders they are still there.
  for (const char* ext : {"GET", "DLT", "REP"}) EXPECT_TRUE(d.Exists(f, ext)) << ext;
  ForumNode after = d.OnDisk("IBMNET");
  // The mark set during the visit must have reached the record on disk; the waiting notice, by
  // contrast, leaves WaitingArrived off.
  EXPECT_TRUE(after.NewMessagesArrived());
  EXPECT_FALSE(after.WaitingArrived());
  EXPECT_EQ(after.EndScript(), "");
  EXPECT_FALSE(Config().FirstPassMade());
}

// ---- which forums are visited, and the steps' special cases

struct VisitCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
  // digits and underscores, as GoogleTest demands.
  const char* name;
  std::function<void(Drivers&)> setUp;
  // Gets the window and may run several passes one after another; their calls are then compared as
  // one sequence.
  std::function<void(SessionWindow&)> pass;
  Calls calls;
  // Further checks after the calls are compared; a case without them leaves this null and it is
  // skipped.
  std::function<void(Drivers&)> check = nullptr;
};

std::string PrintName(const ::testing::TestParamInfo<VisitCase>& info) { return info.param.name; }
// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// VisitCase. Without it a failure would show the case as raw bytes.
void PrintTo(const VisitCase& c, std::ostream* os) { *os << c.name; }

class Visits : public ::testing::TestWithParam<VisitCase> {};

TEST_P(Visits, CallSequence) {
  const VisitCase& c = GetParam();
  Drivers d;
  c.setUp(d);
  // If the run fails, the test stops here and the calls are not compared.
  ASSERT_EQ(d.Run(c.pass), 0);
  EXPECT_EQ(d.calls, c.calls);
  if (c.check) c.check(d);
}

// An inactive forum with a GET file and an active one with new messages to read.
void InactiveWithGet(Drivers& d) {
  ForumNode a = Drivers::Forum("ALPHA", d.Dir("a"), false);
  // ALPHA has two kinds of work, these sections and the GET file, so only its being inactive can
  // explain why the automatic pass leaves it out.
  a.SetNewMsgSections("1");
  ForumNode b = Drivers::Forum("BETA", d.Dir("b"));
  b.SetNewMsgSections("2");
  d.Forums({a, b});
  d.File(a, "GET");
}

INSTANTIATE_TEST_SUITE_P(
    Forums, Visits,
    ::testing::Values(
        VisitCase{"inactive_forum_skipped_by_the_automatic_pass", InactiveWithGet, AutoPass1,
                  Calls{"FetchWhatsNewItems", "GoForum(BETA)", "ReadNewMessages(2)"},
                  [](Drivers& d) {
                    // The request must outlast the pass that skipped its forum.
                    EXPECT_TRUE(d.Exists(Drivers::Forum("ALPHA", d.Dir("a")), "GET"));
                  }},
        VisitCase{"inactive_forum_visited_by_its_own_pass",
                  [](Drivers& d) {
                    InactiveWithGet(d);
                    // The pass for one forum takes its forum from this argument. It visits ALPHA
                    // although inactive, and the expected calls show no services step before it.
                    d.rig.session().settings.passArgument = "ALPHA";
                  },
                  SingleForumPass1,
                  Calls{"GoForum(ALPHA)", "ReadNewMessages(1)", "RunRequestFile(GET)"},
                  [](Drivers& d) {
                    EXPECT_FALSE(d.Exists(Drivers::Forum("ALPHA", d.Dir("a")), "GET"));
                    EXPECT_TRUE(Config().FirstPassMade());
                  }},
        VisitCase{"one_forum_pass_by_a_path_or_a_dotted_id",
                  [](Drivers& d) {
                    // The dot belongs to this id. The driver must find "IBM.NET" as it stands and
                    // not cut ".NET" off like a file extension.
                    ForumNode f = Drivers::Forum("IBM.NET", d.Dir("i"));
                    f.SetAnnouncements("7");
                    ForumNode g = Drivers::Forum("GAMERS", d.Dir("g"));
                    g.SetAnnouncements("8");
                    d.Forums({f, g});
                    d.rig.session().settings.passArgument = "IBM.NET";
                  },
                  [](SessionWindow& w) {
                    SingleForumPass1(w);
                    // The argument is set anew before each pass. Here the directory and the
                    // extension are dropped, which leaves GAMERS; NOSUCH below matches no forum
                    // and adds no call.
                    TheSession().settings.passArgument = "/some/dir/GAMERS.GET";
                    SingleForumPass2(w);
                    TheSession().settings.passArgument = "NOSUCH";
                    SingleForumPass1(w);
                  },
                  Calls{"GoForum(IBM.NET)", "GetAnnouncements(7)", "GoForum(GAMERS)", "GetAnnouncements(8)"}},
        VisitCase{"sysop_script_only_for_a_sysop",
                  [](Drivers& d) {
                    ForumNode a = Drivers::Forum("ALPHA", d.Dir("a"));
                    ForumNode b = Drivers::Forum("BETA", d.Dir("b"));
                    b.SetIsSysOp(true);
                    b.SetPendingFlags(kPendingSysOpScript);
                    d.Forums({a, b});
                    // ALPHA has the script's file but is no SysOp's forum, so the file is no
                    // reason to enter it and must still be there afterwards.
                    d.File(a, "SO");
                    d.File(b, "SO");
                    // The script changed the read pause: it is set back.
                    d.scripts["BETA.SO"] = [] { TheForumVisit().readPauseChanged = true; };
                  },
                  AutoPass1, Calls{"FetchWhatsNewItems", "GoForum(BETA)", "RunScript(BETA.SO)"},
                  [](Drivers& d) {
                    EXPECT_TRUE(d.Exists(Drivers::Forum("ALPHA", d.Dir("a")), "SO"));
                    EXPECT_FALSE(d.Exists(Drivers::Forum("BETA", d.Dir("b")), "SO"));
                    EXPECT_EQ(d.OnDisk("BETA").PendingFlags(), 0);
                    EXPECT_EQ(d.sent, (std::vector<std::string>{"OPT;PAU N;S"}));
                    EXPECT_FALSE(TheForumVisit().readPauseChanged);
                  }},
        VisitCase{"deletes_and_high_message_a_forum_script_leaves",
                  [](Drivers& d) {
                    ForumNode a = Drivers::Forum("ALPHA", d.Dir("a"));
                    a.SetNewMsgSections("1");  // a script alone is no work
                    a.SetForumScript("FORUM.SCR");
                    d.Forums({a});
                    // In the usual order the high message and the deletes come before the forum
                    // script. What the script leaves behind is therefore handled only if the
                    // driver looks again afterwards, hence the two calls after RunScript.
                    d.scripts["FORUM.SCR"] = [&d] {
                      d.File(Drivers::Forum("ALPHA", d.Dir("a")), "DLT", "123\r\n");
                      if (ForumNode* f = CurrentForum()) f->SetHighMessage("200");
                    };
                  },
                  AutoPass1,
                  Calls{"FetchWhatsNewItems", "GoForum(ALPHA)", "ReadNewMessages(1)", "RunScript(FORUM.SCR)",
                        "SetHighMessage(200)",
                        "DeleteRequests"},
                  [](Drivers& d) {
                    EXPECT_FALSE(d.Exists(Drivers::Forum("ALPHA", d.Dir("a")), "DLT"));
                    EXPECT_EQ(d.OnDisk("ALPHA").HighMessage(), "");
                  }},
        VisitCase{"second_pass_sends_replies_with_the_setting_off_and_skips_a_missing_end_script",
                  [](Drivers& d) {
                    ForumNode a = Drivers::Forum("ALPHA", d.Dir("a"));
                    // No such file is written, so the script is not run, and its name stays in the
                    // record for a later pass.
                    a.SetEndScript("GONE.SCR");
                    ForumNode b = Drivers::Forum("BETA", d.Dir("b"));  // no work: not entered
                    d.Forums({a, b});
                    d.File(a, "REP");
                  },
                  AutoPass2, Calls{"FetchWhatsNewItems", "GoForum(ALPHA)", "SendForumReplies"},
                  [](Drivers& d) { EXPECT_EQ(d.OnDisk("ALPHA").EndScript(), "GONE.SCR"); }},
        VisitCase{"forum_not_entered_keeps_its_record",
                  [](Drivers& d) {
                    ForumNode a = Drivers::Forum("ALPHA", d.Dir("a"));
                    a.SetAnnouncements("1");
                    a.SetPassPending(true);
                    d.Forums({a});
                    d.notEntered = {"ALPHA"};
                  },
                  AutoPass1, Calls{"FetchWhatsNewItems", "GoForum(ALPHA)"},
                  [](Drivers& d) {
                    ForumNode a = d.OnDisk("ALPHA");
                    // A failed entry must not use up the requests: the pending mark and the
                    // announcements stay, and the log gets no line for the forum.
                    EXPECT_TRUE(a.PassPending());
                    EXPECT_EQ(a.Announcements(), "1");
                    EXPECT_FALSE(ThePassState().scriptInForum);
                    EXPECT_EQ(d.rig.ActivityLog().find(" ALPHA"), std::string::npos);
                  }},
        VisitCase{"no_work_no_visit_but_a_missing_section_file_is_work",
                  [](Drivers& d) {
                    ForumNode a = Drivers::Forum("ALPHA", d.Dir("a"));  // idle
                    ForumNode b = Drivers::Forum("BETA", d.Dir("b"));
                    // This alone is enough for the 1st pass to enter BETA. No waiting notice
                    // follows the entry, though, so no waiting step is recorded, and the 2nd pass
                    // finds no work in it.
                    b.SetReadWaiting(true);
                    ForumNode c = Drivers::Forum("GAMMA", d.Dir("c"));  // no SEC file
                    d.Forums({a, b, c}, {"GAMMA"});
                  },
                  [](SessionWindow& w) {
                    AutoPass1(w);
                    AutoPass2(w);
                  },
                  // Pass 1's test has no SEC clause; pass 2's has.
                  Calls{"FetchWhatsNewItems", "GoForum(BETA)", "FetchWhatsNewItems", "GoForum(GAMMA)",
                        "GetSectionNames"}},
        VisitCase{"walk_ends_where_a_reload_shrank_the_list",
                  [](Drivers& d) {
                    std::vector<ForumNode> all;
                    for (const char* id : {"ALPHA", "BETA", "GAMMA"}) {
                      ForumNode f = Drivers::Forum(id, d.Dir(id));
                      f.SetAnnouncements("1");
                      all.push_back(f);
                    }
                    all.front().SetAnnouncements("");
                    // ALPHA needs work besides its script, since a script alone gets no forum
                    // entered.
                    all.front().SetNewMsgSections("1");
                    all.front().SetForumScript("SHRINK.SCR");
                    d.Forums(all);
                    // The script leaves FORUMS.DB with one record and enters a
                    // forum, which reloads the list.
                    d.scripts["SHRINK.SCR"] = [first = all.front()] {
                      // The script works on a copy of ALPHA's record held in the closure: the
                      // vector it came from is gone when the script runs, and this line empties
                      // the list itself.
                      ForumNodeList().clear();
                      ForumNodeList().push_back(first);
                      ASSERT_TRUE(SaveForumList());
                      LoadForums();
                      // The reload replaced the list, so the current forum must be looked up again
                      // for the driver to finish ALPHA's visit with a valid record.
                      SetCurrentForum(FindForum("ALPHA"));
                    };
                  },
                  AutoPass1,
                  Calls{"FetchWhatsNewItems", "GoForum(ALPHA)", "ReadNewMessages(1)", "RunScript(SHRINK.SCR)"},
                  [](Drivers& d) {
                    // The visit under way is still completed and logged, although the walk finds
                    // neither BETA nor GAMMA after it.
                    EXPECT_TRUE(Config().FirstPassMade());
                    EXPECT_NE(d.rig.ActivityLog().find(" ALPHA "), std::string::npos);
                  }},
        VisitCase{"terminal_asked_for_during_a_visit_opens_before_the_next_forum_once",
                  [](Drivers& d) {
                    std::vector<ForumNode> all;
                    for (const char* id : {"ALPHA", "BETA"}) {
                      ForumNode f = Drivers::Forum(id, d.Dir(id));
                      f.SetAnnouncements("1");
                      all.push_back(f);
                    }
                    d.Forums(all);
                    d.onEntry = [&d](ForumNode& f) {
                      // Asked for at ALPHA's entry only. ALPHA's announcements are still fetched
                      // first, then the terminal opens before BETA, and it doesn't open again
                      // after that.
                      if (f.ForumId() == "ALPHA") d.rig.window().SetTerminalAfterForum(true);
                    };
                  },
                  AutoPass1,
                  Calls{"FetchWhatsNewItems", "GoForum(ALPHA)", "GetAnnouncements(1)", "ManualTerminal",
                        "GoForum(BETA)", "GetAnnouncements(1)"},
                  [](Drivers& d) { EXPECT_NE(d.rig.ActivityLog().find("@ManualTerminal 00:00:00"), std::string::npos); }}),
    PrintName);

// ---- the services pass and the scripts around the 1st pass

TEST(PassDrivers, ServiceSlotsRunTheirScriptOrBuiltInStep) {
  Drivers d;
  HostRecord* host = CurrentHost();
  ASSERT_NE(host, nullptr);
  // Pending without a script, so the built-in step runs: go to the service, then hand over to the
  // manual terminal.
  host->SetSlotPending(kSlotWea1, true);
  host->SetSlotPending(kSlotQuotes, true);
  // With a script set, the slot runs that instead, and no GoService or ManualTerminal is recorded
  // for it.
  host->SetSlotScript(kSlotQuotes, "QUOTES.SCR");
  host->SetSlotPending(kSlotIbmff, true);
  host->SetSlotPending(kSlotUserService, true);  // no script: only cleared
  host->SetSlotScript(kSlotTrend, "TREND.SCR");  // not asked for
  host->SetPrePassScript("PRE.SCR");
  host->SetPostPassScript("POST.SCR");
  d.Forums({});
  // The IBMFF menu after its "4".
  d.answer = [&d](const std::string& line) {
    if (line == "4") d.rig.far().Write("\r\nIBM File Finder\r\n1 Search\r\nEnter choice !");
  };
  // The old function is copied into the closure before the new one is assigned, so record calls
  // the recorder and not itself.
  d.rig.session().parts.runScript = [&d, record = d.rig.session().parts.runScript](SessionWindow& w,
                                                                                    std::string_view name) {
    // The pre-pass script takes a minute: its time is logged.
    if (name == "PRE.SCR") TheClock().Delay(61000);
    return record(w, name);
  };
  d.rig.session().parts.manualTerminal = [&d](SessionWindow&) { d.calls.push_back("ManualTerminal"); };
  ThePassSteps().goService = [&d](SessionWindow&, std::string_view name) {
    d.calls.push_back("GoService(" + std::string(name) + ")");
  };

  ASSERT_EQ(d.Run(AutoPass1), 0);
  EXPECT_EQ(d.calls, (Calls{"RunScript(PRE.SCR)", "FetchWhatsNewItems", "GoService(WEA-1)", "ManualTerminal",
                            "RunScript(QUOTES.SCR)", "GoService(IBMFF)", "ManualTerminal", "RunScript(POST.SCR)"}));
  EXPECT_EQ(d.sent, (std::vector<std::string>{"4"}));
  // The slots asked for are cleared and the host list written back.
  ASSERT_TRUE(LoadHosts());
  host = CurrentHost();
  ASSERT_NE(host, nullptr);
  for (int slot = 0; slot < kServiceSlotCount; ++slot) EXPECT_FALSE(host->SlotPending(slot)) << slot;
  // Clearing a slot takes away only the request; its script stays set for the next time.
  EXPECT_EQ(host->SlotScript(kSlotQuotes), "QUOTES.SCR");
  // An empty list: no forum, and no first pass made.
  EXPECT_FALSE(Config().FirstPassMade());
  const std::string log = d.rig.ActivityLog();
  EXPECT_NE(log.find("@ScriptProcessing 00:01:01\r\n"), std::string::npos) << log;
  // The services pass itself took no more than 15 seconds.
  EXPECT_EQ(log.find("@ScriptProcessing 00:01:01\r\n@ScriptProcessing"), std::string::npos) << log;
}

TEST(PassDrivers, WhatsNewTextIsCapturedAndTheRequestCleared) {
  Drivers d;
  CurrentHost()->SetGetWhatsNew(true);
  // The echo, the text, and the prompt after it.
  d.answer = [&d](const std::string& line) {
    if (line == "GO NEW") d.rig.far().Write("GO NEW\r\n\r\nWhat's New\r\n 1 Kivra released\r\n!");
  };
  // Run without a forum pass around it, so the only recorded step is FetchWhatsNewItems, while "GO
  // NEW" is really sent to the far end.
  ASSERT_EQ(d.Run(ServicesPass), 0);
  EXPECT_EQ(d.calls, (Calls{"FetchWhatsNewItems"}));
  EXPECT_EQ(d.sent, (std::vector<std::string>{"GO NEW"}));
  std::string text = testutil::ReadFile(d.Dir("WHATSNEW"));
  EXPECT_NE(text.find("1 Kivra released"), std::string::npos) << text;
  // The request must be cleared in HOSTS.DB as well, or the next services pass would fetch the
  // same text again.
  ASSERT_TRUE(LoadHosts());
  EXPECT_FALSE(CurrentHost()->GetWhatsNew());
}

}  // namespace
}  // namespace kv::test
