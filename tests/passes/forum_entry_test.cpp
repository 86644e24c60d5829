// Forum entry against the simulated service on the test clock: what the
// program sends for each way a forum answers, what it leaves (result,
// flags, record, status line), and the MES and SEC files byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "datafiles/section_lists.h"
#include "passes/forum_entry.h"
#include "passes/navigation.h"
#include "passes/step.h"
#include "session/session_window.h"
#include "platform/screen/screen.h"
#include "session/scratch_dir.h"
#include "testutil/files.h"
#include "tests/passes/forum_world.h"

namespace kv::test {
namespace {

using hostsim::ForumSpec;

// The last line sent in each case below that ends in the forum, whatever came before it.
const std::vector<std::string> kEditorLine = {"OPT;EDI EDIT;PAU N;S"};
// Sent ahead of the editor line when the forum's prompt character is missing or is not BEL, as
// with ">". The second line is the answer to the option's question, ^G being the usual notation
// for BEL. A forum that already prompts with BEL gets neither line.
const std::vector<std::string> kPromptFix = {"OPT;CHA;P", "^G"};

// The defaults describe a plain member's entry, so a case names only what differs. The cases use
// designated initializers, which C++ accepts only in the order of declaration: a field moved here
// has to move in the cases too.
struct EntryCase {
  const char* name = "";
  std::function<void(ForumSpec&)> forum = nullptr;  // how this forum differs from the member's
  EntryResult result = EntryResult::InForum;
  // The GO itself is not listed, because the test puts it in front. A case that leaves this out
  // therefore expects nothing to be sent after the GO.
  std::vector<std::string> sent = {};  // every line from the GO on
  bool optionsSet = false;
  // ALL is also what the visit holds when the forum names no sections on entry.
  std::string sections = "ALL";
  bool waiting = false;
  bool sysOp = false;
  const char* status = "";                 // a status text shown on the way
  std::function<void(ForumNode&)> record = nullptr;  // how the forum's record differs
};

// gtest builds the test's name from this, so a case name has to be unique and made of letters,
// digits and underscores.
std::string PrintName(const ::testing::TestParamInfo<EntryCase>& info) { return info.param.name; }
// Without this gtest would print a failing case as raw bytes. It is found through the argument's
// namespace, so it has to stay in the same one as EntryCase.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class Entry : public ::testing::TestWithParam<EntryCase> {};

// Builds one forum and one record from the case, enters the forum with GoForum, and compares the
// lines sent with the state left in the visit, the record and the window. Each case gets a world
// of its own, so their order does not matter.
TEST_P(Entry, AnswersTheForum) {
  const EntryCase& c = GetParam();
  ForumWorld world;
  ForumSpec spec = MemberForum();
  // The case's changes to the forum, and to the record below, have to be made before Start, which
  // is handed the finished values.
  if (c.forum) c.forum(spec);
  std::filesystem::create_directory(world.Dir("ibmnet"));
  ForumNode record = ForumRecordFor("IBMNET", world.Dir("ibmnet"));
  if (c.record) c.record(record);
  world.Start({spec}, {record});
  SessionWindow& w = world.rig.window();
  w.SetPassMode(PassMode::Auto1);
  bool terminalRan = false;
  // Stands in for the manual terminal and only notes the call. No case here may open it; the forum
  // joined by hand has its own test below.
  world.rig.session().parts.manualTerminal = [&](SessionWindow&) { terminalRan = true; };

  // Starts at a value no case expects, so an entry that never returned a result cannot pass for a
  // good one.
  EntryResult r = EntryResult::NotInList;
  // Armed gives 0 when the call ran to its end and another value when it left through the abort
  // point.
  ASSERT_EQ(world.rig.Armed([&] { r = GoForum(w, "IBMNET"); }), 0);
  EXPECT_EQ(r, c.result);
  std::vector<std::string> sent = Join({"GO CIS:IBMNET"}, c.sent);
  EXPECT_EQ(world.SentLines(), sent);
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
  // From here on the checks hold for refused entries too: after NotEntered the forum is still the
  // current one, and its work file base, label and flags are set. The assertion comes first
  // because the next lines use the pointer.
  ASSERT_NE(CurrentForum(), nullptr);
  EXPECT_EQ(CurrentForum()->ForumId(), "IBMNET");
  EXPECT_EQ(TheForumVisit().workFileBase, world.Dir("ibmnet") + "/IBMNET");
  EXPECT_EQ(TheForumVisit().forumOptionsSet, c.optionsSet);
  EXPECT_EQ(TheForumVisit().sectionSelection, c.sections);
  EXPECT_EQ(TheForumVisit().waitingAnnounced, c.waiting);
  EXPECT_EQ(CurrentForum()->IsSysOp(), c.sysOp);
  // The record and the window each hold the sysop state, and the two have to agree.
  EXPECT_EQ(w.SysOpInLobby(), c.sysOp);
  EXPECT_EQ(terminalRan, false);
  EXPECT_EQ(w.ForumLabel(), "IBMNET");
  EXPECT_FALSE(w.Flag(kHostTransferAllowed));
  // Asks whether the text was shown at some time, not whether it is there now, since later steps
  // may have replaced it.
  if (*c.status) {
    EXPECT_TRUE(world.rig.ui().Shown(c.status)) << c.status;
  }
  if (r == EntryResult::InForum) {
    // Promised only for an entry that succeeded; a refused one is not checked for its wait.
    EXPECT_EQ(w.WaitTimeout(), kStepWaitTimeout);
  }
}

// Each case starts from the member's forum and changes only the fields it names. They run from
// prompt characters, sections and sysop through the ways to join and the menus to paging, busy
// answers and refusals. Where options are set on the way, the OptionsLines stand before the editor
// line and optionsSet is true.
INSTANTIATE_TEST_SUITE_P(
    Forums, Entry,
    ::testing::Values(
        EntryCase{.name = "member_bel_prompt", .result = EntryResult::InForum, .sent = kEditorLine},
        EntryCase{.name = "member_no_prompt_char",
                  .forum = [](ForumSpec& f) { f.promptChar.clear(); },
                  .result = EntryResult::InForum,
                  .sent = Join(kPromptFix, kEditorLine)},
        EntryCase{.name = "member_other_prompt_char",
                  .forum = [](ForumSpec& f) { f.promptChar = ">"; },
                  .result = EntryResult::InForum,
                  .sent = Join(kPromptFix, kEditorLine)},
        EntryCase{.name = "member_sections_waiting_news",
                  .forum =
                      [](ForumSpec& f) {
                        f.showsSelection = true;
                        // The service shows the selection in brackets with blanks, in the form [2
                        // 4], and the visit keeps it as "2,4".
                        f.selected = {2, 4};
                        // The member's forum has sections 0 to 2, so section 4 is added for the
                        // selection to name one that exists.
                        f.sections.push_back({4, "Help"});
                        // Any waiting messages raise waitingAnnounced, but neither they nor the
                        // news change what is sent.
                        f.waiting = 3;
                        f.news = "New library opened";
                      },
                  .result = EntryResult::InForum,
                  .sent = kEditorLine,
                  .sections = "2,4",
                  .waiting = true},
        EntryCase{.name = "sections_line_empty",
                  .forum = [](ForumSpec& f) { f.showsSelection = true; },
                  .result = EntryResult::InForum,
                  .sent = kEditorLine},
        EntryCase{.name = "sysop_without_stats",
                  .forum = [](ForumSpec& f) { f.sysop = true; },
                  .result = EntryResult::InForum,
                  .sent = kEditorLine,
                  .sysOp = true,
                  .status = "SYSOP In lobby...",
                  .record = [](ForumNode& r) { r.SetNoSysOpStats(true); }},
        EntryCase{.name = "visitor_press_cr_joins",
                  .forum =
                      [](ForumSpec& f) {
                        // A visitor has to join first: JOIN, the name and Y, then the whole set of
                        // options, which a member's plain entry does not send.
                        f.member = false;
                        // This way of asking takes one bare CR before JOIN.
                        f.join = ForumSpec::Join::Press;
                      },
                  .result = EntryResult::InForum,
                  .sent = Join(Join({"", "JOIN", "John Smith", "Y"}, OptionsLines()), kEditorLine),
                  .optionsSet = true},
        EntryCase{.name = "visitor_at_forum_prompt_joins",
                  .forum =
                      [](ForumSpec& f) {
                        f.member = false;
                        // The visitor is already at the forum's prompt, so JOIN goes out without a
                        // CR before it.
                        f.join = ForumSpec::Join::Prompt;
                      },
                  .result = EntryResult::InForum,
                  .sent = Join(Join({"JOIN", "John Smith", "Y"}, OptionsLines()), kEditorLine),
                  .optionsSet = true},
        EntryCase{.name = "visitor_pages_join",
                  .forum =
                      [](ForumSpec& f) {
                        f.member = false;
                        f.join = ForumSpec::Join::Pages;
                        // Each page takes a CR of its own, so two pages put two blank lines before
                        // JOIN.
                        f.pages = 2;
                      },
                  .result = EntryResult::InForum,
                  .sent = Join(Join({"", "", "JOIN", "John Smith", "Y"}, OptionsLines()), kEditorLine),
                  .optionsSet = true},
        EntryCase{.name = "forum_name_asked_in_the_options",
                  .forum = [](ForumSpec& f) { f.member = false; },
                  .result = EntryResult::InForum,
                  .sent = Join(Join({"", "JOIN", "John Smith", "Y"}, OptionsLines("Johnny")), kEditorLine),
                  .optionsSet = true,
                  .record = [](ForumNode& r) { r.SetForumName("Johnny"); }},
        EntryCase{.name = "forum_name_changes_disabled",
                  .forum =
                      [](ForumSpec& f) {
                        f.member = false;
                        // The record asks for the name Johnny, but the forum allows no change, so
                        // no expected line carries it. The options dialogue is written out in full
                        // here because it differs from the one OptionsLines gives.
                        f.nameChange = false;
                      },
                  .result = EntryResult::InForum,
                  .sent = Join(Join({"", "JOIN", "John Smith", "Y"},
                                    Join({"OPT", "1", "1", "2", "3", "3", "N", "4"},
                                         {"5", "^G", "6", "2", "9", "C", "10", "NO", "11", "NO", "12", "L", "", "P"})),
                               kEditorLine),
                  .optionsSet = true,
                  .record = [](ForumNode& r) { r.SetForumName("Johnny"); }},
        EntryCase{.name = "menu_mode_with_bel_sends_no_cr",
                  .forum = [](ForumSpec& f) { f.menuMode = true; },
                  .result = EntryResult::InForum,
                  .sent = Join(OptionsLines(), kEditorLine),
                  .optionsSet = true},
        EntryCase{.name = "choice_prompt_without_bel",
                  .forum = [](ForumSpec& f) { f.entryPrompt = "\r\nBulletins\r\n 1 Rules\r\nEnter your choice !"; },
                  .result = EntryResult::InForum,
                  .sent = Join(Join({""}, OptionsLines()), kEditorLine),
                  .optionsSet = true},
        EntryCase{.name = "messages_prompt",
                  .forum = [](ForumSpec& f) { f.entryPrompt = "\r\nMessages !\a"; },
                  .result = EntryResult::InForum,
                  .sent = Join(Join({""}, OptionsLines()), kEditorLine),
                  .optionsSet = true},
        EntryCase{.name = "go_pages",
                  .forum = [](ForumSpec& f) { f.goPages = 2; },
                  .result = EntryResult::InForum,
                  .sent = Join({"", ""}, kEditorLine)},
        EntryCase{.name = "busy_at_go",
                  .forum = [](ForumSpec& f) { f.goBusy = 2; },
                  .result = EntryResult::InForum,
                  .sent = kEditorLine,
                  .status = "Entering IBMNET (1)..."},
        EntryCase{.name = "busy_at_arrival",
                  .forum = [](ForumSpec& f) { f.arrivalBusy = 2; },
                  .result = EntryResult::InForum,
                  .sent = kEditorLine,
                  .status = "Entering IBMNET (3)..."},
        EntryCase{.name = "unavailable",
                  .forum = [](ForumSpec& f) { f.go = ForumSpec::Go::Unavailable; },
                  .result = EntryResult::NotEntered},
        EntryCase{.name = "unrecognized",
                  .forum = [](ForumSpec& f) { f.go = ForumSpec::Go::Unrecognized; },
                  .result = EntryResult::NotEntered},
        EntryCase{.name = "empty_page",
                  .forum = [](ForumSpec& f) { f.go = ForumSpec::Go::Empty; },
                  .result = EntryResult::NotEntered},
        EntryCase{.name = "error_line_at_go",
                  .forum = [](ForumSpec& f) { f.go = ForumSpec::Go::Error; },
                  .result = EntryResult::NotEntered,
                  .status = "Forum entry error detected, clearing forum..."},
        EntryCase{.name = "error_line_at_arrival",
                  .forum = [](ForumSpec& f) { f.arrivalError = "Forum closed for maintenance"; },
                  .result = EntryResult::NotEntered},
        EntryCase{.name = "welcome_without_version_is_no_welcome",
                  .forum = [](ForumSpec& f) { f.notice = {"Welcome to the IBM area of the service"}; },
                  .result = EntryResult::InForum,
                  .sent = kEditorLine,
                  .status = "Entering IBMNET (2)..."}),
    PrintName);

// A forum that must be joined by hand: the alert, then the manual
// terminal, with the display on whatever it was, and result 1.
TEST(ForumEntry, AForumToJoinByHandOpensTheTerminal) {
  ForumWorld world;
  ForumSpec spec = MemberForum();
  spec.member = false;
  spec.join = ForumSpec::Join::Manual;
  world.Start({spec}, {ForumRecordFor("IBMNET", world.Dir("ibmnet"))});
  SessionWindow& w = world.rig.window();
  w.SetPassMode(PassMode::Auto1);
  // Starts false, so the check below also fails if the terminal is never opened.
  bool displayOnInTerminal = false;
  int terminals = 0;
  world.rig.session().parts.manualTerminal = [&](SessionWindow& tw) {
    ++terminals;
    // The flag is read while the terminal runs, as its state after GoForum returns would not tell
    // what the user saw.
    displayOnInTerminal = !tw.Flag(kDisplayOff);
  };
  // The display is switched off beforehand, so finding it on in the terminal proves that the entry
  // itself switched it on.
  w.SetFlag(kDisplayOff, true);
  // Starts at the opposite of the expected result, so an unset result shows.
  EntryResult r = EntryResult::InForum;
  ASSERT_EQ(world.rig.Armed([&] { r = GoForum(w, "IBMNET"); }), 0);
  EXPECT_EQ(r, EntryResult::NotEntered);
  EXPECT_EQ(terminals, 1);
  EXPECT_TRUE(displayOnInTerminal);
  EXPECT_EQ(world.SentLines(), std::vector<std::string>{"GO CIS:IBMNET"});
  // The alert stands on the screen in white on red.
  Screen& screen = TheScreen();
  // Without this a screen that lacks the alert would pass, since the colour is checked only on a
  // row that holds the text.
  bool found = false;
  for (int row = 1; row <= screen.Rows() && !found; ++row) {
    std::string text = screen.RowText(row);
    size_t at = text.find("*** Must join this forum manually ***");
    if (at == std::string::npos) continue;
    found = true;
    // Screen columns count from 1 and find counts from 0, hence the + 1. In a PC text attribute
    // the high digit is the background and the low one the foreground: 4 is red, F is bright
    // white.
    EXPECT_EQ(screen.At(row, static_cast<int>(at) + 1).attr, 0x4F);
  }
  EXPECT_TRUE(found);
}

// Only the first GO of a run goes without the slash; an empty service
// prefix sends ":" and the id.
TEST(ForumEntry, TheFirstGoOfTheRunAloneHasNoSlash) {
  ForumWorld world;
  ForumSpec second = MemberForum("MACFORUM");
  // The last argument gives MACFORUM an empty service prefix, which is why its GO below has
  // nothing before the colon.
  world.Start({MemberForum(), second},
              {ForumRecordFor("IBMNET", world.Dir("ibmnet")), ForumRecordFor("MACFORUM", world.Dir("mac"), "")});
  SessionWindow& w = world.rig.window();
  w.SetPassMode(PassMode::Auto2);
  // All three entries belong to one run. The third goes back to IBMNET to show that the slash
  // depends on the place in the run and not on the forum: the same id goes out as GO first and as
  // /GO later.
  ASSERT_EQ(world.rig.Armed([&] {
    EXPECT_EQ(GoForum(w, "IBMNET"), EntryResult::InForum);
    EXPECT_EQ(GoForum(w, "MACFORUM"), EntryResult::InForum);
    EXPECT_EQ(GoForum(w, "IBMNET"), EntryResult::InForum);
  }), 0);
  std::vector<std::string> gos;
  // Matches both GO and /GO, and leaves out the option lines sent in between.
  for (const std::string& line : world.SentLines())
    if (line.find("GO ") != std::string::npos) gos.push_back(line);
  EXPECT_EQ(gos, (std::vector<std::string>{"GO CIS:IBMNET", "/GO :MACFORUM", "/GO CIS:IBMNET"}));
  std::string t = world.rig.Transcript();
  // The service's own notes confirm that it took each command in the form it was sent.
  EXPECT_NE(t.find("* GO IBMNET as \"GO\", without the slash"), std::string::npos) << t;
  EXPECT_NE(t.find("* GO MACFORUM as \"/GO\", with an empty prefix"), std::string::npos) << t;
}

// An id not in the list is entered as a forum of its own, in memory, with
// the prefix before its colon; its work files lie in the current folder.
TEST(ForumEntry, AnIdNotInTheListGetsAForumInMemory) {
  ForumWorld world;
  world.Start({MemberForum("NEWFORUM")}, {ForumRecordFor("IBMNET", world.Dir("ibmnet"))});
  SessionWindow& w = world.rig.window();
  EntryResult r = EntryResult::NotInList;
  // The id is given in small letters and comes back in capitals: cis:newforum gives the prefix CIS
  // and the forum id NEWFORUM, while the title keeps both parts.
  ASSERT_EQ(world.rig.Armed([&] { r = GoForum(w, "cis:newforum"); }), 0);
  EXPECT_EQ(r, EntryResult::InForum);
  ASSERT_NE(CurrentForum(), nullptr);
  EXPECT_EQ(CurrentForum()->Title(), "CIS:NEWFORUM");
  EXPECT_EQ(CurrentForum()->ServicePrefix(), "CIS");
  EXPECT_EQ(CurrentForum()->ForumId(), "NEWFORUM");
  // An index of -1 marks a forum without a stored record. The new node stands at the front of the
  // list, so code that walks the list meets it first.
  EXPECT_EQ(CurrentForum()->RecordIndex(), -1);
  EXPECT_EQ(&ForumNodeList().front(), CurrentForum());
  EXPECT_EQ(TheForumVisit().workFileBase, "NEWFORUM");
  EXPECT_EQ(world.SentLines().front(), "GO CIS:NEWFORUM");
}

// A forum id holding "/" or ".." names its work files inside its own folder.
TEST(ForumEntry, AnIdNeverNamesAPathOutsideTheForumFolder) {
  ForumWorld world;
  // The simulated service is given no forums, so both entries are refused. The work file base is
  // set all the same, and that is what this test looks at.
  world.Start({}, {ForumRecordFor("../ETC", world.Dir("ibmnet")), ForumRecordFor("..", world.Dir("ibmnet"))});
  SessionWindow& w = world.rig.window();
  for (const char* id : {"../ETC", ".."}) {
    ASSERT_EQ(world.rig.Armed([&] { EXPECT_EQ(GoForum(w, id), EntryResult::NotEntered); }), 0);
    std::filesystem::path base = TheForumVisit().workFileBase;
    // An id simply added to the folder would fail here for "../ETC", whose parent would be
    // ibmnet/.. and not ibmnet.
    EXPECT_EQ(base.parent_path(), world.Dir("ibmnet")) << id;
    EXPECT_EQ(base.filename().string().find('/'), std::string::npos) << id;
    // Needed for the id "..": added to the folder as it is, it would have the right parent and
    // still mean the folder above.
    EXPECT_NE(base.filename(), "..") << id;
  }
  // An id in no list, from a script, stays in the current folder.
  ASSERT_EQ(world.rig.Armed([&] { GoForum(w, "../../X"); }), 0);
  // Such a forum has no folder of its own, so its base may hold no slash at all.
  EXPECT_EQ(TheForumVisit().workFileBase.find('/'), std::string::npos) << TheForumVisit().workFileBase;
}

// A forum entry during a visit (a script's EN) writes the visited forum's
// record back before it reloads the list, so what the visit changed stays.
TEST(ForumEntry, TheVisitedForumsRecordIsSavedBeforeTheListIsReloaded) {
  ForumWorld world;
  ForumNode first = ForumRecordFor("IBMNET", world.Dir("ibmnet"));
  // The stored record starts with a high message and a pending flag, so there is something for the
  // visit to clear.
  first.SetHighMessage("4711");
  first.SetPendingFlags(0x0008);
  world.Start({MemberForum(), MemberForum("MACFORUM")}, {first, ForumRecordFor("MACFORUM", world.Dir("mac"))});
  SessionWindow& w = world.rig.window();
  ASSERT_EQ(world.rig.Armed([&] { EXPECT_EQ(GoForum(w, "IBMNET"), EntryResult::InForum); }), 0);
  // These two changes are made only in memory; the next GoForum has to write them back before it
  // reads the list again.
  CurrentForum()->SetHighMessage("");
  ClearForumPending(CurrentForum(), 0x0008);
  ASSERT_EQ(world.rig.Armed([&] { EXPECT_EQ(GoForum(w, "MACFORUM"), EntryResult::InForum); }), 0);
  // Looked up again by its id, because the list was reloaded and a node from before may no longer
  // be the one in it.
  ForumNode* ibm = FindForum("IBMNET");
  ASSERT_NE(ibm, nullptr);
  // Had the reload come before the save, 4711 and the flag 0x0008 would be back here.
  EXPECT_EQ(ibm->HighMessage(), "");
  EXPECT_EQ(ibm->PendingFlags(), 0);
}

// The entry text of a 1st pass, as a message of the MES file; in a 2nd
// pass the file is not touched.
TEST(ForumEntry, TheFirstPassRecordsTheEntryTextInTheMesFile) {
  ForumWorld world;
  ForumSpec spec = MemberForum();
  spec.news = "New library opened";
  spec.showsSelection = true;
  spec.selected = {1, 2};
  std::filesystem::create_directory(world.Dir("ibmnet"));
  world.Start({spec}, {ForumRecordFor("IBMNET", world.Dir("ibmnet"))});
  SessionWindow& w = world.rig.window();
  const std::string mes = world.Dir("ibmnet") + "/IBMNET.MES";

  // The 2nd pass goes first, while there is no MES file yet, so a file that appears can only have
  // been made by that entry.
  w.SetPassMode(PassMode::Auto2);
  ASSERT_EQ(world.rig.Armed([&] { EXPECT_EQ(GoForum(w, "IBMNET"), EntryResult::InForum); }), 0);
  EXPECT_FALSE(test::Exists(mes));

  // The old text ends in 0x1A, the DOS end-of-file mark. The expected file below no longer has it:
  // the new message takes its place, as text after the mark would be lost to programs that stop
  // there.
  testutil::WriteFile(mes, "old text\r\n\x1a");
  w.SetPassMode(PassMode::SingleForum1);
  // The header holds the time down to the second, so the clock is first brought to a full minute;
  // the expected 07:05:00 depends on it.
  world.ClockToNextMinute();
  ASSERT_EQ(world.rig.Armed([&] { EXPECT_EQ(GoForum(w, "IBMNET"), EntryResult::InForum); }), 0);
  // The whole file is compared: the old text is kept, then comes a message header, and then the
  // entry text with the welcome, the news and the section line.
  EXPECT_EQ(testutil::ReadFile(mes),
            "old text\r\n"
            "#: 0 S0/Forum Header Announcement\r\n"
            "    05-Mar-93  07:05:00\r\n"
            "Sb: Pass 1 Header\r\n"
            "Fr: Kivra\r\n"
            "To: John Smith 70000,100\r\n"
            "\r\n"
            "Welcome to IBM Users Network, V. 3C(12)\r\n"
            "\r\n"
            "Please read the rules in library 1.\r\n"
            "\r\n"
            "News Flash: New library opened\r\n"
            "\r\n"
            "Section(s): [1 2]\r\n"
            "\r\n");
}

// The section and library names, as the capture writes the service's
// answer, and as the library scans read them back.
TEST(ForumEntry, SectionNamesGoIntoTheSecFile) {
  ForumWorld world;
  ForumSpec spec = MemberForum();
  // A two-digit number shows how the list is aligned: 0 and 1 are written with a blank before
  // them, 12 without.
  spec.libraries.push_back({12, "Utilities"});
  std::filesystem::create_directory(world.Dir("ibmnet"));
  world.Start({spec}, {ForumRecordFor("IBMNET", world.Dir("ibmnet"))});
  SessionWindow& w = world.rig.window();
  const std::string sec = world.Dir("ibmnet") + "/IBMNET.SEC";
  // This text is missing from the result below, as the SEC file is written anew each time, while
  // the MES file is added to.
  testutil::WriteFile(sec, "an older list\r\n");
  ASSERT_EQ(world.rig.Armed([&] {
    EXPECT_EQ(GoForum(w, "IBMNET"), EntryResult::InForum);
    // Clears the wait that GoForum left behind, so the value found afterwards must have been set
    // by GetSectionNames itself.
    w.SetWaitTimeout(0);
    GetSectionNames(w);
  }), 0);
  EXPECT_EQ(w.WaitTimeout(), kStepWaitTimeout);
  EXPECT_EQ(world.SentLines().back(), "NAM;1;2;T");
  EXPECT_EQ(testutil::ReadFile(sec),
            "\r\n"
            "\r\n"
            "Message Sections Available:\r\n"
            "\r\n"
            " 0 General\r\n"
            " 1 Hardware\r\n"
            " 2 Software\r\n"
            "\r\n"
            "Libraries Available:\r\n"
            "\r\n"
            " 0 General Files\r\n"
            " 1 Rules\r\n"
            "12 Utilities\r\n"
            "\r\n");
  // Reads back the file just written, so the writer and the reader are checked against each other.
  // The entries keep their numbers and leading blanks.
  ASSERT_TRUE(LoadSectionLists(sec));
  EXPECT_EQ(LibraryList(), (std::list<std::string>{" 0 General Files", " 1 Rules", "12 Utilities"}));

  // The record's sections, set as an option, and the sections to read in.
  ASSERT_EQ(world.rig.Armed([&] {
    // The first call stores the sections as an option of the forum, inside an OPT line; the second
    // sends a plain SS for the reading at hand.
    SetForumSections(w, "1,2");
    SelectSections(w, "0");
  }), 0);
  // Only the two new lines are expected, though the entry sent more: SentLines gives what was sent
  // since it was last asked, and the NAM check above took the rest.
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"OPT;SS 1,2;P", "SS 0"}));
  std::string t = world.rig.Transcript();
  EXPECT_NE(t.find("* forum IBMNET: sections 1,2\n"), std::string::npos) << t;
  EXPECT_NE(t.find("* forum IBMNET: sections 0\n"), std::string::npos) << t;
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << t;
}

// Text up to the first colon is dropped, brackets, BEL and line ends go, and runs of blanks become
// one comma. So ": [1 2  3]" gives 1,2,3, and "a: b: c" loses "A:" but keeps its second colon,
// giving B:,C. When nothing is left the answer is ALL.
TEST(ForumEntry, SectionListsAreNormalised) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {": [1 2  3]", "1,2,3"}, {": [2 4]\r\n", "2,4"}, {":", "ALL"}, {"", "ALL"},
      {"  \x07[ALL]", "ALL"},  {"1 2", "1,2"},         {"a: b: c", "B:,C"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    // The text is put into capitals before the call. The cast to unsigned char is needed because
    // toupper is undefined for negative values, which a plain char may hold.
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The text is changed in place, so each case works on a copy of its own.
    NormaliseSectionList(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

}  // namespace
}  // namespace kv::test
