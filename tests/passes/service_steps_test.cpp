// The service steps against the simulated service on the test clock: the
// profile pass through its strict dialogue and the forum index it leaves,
// announcements, GO through pages and past invalid names, the weather
// maps' dialogues; then the capture command and the script's error hook.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "passes/forum_entry.h"
#include "passes/navigation.h"
#include "passes/pass_state.h"
#include "passes/profile_pass.h"
#include "passes/script_hooks.h"
#include "passes/service_steps.h"
#include "passes/step.h"
#include "session/capture.h"
#include "session/session_window.h"
#include "shared/config/config.h"
#include "shared/dates.h"
#include "testutil/files.h"
#include "tests/passes/forum_world.h"

namespace kv::test {
namespace {

// Gives the index a second row, so the check of KIVRA.FN covers more than one forum.
hostsim::ForumSpec SecondForum() {
  hostsim::ForumSpec f;
  f.id = "MODEMS";
  f.title = "Modem Vendors";
  return f;
}

// The rows of the profile dialogue as the service must see them, written
// out here rather than taken from the step's table.
const std::vector<std::string> kProfileRows = {
    "1", "2", "2", "1", "4", "2", "2", "4", "1", "5", "1", "6",  "2", "",  "3",  "1",  "2", "2", "1",
    "",  "3", "2", "4", "1", "5", "1", "",  "4", "1", "1", "",   "3", "23", "4", "1", "5", "2", "6",
    "1", "7", "1", "8", "3", "9", "0", "10", "2", "11", "2", "", "5", "1",  "1", "2", "1", "3", "2",
    "4", "2", ""};

// Builds the full list of lines the profile pass must send. The address lines appear only if the
// host has a user name, and the user ID is read from the current host at the call, so the world
// must have been started before.
std::vector<std::string> ProfileLines(const std::string& logOnStyle, bool address) {
  std::vector<std::string> lines = {"GO MAIL"};
  if (address) lines = Join(lines, {"ADDRESS INSERT", "John Smith", CurrentHost()->UserId(), ""});
  lines = Join(lines, {"SET RETAIN YES", "SET EDITOR NOLINE", "SET", "2", "3", "", "Y", "/GO PROFILE"});
  std::vector<std::string> rows = kProfileRows;
  rows[4] = logOnStyle;  // row 4's second line
  lines = Join(lines, rows);
  // The last three lines are the index fetch, the same three that FetchForumIndex sends when it is
  // called alone.
  return Join(lines, {"EXIT", "1", "/GO CIS:INDEX", "1", "FORUMS"});
}

// One run of the pass: brief selects the log-on style that is set and expected, and a false
// userName clears the host's name so that no address entry is made.
struct ProfileCase {
  const char* name;
  bool brief;
  bool userName;
};

// Lets GoogleTest print the case by its name instead of the raw bytes of the struct. It is found
// through the argument's type, so it must stay in the same namespace as ProfileCase.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class Profile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(Profile, WalksTheStrictDialogueAndFetchesTheIndex) {
  const ProfileCase& c = GetParam();
  ForumWorld world;
  if (!c.userName) world.rig.host().SetUserName("");
  // The configuration is shared, so each case sets the value itself and does not depend on what an
  // earlier one left.
  Config().SetBriefLogOn(c.brief);
  world.Start({MemberForum(), SecondForum()}, {});
  SessionWindow& w = world.rig.window();
  // The first GO of a session is typed without the slash. If the flag were already cleared here,
  // the expected "GO MAIL" would be wrong from the first line.
  ASSERT_TRUE(FirstGoPending());

  ASSERT_EQ(world.rig.Armed([&] { ProfilePass(w); }), 0);
  EXPECT_EQ(world.SentLines(), ProfileLines(c.brief ? "1" : "4", c.userName));
  std::string t = world.rig.Transcript();
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << t;
  // The transcript shows how the service read each GO: the first as "GO", a later one as "/GO".
  // The pass itself must clear the flag between them, as the check of FirstGoPending below
  // confirms.
  EXPECT_NE(t.find("GO MAIL as \"GO\""), std::string::npos) << t;
  EXPECT_NE(t.find("GO PROFILE as \"/GO\""), std::string::npos) << t;
  EXPECT_NE(t.find(c.brief ? "profile: log-on brief" : "profile: log-on full"), std::string::npos) << t;
  EXPECT_NE(t.find("profile: saved"), std::string::npos) << t;
  // Compares two truth values, so it fails both when the entry is missing with a user name and
  // when it is made without one.
  EXPECT_EQ(t.find("address book entry") != std::string::npos, c.userName) << t;
  EXPECT_FALSE(FirstGoPending());

  // An exact comparison, so neither the prompts nor the menu around the index may get into the
  // file.
  EXPECT_EQ(testutil::ReadFile(world.Dir("KIVRA.FN")),
            "\r\n"  // the line end of the FORUMS echo
            "\r\n"
            "Forums of the service\r\n"
            "\r\n"
            "IBM Users Network .......................... IBMNET\r\n"
            "Modem Vendors .............................. MODEMS\r\n"
            "\r\n");
  EXPECT_EQ(w.WaitTimeout(), kStepWaitTimeout);
  EXPECT_TRUE(world.rig.ui().Shown("status: Setting Mail options"));
  EXPECT_TRUE(world.rig.ui().Shown("status: Setting system-wide profile"));
  EXPECT_TRUE(world.rig.ui().Shown("status: Getting all forum names"));
}

// The lambda turns each case's name into the test's suffix. GoogleTest accepts only letters,
// digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Profile, Profile,
                         ::testing::Values(ProfileCase{"FullLogOn", false, true}, ProfileCase{"BriefLogOn", true, true},
                                           ProfileCase{"NoUserName", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The service's side is strict: a line the walk does not type there is a
// divergence, and the service stops answering.
TEST(ProfileDialogue, ALineOffTheWalkIsADivergence) {
  // The first "1" agrees with the walk, whose second line is "2". Sending "3" there must be logged
  // as a divergence at step 2.
  ForumWorld world;
  world.Start({}, {});
  SessionWindow& w = world.rig.window();
  ASSERT_EQ(world.rig.Armed([&] {
    w.SendLineEcho("GO PROFILE");
    w.WaitForText("!");
    w.SendLine("1");
    WaitMenuChoice(w);
    w.SendLine("3");
    // After a divergence no answer comes, so waiting for a prompt would not end. A fixed pause
    // gives the service time to receive the line and log the error.
    w.PauseTicks(100);
  }), 0);
  EXPECT_EQ(world.rig.TranscriptErrors(),
            (std::vector<std::string>{"profile step 2: expected \"2\", got \"3\"; no more answers"}));
}

// The index is overwritten, and a later fetch goes with the slash.
TEST(ForumIndex, OverwritesTheFileAndGoesWithTheSlash) {
  ForumWorld world;
  world.Start({MemberForum()}, {});
  // Far longer than the new index, so a file that was written over but not cut would still show
  // x's at its end. The check relies on the index text itself having no "x".
  testutil::WriteFile(world.Dir("KIVRA.FN"), std::string(5000, 'x'));
  SessionWindow& w = world.rig.window();
  // Puts the session in the state after its first GO without sending one, so the fetch must type
  // "/GO".
  ClearFirstGo();
  ASSERT_EQ(world.rig.Armed([&] { FetchForumIndex(w); }), 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"/GO CIS:INDEX", "1", "FORUMS"}));
  std::string index = testutil::ReadFile(world.Dir("KIVRA.FN"));
  EXPECT_EQ(index.find('x'), std::string::npos) << index;
  EXPECT_NE(index.find("IBM Users Network ...."), std::string::npos) << index;
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
}

// Starts each test inside the forum, with announcements 1, 3 and 12 to ask for and nothing of the
// entry dialogue left among the sent lines.
class Announcements : public ::testing::Test {
 protected:
  void SetUp() override {
    hostsim::ForumSpec f = MemberForum();
    f.announcements = {{1, {"Conference on Friday", "Bring your questions."}},
                       {3, {"Library 4 is closed"}},
                       {12, {"Twelve"}}};
    // The folder is made before the start, as the forum's record points to it and the announcement
    // files are written there.
    std::filesystem::create_directory(world.Dir("ibmnet"));
    world.Start({f}, {ForumRecordFor("IBMNET", world.Dir("ibmnet"))});
    // An empty function takes the place of the manual terminal, so nothing happens if the entry
    // hands over to it.
    world.rig.session().parts.manualTerminal = [](SessionWindow&) {};
    // Starts with a result that is not the expected one, so the check below can pass only if
    // GoForum really returned InForum.
    EntryResult r = EntryResult::NotInList;
    ASSERT_EQ(world.rig.Armed([&] { r = GoForum(world.rig.window(), "IBMNET"); }), 0);
    ASSERT_EQ(r, EntryResult::InForum);
    // SentLines hands out what was sent since its last call. Calling it here drops the lines of
    // the entry, so each test compares only its own.
    world.SentLines();
  }
  // The extension includes the number, so announcement 3 is read from IBMNET.AN3.
  std::string File(const std::string& ext) { return testutil::ReadFile(world.Dir("ibmnet/IBMNET." + ext)); }
  // The file's first line, checked by its start (the time is the step's),
  // and the rest.
  std::string AfterFirstLine(const std::string& ext, const std::string& n) {
    // Splits the file at its first line end. rfind with position 0 is a test for a prefix: number,
    // forum and date must match, while the time after them is left open. If there is no line end,
    // the whole text is checked and an empty rest is returned, which fails the caller's
    // comparison.
    std::string text = File(ext);
    size_t end = text.find("\r\n");
    EXPECT_EQ(text.substr(0, end).rfind(";Announcement " + n + ", IBMNET - " + DateString() + " ", 0), 0u) << text;
    return end == std::string::npos ? "" : text.substr(end + 2);
  }
  ForumWorld world;
};

TEST_F(Announcements, EachNumberIntoItsOwnFile) {
  // The old text is longer than the new one, so anything left of it would show up in the exact
  // comparison below.
  testutil::WriteFile(world.Dir("ibmnet/IBMNET.AN3"), "an old announcement that is much longer than the new one\r\n");
  SessionWindow& w = world.rig.window();
  // The blanks around the numbers must not be sent. Each number is followed by one empty line for
  // the pause prompt, and one more empty line at the end leaves the announcements.
  ASSERT_EQ(world.rig.Armed([&] { GetAnnouncements(w, " 1, 3 "); }), 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"ANN", "1", "", "3", "", ""}));
  // An empty line after the first, the echo's line end, the text, and the
  // line end before the pause prompt.
  EXPECT_EQ(AfterFirstLine("AN1", "1"), "\r\n\r\nConference on Friday\r\nBring your questions.\r\n\r\n");
  EXPECT_EQ(AfterFirstLine("AN3", "3"), "\r\n\r\nLibrary 4 is closed\r\n\r\n");
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
  EXPECT_EQ(w.WaitTimeout(), kStepWaitTimeout);
  EXPECT_FALSE(CaptureOpen());
}

TEST_F(Announcements, AnEmptyListSendsNothingAndEmptyItemsAreSkipped) {
  SessionWindow& w = world.rig.window();
  // A list of blanks is the same as no list: not even ANN is sent.
  ASSERT_EQ(world.rig.Armed([&] { GetAnnouncements(w, "  "); }), 0);
  EXPECT_TRUE(world.SentLines().empty());
  // The two empty items after 12 send nothing. The two empty lines are the answer to the pause and
  // the one that leaves.
  ASSERT_EQ(world.rig.Armed([&] { GetAnnouncements(w, "12,,"); }), 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"ANN", "12", "", ""}));
  EXPECT_NE(File("AN12").find("Twelve"), std::string::npos);
  // An empty item treated as a number would have opened a file with the bare extension AN.
  EXPECT_FALSE(std::filesystem::exists(world.Dir("ibmnet/IBMNET.AN")));
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
}

TEST(GoService, ThroughItsPagesThatAskToContinue) {
  ForumWorld world;
  // The 3 is the number of pages that ask to continue, so GO NEWS is followed by three empty lines
  // before the service counts as reached.
  world.rig.fixture().services = {{"NEWS", "The News Service", 3}};
  world.Start({}, {});
  SessionWindow& w = world.rig.window();
  bool reached = false;
  ASSERT_EQ(world.rig.Armed([&] { reached = GoService(w, "NEWS"); }), 0);
  EXPECT_TRUE(reached);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"GO NEWS", "", "", ""}));
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
  // A second GO goes with the slash and straight to a service without pages.
  world.rig.fixture().services.push_back({"QUOTES", "Quotes", 0});
  ASSERT_EQ(world.rig.Armed([&] { reached = GoService(w, "QUOTES"); }), 0);
  EXPECT_TRUE(reached);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"/GO QUOTES"}));
}

TEST(GoService, GivesUpOnAnInvalidNameAfterItsRetries) {
  ForumWorld world;
  world.Start({}, {});
  SessionWindow& w = world.rig.window();
  // Starts as true, so the check below proves that GoService returned false.
  bool reached = true;
  ASSERT_EQ(world.rig.Armed([&] { reached = GoService(w, "NOSUCH"); }), 0);
  EXPECT_FALSE(reached);
  std::vector<std::string> sent = {"GO NOSUCH"};
  // One attempt and kGoServiceRetries more. Only the first goes without the slash: a GO that fails
  // still uses up the session's first GO. The service logs one error for each attempt, hence the
  // comparison with sent.size() below.
  for (int i = 0; i < kGoServiceRetries; ++i) sent.push_back("/GO NOSUCH");
  EXPECT_EQ(world.SentLines(), sent);
  EXPECT_EQ(world.rig.TranscriptErrors().size(), sent.size()) << world.rig.Transcript();
  EXPECT_TRUE(world.rig.ui().Shown("status: GO NOSUCH: the service does not know this name"));
  // The service is at its prompt again: the next GO is answered.
  world.rig.fixture().services = {{"NEWS", "News", 0}};
  ASSERT_EQ(world.rig.Armed([&] { reached = GoService(w, "NEWS"); }), 0);
  EXPECT_TRUE(reached);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"/GO NEWS"}));
}

// sent holds everything the step types, beginning with the map number, and event is a text the
// service's transcript must contain. The region is what the caller asks for, not always what is
// sent.
struct MapCase {
  int16_t map, region;
  std::vector<std::string> sent;  // from the map number on
  const char* event;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << "map " << c.map << ", region " << c.region; }

class Weather : public ::testing::TestWithParam<MapCase> {};

TEST_P(Weather, AnswersTheMapsDialogue) {
  const MapCase& c = GetParam();
  ForumWorld world;
  world.Start({}, {});
  SessionWindow& w = world.rig.window();
  // The map step does not go to the service itself, so the test does that first and then drops
  // those lines.
  ASSERT_EQ(world.rig.Armed([&] { GoService(w, "WEATHER"); }), 0);
  world.SentLines();
  ASSERT_EQ(world.rig.Armed([&] { GetWeatherMap(w, c.map, c.region); }), 0);
  EXPECT_EQ(world.SentLines(), c.sent);
  // The name for the picture is set from the map number in every case, even for map 5, which the
  // service does not have.
  EXPECT_EQ(world.rig.session().gifSaveName, "MAP" + std::to_string(c.map) + ".GIF");
  EXPECT_EQ(w.WaitTimeout(), kStepWaitTimeout);
  std::string t = world.rig.Transcript();
  EXPECT_NE(t.find(c.event), std::string::npos) << t;
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << t;
  // The step ends at the map prompt: another map is answered there.
  ASSERT_EQ(world.rig.Armed([&] { GetWeatherMap(w, 1, 0); }), 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"1"}));
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
}

// Regions 0 and 9 are both sent as 6, while 3 is sent as it is. The region goes out only if the
// service asks: map 5 is called with region 4 but sends just "5". Maps 3 and 6 also need an empty
// line after their last answer.
INSTANTIATE_TEST_SUITE_P(
    Maps, Weather,
    ::testing::Values(MapCase{1, 0, {"1"}, "picture for map 1: none in the world"},
                      MapCase{2, 0, {"2", "6"}, "weather: map 2, region 6"},
                      MapCase{2, 9, {"2", "6"}, "weather: map 2, region 6"},
                      MapCase{2, 3, {"2", "3"}, "weather: map 2, region 3"},
                      MapCase{3, 0, {"3", ""}, "picture for map 3: none in the world"},
                      // "MORE !" alone is not the region question.
                      MapCase{5, 4, {"5"}, "weather: map 5 not available"},
                      MapCase{6, 2, {"6", "2", ""}, "weather: map 6, region 2"}),
    [](const auto& info) {
      // The name joins map and region, so no two cases may share both.
      return "Map" + std::to_string(info.param.map) + "Region" + std::to_string(info.param.region);
    });

// Only ON and "+" with a name open a capture, and ON may be in lower case. A slash followed by a
// single letter or by nothing at the end is a mark and is cut from the name, and only O or o means
// overwrite. Any other slash belongs to the path, so "/tmp/logs/LOG.TXT/O" loses just its last two
// characters.
TEST(CaptureArgument, WordsNamesAndTheOverwriteMark) {
  struct Case {
    const char* argument;
    bool open, overwrite;
    const char* name;
  } cases[] = {
      {"ON LOG.TXT/O", true, true, "LOG.TXT"},   {"ON LOG.TXT/o", true, true, "LOG.TXT"},
      {"ON /tmp/logs/LOG.TXT/O", true, true, "/tmp/logs/LOG.TXT"},
      {"ON logs/LOG.TXT", true, false, "logs/LOG.TXT"},
      {"ON LOG.TXT", true, false, "LOG.TXT"},    {"+  LOG.TXT  /A", true, false, "LOG.TXT"},
      {"on log.txt", true, false, "log.txt"},    {"ON LOG.TXT/", true, false, "LOG.TXT"},
      {"ON", false, false, ""},                  {"off", false, false, ""},
      {"OFF LOG.TXT", false, false, ""},         {"- LOG.TXT", false, false, ""},
      {"APPEND LOG.TXT", false, false, ""},      {"", false, false, ""},
  };
  for (const Case& c : cases) {
    // The name must be empty whenever nothing is to be opened, even if one was given, as in "OFF
    // LOG.TXT".
    CaptureRequest r = ParseCaptureArgument(c.argument);
    EXPECT_EQ(r.open, c.open) << c.argument;
    EXPECT_EQ(r.overwrite, c.overwrite) << c.argument;
    EXPECT_EQ(r.name, c.name) << c.argument;
  }
}

TEST(CaptureCommand, OpensAppendingOrOverwritingAndCloses) {
  ForumWorld world;
  world.Start({}, {});
  SessionWindow& w = world.rig.window();
  const std::string log = world.Dir("LOG.TXT");
  // The two 0x1A bytes are DOS end-of-file marks. They must be gone from the result, or the
  // appended text would stand behind the end of the file for programs that stop at the mark.
  testutil::WriteFile(log, "before\r\n\x1a\x1a");
  CaptureCommand(w, "ON LOG.TXT");  // the rig's folder is the current one
  ASSERT_TRUE(CaptureOpen());
  CaptureCommand(w, "OFF");
  CaptureCommand(w, "ON " + log);
  ASSERT_TRUE(CaptureOpen());
  CaptureLine("appended");
  CaptureCommand(w, "off");
  EXPECT_FALSE(CaptureOpen());
  EXPECT_EQ(testutil::ReadFile(log), "before\r\nappended\r\n");
  // With the mark the earlier lines are discarded, so the file then holds "fresh" alone.
  CaptureCommand(w, "+ " + log + "/O");
  CaptureLine("fresh");
  // ON without a name opens nothing, and it closes the capture that is open.
  CaptureCommand(w, "ON");
  EXPECT_FALSE(CaptureOpen());
  EXPECT_EQ(testutil::ReadFile(log), "fresh\r\n");
  CaptureCommand(w, "ON " + log);
  CaptureCommand(w, "-");
  EXPECT_FALSE(CaptureOpen());
}

// The error hook with stand-ins for the script's GOSUB and the session's
// own time-out question.
class ErrorHook : public ::testing::Test {
 protected:
  void SetUp() override { world.Start({}, {}); }
  SessionWindow& w() { return world.rig.window(); }
  // True means the wait is to be aborted, false that it goes on.
  bool Hook() { return OnErrorHook(w(), gosub, question); }

  ForumWorld world;
  int gosubs = 0;
  bool gosubWorks = true;
  int questions = 0;
  bool abortAtQuestion = false;
  ScriptGosub gosub = [this](SessionWindow&) {
    ++gosubs;
    return gosubWorks;
  };
  SessionWindow::TimeoutHook question = [this](SessionWindow&) {
    ++questions;
    return abortAtQuestion;
  };
};

TEST_F(ErrorHook, GosubsAFewTimesAWaitThenAsksTheSession) {
  w().BeginWait();
  // Within the limit each time-out runs the GOSUB and lets the wait go on, without asking the
  // session.
  for (int i = 0; i < kErrorHookCallsPerWait; ++i) EXPECT_FALSE(Hook());
  EXPECT_EQ(gosubs, kErrorHookCallsPerWait);
  EXPECT_EQ(questions, 0);
  abortAtQuestion = true;
  // The first call past the limit runs no GOSUB, and the answer to the question becomes the hook's
  // own result.
  EXPECT_TRUE(Hook());
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(gosubs, kErrorHookCallsPerWait);
  // The next wait has its own count.
  w().BeginWait();
  EXPECT_FALSE(Hook());
  EXPECT_EQ(gosubs, kErrorHookCallsPerWait + 1);
  // Using up the count is not a failure: the script goes on, unlike after a GOSUB that does not
  // work.
  EXPECT_FALSE(w().ScriptStop());
}

TEST_F(ErrorHook, AFailedGosubStopsTheScriptAndHandsOver) {
  gosubWorks = false;
  w().BeginWait();
  // The call in which the GOSUB fails stops the script but asks nothing yet, so the wait gets one
  // more time-out before the session decides.
  EXPECT_FALSE(Hook());
  EXPECT_TRUE(w().ScriptStop());
  EXPECT_EQ(questions, 0);
  // Further time-outs, in this wait or the next, are the session's.
  EXPECT_FALSE(Hook());
  // A new wait resets the count but not the script's stop. The GOSUB is therefore not tried again,
  // and gosubs stays at 1 while the two later calls each ask the question.
  w().BeginWait();
  abortAtQuestion = true;
  EXPECT_TRUE(Hook());
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(gosubs, 1);
  // Without a hook of the session's, such a time-out aborts.
  EXPECT_TRUE(OnErrorHook(w(), gosub, nullptr));
}

// A real wait whose text never comes ends through the session's question
// after its GOSUBs, and leaves through the abort point.
TEST_F(ErrorHook, AnUnansweredWaitCannotStayOnlineForEver) {
  abortAtQuestion = true;
  w().SetWaitTimeout(30);
  w().SetTimeoutHook([this](SessionWindow& win) { return OnErrorHook(win, gosub, question); });
  // Each time-out calls the hook again inside the same wait. After kErrorHookCallsPerWait GOSUBs
  // the question answers true, and Armed returns 1 because the body was left through the abort
  // point.
  EXPECT_EQ(world.rig.Armed([&] { w().WaitForText("never comes"); }), 1);
  EXPECT_EQ(gosubs, kErrorHookCallsPerWait);
  EXPECT_EQ(questions, 1);
}

}  // namespace
}  // namespace kv::test
