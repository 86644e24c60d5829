// The session dispatcher and its hooks: what one run writes to the activity
// log and sends to the service, for each way a session can end.

#include <gtest/gtest.h>

#include <regex>

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "platform/screen/key_codes.h"
#include "session/dispatcher.h"
#include "session/online_rig.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "session/startup.h"
#include "shared/config/config.h"

namespace kv::test {
namespace {

// Splits at CR LF and drops the separators. A final CR LF adds no empty line, because the loop
// stops once `at` reaches the end: "a\r\n\r\nb\r\n" gives "a", "", "b". Tests can therefore take
// back() as the last log line. Text without a closing CR LF still yields its last piece, since
// `end` is then set to the text's size.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The tail shared by the log-off and abort lines: elapsed time, characters and rate. The figures
// depend on simulated timing, so just their form is checked. The tests use regex_match, which
// needs the whole line to fit, so extra text after "cps" fails.
constexpr const char* kStats = R"(\d\d:\d\d:\d\d, \d+ chars, \d+cps)";

// A pass that waits for a text the service never sends; keys arrive at
// offsets from the start of the pass.
SessionParts::Pass WaitingPass(OnlineRig& rig, std::vector<std::pair<int64_t, uint16_t>> keys, int32_t timeout = 0) {
  // The keys are captured by value, so a braced list in the caller may be gone when the pass runs.
  // The rig is captured by reference and must outlive the pass.
  return [&rig, keys, timeout](SessionWindow& w) {
    // Offsets become absolute times here, as the pass begins, so the time spent dialling and
    // logging on does not shift them.
    for (const auto& [ms, key] : keys) rig.KeyAt(rig.Now() + ms, key);
    // This must come before the wait it governs. The abort tests leave it at 0 and wait 30 seconds
    // and more without a time-out question; TimeoutQuestion passes 5 and is asked after five
    // seconds.
    w.SetWaitTimeout(timeout);
    w.WaitForText("never sent");
  };
}

TEST(Dispatcher, FirstPassLogsOnRunsThePassAndLogsOff) {
  OnlineRig rig;
  rig.Start();
  int passes = 0;
  bool wasOnline = false;
  // The online state has to be sampled inside the pass: by the time RunPass returns, the log-off
  // has cleared it again, which is checked below.
  rig.session().parts.autoPass1 = [&](SessionWindow& w) {
    ++passes;
    wasOnline = w.Online();
  };
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Auto1, "", rig.window()); }));
  EXPECT_EQ(passes, 1);
  EXPECT_TRUE(wasOnline);
  EXPECT_FALSE(rig.window().Online());
  EXPECT_FALSE(rig.ui().TimerRunning(3));

  std::vector<std::string> lines = Lines(rig.ActivityLog());
  // A fresh log has a heading, a blank line, the log-on, the host's system name and the log-off.
  // The count must hold before the indexing below, hence ASSERT. The seconds in the stamps are
  // left open because the dial and log-on take simulated time.
  ASSERT_EQ(lines.size(), 5u) << rig.ActivityLog();
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(; New log file started 05-Mar-93 07:04:\d\d)"))) << lines[0];
  EXPECT_EQ(lines[1], "");
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(\$ON - \(1\) Sim - AUTO_1 05-Mar-93 07:04:\d\d)"))) << lines[2];
  EXPECT_EQ(lines[3], "#Present system is KVS-01");
  EXPECT_TRUE(std::regex_match(lines[4], std::regex(std::string("!OFF - ") + kStats))) << lines[4];
  // The log-off goes out as a line of asterisks followed by OFF, each ended by a carriage return
  // alone.
  EXPECT_TRUE(Has(rig.Sent(), "******\rOFF\r"));
  EXPECT_TRUE(rig.TranscriptErrors().empty()) << rig.Transcript();
  // The status row back to blanks, the clock's cells aside.
  EXPECT_EQ(rig.ui().rows[1], std::string(73, ' '));
}

// One row of the mail-first table: the pass mode, the host's setting, three possible signs of
// mail, and whether the mail exchange is expected to run before the pass.
struct MailFirstCase {
  const char* name;
  PassMode mode;
  bool mailFirst;
  bool brief;
  bool notice;  // the log-on shows "Electronic Mail waiting"
  bool outbox;  // CISMAIL.REP waits to go out
  bool fetched;
};
void PrintTo(const MailFirstCase& c, std::ostream* os) { *os << c.name; }

class MailFirst : public ::testing::TestWithParam<MailFirstCase> {};

TEST_P(MailFirst, OnlyForumPassesWhenTheHostAsksAndMailIsThere) {
  const MailFirstCase& c = GetParam();
  OnlineRig rig;
  rig.host().SetMailFirst(c.mailFirst);
  Config().SetBriefLogOn(c.brief);
  // The brief log-on is set on both sides, in the client's configuration and in the simulated
  // account, so that what the service shows agrees with what the client was told.
  rig.fixture().accounts[0].briefLogon = c.brief;
  rig.fixture().accounts[0].mailWaiting = c.notice;
  // The file must exist before the run begins, because its presence is one of the signs of mail.
  // Its content plays no part, since the exchange itself is replaced below.
  if (c.outbox) WriteFile(rig.dir() + "/CISMAIL.REP", "x\r\n");
  rig.Start();
  int fetched = 0;
  // Counting the calls in place of a real exchange also shows that mail is fetched once at most in
  // a pass.
  rig.session().parts.exchangeMail = [&](SessionWindow&) { ++fetched; };
  ASSERT_TRUE(rig.Guarded([&] { RunPass(c.mode, "", rig.window()); }));
  EXPECT_EQ(fetched, c.fetched ? 1 : 0);
  // Comparing with `fetched` tests both directions: the CISMAIL line must be there when mail ran
  // and absent when it did not. Its duration is zero because the replacement takes no simulated
  // time.
  EXPECT_EQ(Has(rig.ActivityLog(), "\r\n CISMAIL             00:00:00\r\n"), c.fetched) << rig.ActivityLog();
}

// The first row has no sign of mail and fetches nothing; the next four have one sign each, which
// is enough. HostDoesNotAsk has all three signs but the host setting off. The last three rows have
// everything on, so the mode alone must keep the mail from being fetched.
INSTANTIATE_TEST_SUITE_P(
    Cases, MailFirst,
    ::testing::Values(MailFirstCase{"OneForumNothingWaits", PassMode::SingleForum1, true, false, false, false, false},
                      MailFirstCase{"OneForumBrief", PassMode::SingleForum1, true, true, false, false, true},
                      MailFirstCase{"FirstPassNotice", PassMode::Auto1, true, false, true, false, true},
                      MailFirstCase{"SecondPassOutbox", PassMode::Auto2, true, false, false, true, true},
                      MailFirstCase{"OneForumSecondNotice", PassMode::SingleForum2, true, false, true, false, true},
                      MailFirstCase{"HostDoesNotAsk", PassMode::Auto1, false, true, true, true, false},
                      MailFirstCase{"ProfileNever", PassMode::Profile, true, true, true, true, false},
                      MailFirstCase{"MailPassNever", PassMode::Mail, true, true, true, true, false},
                      MailFirstCase{"ServicesNever", PassMode::Services, true, true, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Esc during a wait of the pass and each answer to the question.
struct AbortCase {
  const char* name;
  std::vector<std::pair<int64_t, uint16_t>> keys;  // from the start of the pass
  // Matched against the whole of the last log line, so literal parentheses have to be escaped.
  std::string lastLine;                             // a regular expression
  int questions;
  int terminals;
  // A lower bound in simulated milliseconds. It shows that the answer was waited for, and that an
  // ignored key did not end the question early.
  int64_t minMs;  // the pass lasted at least this long
};
void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }

class AbortQuestion : public ::testing::TestWithParam<AbortCase> {};

TEST_P(AbortQuestion, AnswersDecide) {
  const AbortCase& c = GetParam();
  OnlineRig rig;
  rig.Start();
  int terminals = 0;
  int64_t passStart = 0, passEnd = 0;
  // An abort leaves the pass from inside the wait, so the two statements after WaitingPass are not
  // reached. If they are, the wait returned to the pass and the test fails.
  rig.session().parts.autoPass1 = [&](SessionWindow& w) {
    passStart = rig.Now();
    WaitingPass(rig, c.keys)(w);
    passEnd = rig.Now();
    ADD_FAILURE() << "the wait ended without a prompt";
  };
  rig.session().parts.manualTerminal = [&](SessionWindow&) { ++terminals; };
  // RunPass takes the abort itself and returns normally, so the log and the line can be examined
  // afterwards. The end time is taken after it for the same reason.
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Auto1, "", rig.window()); }));
  passEnd = rig.Now();

  std::vector<std::string> lines = Lines(rig.ActivityLog());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex(c.lastLine))) << lines.back();
  EXPECT_FALSE(Has(rig.ActivityLog(), "!OFF"));
  // rfind with position 0 matches at the start of the string alone, so this counts the boxes that
  // begin with the question, whatever follows in the text.
  EXPECT_EQ(std::count_if(rig.ui().shown.begin(), rig.ui().shown.end(),
                          [](const std::string& s) { return s.rfind("box: Abort requested", 0) == 0; }),
            c.questions);
  EXPECT_EQ(terminals, c.terminals);
  EXPECT_GE(passEnd - passStart, c.minMs);
  EXPECT_FALSE(rig.ui().boxOpen);
  // No log-off after an abort: DTR drops and the modem hangs up.
  EXPECT_FALSE(Has(rig.Sent(), "OFF\r"));
  // The last DTR change must be the drop; an earlier one during the call would not satisfy this.
  EXPECT_EQ(rig.dtrChanges.back(), "down");
  EXPECT_FALSE(rig.port().Carrier());
}

const std::string kUserAbort = std::string(R"(!Session ABORTED \(User abort\) - )") + kStats;

// Silence means yes: Esc at 1000 ms plus the 30 seconds of the question gives 31000. In
// OtherKeysIgnored 'x' at 2000 leaves the question open until 'Y' at 5000. In NoThenYes the wait
// goes on after 'n', so the Esc at 10000 opens a second box. The terminal answer ends with
// TERMINATED and carries a second rate in its line.
INSTANTIATE_TEST_SUITE_P(
    Answers, AbortQuestion,
    ::testing::Values(
        AbortCase{"Yes", {{1000, kKeyEsc}, {2000, CharKeyCode('y')}}, kUserAbort, 1, 0, 2000},
        AbortCase{"Enter", {{1000, kKeyEsc}, {2000, kKeyEnter}}, kUserAbort, 1, 0, 2000},
        AbortCase{"Silence", {{1000, kKeyEsc}}, kUserAbort, 1, 0, 31000},
        AbortCase{"OtherKeysIgnored", {{1000, kKeyEsc}, {2000, CharKeyCode('x')}, {5000, CharKeyCode('Y')}},
                  kUserAbort, 1, 0, 5000},
        AbortCase{"NoThenYes",
                  {{1000, kKeyEsc}, {2000, CharKeyCode('n')}, {10000, kKeyEsc}, {11000, CharKeyCode('y')}},
                  kUserAbort, 2, 0, 11000},
        AbortCase{"Terminal", {{1000, kKeyEsc}, {2000, CharKeyCode('t')}},
                  std::string(R"(!Session TERMINATED - )") + kStats + R"(, \d+ cps)", 1, 1, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST, run once without a parameter. The parameterised suite is registered as
// Answers/AbortQuestion, so the shared name does not clash.
TEST(AbortQuestion, UnansweredQuestionCallsEveryTwoSeconds) {
  OnlineRig rig;
  rig.Start();
  rig.session().parts.autoPass1 = WaitingPass(rig, {{1000, kKeyEsc}});
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Auto1, "", rig.window()); }));
  // One cue as the question opens, then one every two seconds of the 30.
  EXPECT_EQ(std::count(rig.ui().sounds.begin(), rig.ui().sounds.end(), "success"), 1 + 15);
}

TEST(AbortQuestion, TerminalAnswerWritesTheStoppedLineFirst) {
  OnlineRig rig;
  rig.Start();
  rig.session().parts.autoPass1 = WaitingPass(rig, {{1000, kKeyEsc}, {2000, CharKeyCode('T')}});
  std::string logAtTerminal;
  // The log is copied at the moment the terminal opens. Read after the run, it could not show that
  // the STOPPED line was written before the terminal rather than after it.
  rig.session().parts.manualTerminal = [&](SessionWindow&) { logAtTerminal = rig.ActivityLog(); };
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Auto1, "", rig.window()); }));
  EXPECT_TRUE(Has(logAtTerminal, "\r\n|Session STOPPED (manual terminal)\r\n")) << logAtTerminal;
}

// Keys and limits count from the start of the pass, as in AbortCase. The last log line is not part
// of the table because each row ends in the same time-out abort.
struct TimeoutCase {
  const char* name;
  std::vector<std::pair<int64_t, uint16_t>> keys;
  int questions;
  int64_t minMs;
};
void PrintTo(const TimeoutCase& c, std::ostream* os) { *os << c.name; }

class TimeoutQuestion : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(TimeoutQuestion, SilenceAborts) {
  const TimeoutCase& c = GetParam();
  OnlineRig rig;
  rig.Start();
  int64_t passStart = 0;
  rig.session().parts.autoPass1 = [&](SessionWindow& w) {
    passStart = rig.Now();
    // The five-second limit is what raises the question here; no row sends Esc.
    WaitingPass(rig, c.keys, 5)(w);
  };
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Auto1, "", rig.window()); }));
  std::vector<std::string> lines = Lines(rig.ActivityLog());
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex(std::string(R"(!Session ABORTED \(Timeout\) - )") + kStats)))
      << lines.back();
  // The whole text is compared, so the offered default, [N], is checked too. Silence aborts all
  // the same.
  EXPECT_EQ(std::count(rig.ui().shown.begin(), rig.ui().shown.end(),
                       "box: A WAIT timed out.  Abort session? (30 seconds to respond) [N]"),
            c.questions);
  EXPECT_FALSE(Has(rig.Sent(), "OFF\r"));
  EXPECT_GE(rig.Now() - passStart, c.minMs);
}

// In NoThenSilence the wait runs out at 5000, 'N' at 6000 starts it again, it runs out at 11000,
// and 30 seconds of silence end it at 41000. Enter, which confirms the abort question, has no
// effect on this one.
INSTANTIATE_TEST_SUITE_P(
    Answers, TimeoutQuestion,
    ::testing::Values(TimeoutCase{"Silence", {}, 1, 5000 + 30000},
                      TimeoutCase{"Yes", {{6000, CharKeyCode('y')}}, 1, 6000},
                      // Enter is no answer: the question waits its 30 seconds.
                      TimeoutCase{"EnterIgnored", {{6000, kKeyEnter}}, 1, 5000 + 30000},
                      // No: the wait starts again and times out once more.
                      TimeoutCase{"NoThenSilence", {{6000, CharKeyCode('N')}}, 2, 6000 + 5000 + 30000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatcher, CarrierLostDuringThePassAborts) {
  OnlineRig rig;
  rig.Start();
  rig.session().parts.autoPass1 = [&](SessionWindow& w) {
    // The carrier falls three seconds into the wait, before the key at 6000, so the loss is
    // noticed by the waiting pass and not by a key press.
    rig.At(rig.Now() + 3000, [&] { rig.far().SetCarrier(false); });
    WaitingPass(rig, {{6000, kKeyEnter}})(w);  // the key the carrier message waits for
  };
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Auto1, "", rig.window()); }));
  EXPECT_TRUE(rig.ui().Shown("error 162: Carrier dropped - aborting session"));
  // A lost line leaves nothing to decide: the pass ends with the error message and no question.
  EXPECT_FALSE(rig.ui().Shown("box: Abort requested"));
  EXPECT_EQ(rig.ui().sounds.back(), "failure");
  std::vector<std::string> lines = Lines(rig.ActivityLog());
  EXPECT_TRUE(
      std::regex_match(lines.back(), std::regex(std::string(R"(!Session ABORTED \(Carrier dropped\) - )") + kStats)))
      << lines.back();
}

// After an abort, a call whose carrier outlasts the dropped DTR is hung up
// with the modem's own commands.
TEST(Dispatcher, AbortHangsUpACallThatStaysUp) {
  OnlineRig rig;
  // The far end drops the carrier for this one command and ignores everything else, including the
  // fall of DTR.
  rig.StartRaw([&](const std::string& line) {
    if (line == "+++ATH0") rig.far().SetCarrier(false);
  });
  // Carrier and online state are set by hand, which puts the window in a call without a dial or
  // log-on. The exact comparison of the sent text below depends on that.
  rig.far().SetCarrier(true);
  rig.window().SetOnline(true);
  rig.session().parts.autoPass1 = WaitingPass(rig, {{1000, kKeyEsc}, {2000, CharKeyCode('y')}});
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Auto1, "", rig.window()); }));
  EXPECT_TRUE(Has(rig.ActivityLog(), "!Session ABORTED (User abort)"));
  // The exact text shows that the hang-up command was sent once and that no OFF went before it.
  EXPECT_EQ(rig.Sent(), "+++ATH0\r");
  EXPECT_FALSE(rig.port().Carrier());
}

TEST(Dispatcher, DirectLineAsksBeforeItAborts) {
  OnlineRig rig;
  rig.host().SetNetworkKind(kNetworkDirect);
  // The test never raises the carrier. On a direct line its absence must not count as a lost call,
  // so the pass keeps waiting until the keys decide.
  rig.StartRaw([](const std::string&) {});
  rig.window().SetOnline(true);
  // 'n' at 2000 resumes the wait; the second Esc and Enter then abort, so both answers are
  // exercised on this kind of line.
  rig.session().parts.autoPass1 = WaitingPass(rig, {{1000, kKeyEsc}, {2000, CharKeyCode('n')}, {3000, kKeyEsc}, {4000, kKeyEnter}});
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Auto1, "", rig.window()); }));
  EXPECT_TRUE(rig.ui().Shown("box: Abort requested"));
  EXPECT_FALSE(rig.ui().Shown("Carrier dropped"));
  EXPECT_TRUE(Has(rig.ActivityLog(), "!Session ABORTED (User abort)"));
}

TEST(Dispatcher, EndTermDuringThePassOpensTheTerminalBeforeTheLogOff) {
  OnlineRig rig;
  rig.Start();
  rig.session().parts.autoPass1 = [&](SessionWindow& w) {
    // Alt-S comes half a second into a pause of 36 ticks, about two seconds, so the key is handled
    // while the pass is still running.
    rig.KeyAt(rig.Now() + 500, kKeyAltS);
    w.PauseTicks(36);
  };
  // Starts as true so that the test also fails if the terminal is never opened.
  bool offBeforeTerminal = true;
  rig.session().parts.manualTerminal = [&](SessionWindow&) { offBeforeTerminal = Has(rig.Sent(), "OFF\r"); };
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Auto1, "", rig.window()); }));
  EXPECT_FALSE(offBeforeTerminal);
  EXPECT_TRUE(Has(rig.Sent(), "OFF\r"));
  // The request is used up by the run; left set, it would open the terminal again at the end of
  // the next one.
  EXPECT_FALSE(rig.window().TerminalAtEnd());
  std::vector<std::string> lines = Lines(rig.ActivityLog());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "@ManualTerminal 00:00:00");
  EXPECT_TRUE(lines.back().rfind("!OFF - ", 0) == 0);
}

TEST(Dispatcher, ManualTerminalWithoutDialling) {
  OnlineRig rig;
  rig.StartRaw([](const std::string&) {});
  rig.session().settings.noDialSwitch = true;
  int terminals = 0;
  rig.session().parts.manualTerminal = [&](SessionWindow&) { ++terminals; };
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Manual, "", rig.window()); }));
  rig.session().settings.noDialSwitch = false;
  EXPECT_EQ(terminals, 1);
  EXPECT_EQ(rig.Sent(), "");  // no dial, and no log-off without a carrier
  // Asking count() first turns a row that was never written into an empty string, which fails the
  // comparison with 73 blanks.
  EXPECT_EQ(rig.ui().rows.count(1) ? rig.ui().rows[1] : "", std::string(73, ' '));
  std::vector<std::string> lines = Lines(rig.ActivityLog());
  ASSERT_EQ(lines.size(), 5u) << rig.ActivityLog();
  EXPECT_TRUE(lines[2].rfind("$ON - (1) Sim - MANUAL 05-Mar-93 ", 0) == 0) << lines[2];
  EXPECT_EQ(lines[3], "@ManualTerminal 00:00:00");
  // No characters and no elapsed time must give a rate of 0, so the division behind it has to cope
  // with a zero duration.
  EXPECT_EQ(lines[4], "!OFF - 00:00:00, 0 chars, 0cps");
}

TEST(Dispatcher, MissingCustomPassFileRunsNoSession) {
  OnlineRig rig;
  rig.Start();
  // The rig could answer a dial here, so the empty output shows that the file is looked for before
  // anything is sent or logged.
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Custom, "NOSUCH.SCR", rig.window()); }));
  EXPECT_TRUE(rig.ui().Shown("error 2: Custom pass file NOSUCH.SCR not found"));
  EXPECT_EQ(rig.Sent(), "");
  EXPECT_EQ(rig.ActivityLog(), "");
}

TEST(Dispatcher, FailedDialLogsNothing) {
  OnlineRig rig;
  rig.host().SetDialWait(10);
  // The call gets no usable reply, so the dial wait of 10 set above has to end it. Both are set
  // before Start.
  rig.fixture().modem.anyNumber = {hostsim::DialOutcome{1000, "SILENCE", hostsim::NetworkKind::A}};
  rig.Start();
  int passes = 0;
  rig.session().parts.autoPass1 = [&](SessionWindow&) { ++passes; };
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Auto1, "", rig.window()); }));
  EXPECT_EQ(passes, 0);
  EXPECT_TRUE(rig.ui().Shown("error 2923: Timed out waiting for data"));
  // Not even the heading of a new log file may appear: the log is opened for a session that got
  // through.
  EXPECT_EQ(rig.ActivityLog(), "");
}

// The current forum survives the pass by its id, whatever the pass did to
// the list.
TEST(Dispatcher, CurrentForumIsFoundAgainByItsId) {
  OnlineRig rig;
  rig.StartRaw([](const std::string&) {});
  for (const char* id : {"IBMNET", "MACFF"}) {
    ForumNode forum;
    forum.SetForumId(id);
    ForumNodeList().push_back(forum);
  }
  ASSERT_TRUE(SaveForumList());
  ASSERT_TRUE(LoadForums());
  // Looked up after LoadForums, because loading replaces the nodes and a pointer taken earlier
  // would refer to a freed one.
  SetCurrentForum(FindForum("MACFF"));
  rig.window().SetOnline(true);
  rig.session().parts.autoPass1 = [](SessionWindow&) { LoadForums(); };  // every node freed and made anew
  ASSERT_TRUE(rig.Guarded([&] { RunPass(PassMode::Auto1, "", rig.window()); }));
  ASSERT_NE(CurrentForum(), nullptr);
  EXPECT_EQ(CurrentForum()->ForumId(), "MACFF");
  // An equal id is not enough. The pointer must be the node in the rebuilt list, which rules out a
  // stale pointer whose memory still holds the old id.
  EXPECT_EQ(CurrentForum(), FindForum("MACFF"));
}

TEST(RunOnline, PortThatCannotBeOpenedIsReported) {
  OnlineRig rig;
  rig.Start();
  // Set after Start, so the rig's own set-up does not see it. RunOnline opens the port itself,
  // unlike RunPass, which is handed a window.
  setenv("KVCOM1", "tcp://127.0.0.1:1", 1);
  ASSERT_TRUE(rig.Guarded([&] { RunOnline(PassMode::Auto1, ""); }));
  unsetenv("KVCOM1");
  EXPECT_TRUE(rig.ui().Shown("message: Error 2931 opening COM1")) << rig.ui().shown.back();
  EXPECT_EQ(rig.ActivityLog(), "");
}

}  // namespace
}  // namespace kv::test
