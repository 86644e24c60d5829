// The simulated service's forums on the test clock: its echo and line
// discipline, command chains, the forum's commands and options, joining
// that lasts, the forum fixture file, and the strict script.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hostsim/service_client.h"
#include "testutil/hostsim_world.h"
#include "testutil/temp_dir.h"
#include "tools/hostsim/areas.h"
#include "tools/hostsim/forums.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/strict_script.h"

namespace kv::hostsim {
namespace {

using testing::Client;
using testing::Harness;
using testing::LogOn;
using testing::Say;

// The tests here build a Fixture, hand it to a Harness and log on, then drive the service one line
// at a time. Say sends a line with its CR and returns what came back, the echo included, up to the
// ending it was given. What the caller sees is compared byte for byte, while h.Text() and
// h.Errors() show what the service recorded about the same exchange. Forum() is the usual starting
// spec, and a test changes its own copy before the Harness is built. The loader tests need no
// Harness: they write a temporary file and compare the parsed result or the exact error text.
ForumSpec Forum() {
  ForumSpec f;
  f.id = "IBMNET";
  f.title = "IBM Users Network";
  f.version = "3C(12)";
  f.welcome = {"Read the rules."};
  f.sections = {{0, "General"}, {1, "Hardware"}};
  f.libraries = {{0, "Files"}, {7, "Tools"}};
  return f;
}

// With no argument the world holds the one forum from Forum(), but World({}) passes an empty list
// and leaves the service with no forum at all. The log-on part of the world comes from
// ServiceWorld() either way.
Fixture World(std::vector<ForumSpec> forums = {Forum()}) {
  Fixture fx = testing::ServiceWorld();
  fx.forums = std::move(forums);
  return fx;
}

TEST(Forums, EchoAndLineDiscipline) {
  Harness h(World());
  // An ASSERT inside LogOn only returns from LogOn. The wrapper ends this test too, so the checks
  // below never run on a line that is not logged on.
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  // Each byte comes back at once, and nothing else until the CR.
  for (char c : std::string("GO IBMNET")) {
    // The echo is checked before the clock moves, so it must not depend on Run. The Drain then
    // empties the unread text, so the check after Run(1000) sees only bytes that came later.
    h.Send(std::string(1, c));
    EXPECT_EQ(h.Unread(), std::string(1, c));
    h.Drain();
    h.Run(1000);
    EXPECT_EQ(h.Unread(), "") << c;
  }
  h.Send("\r");
  EXPECT_EQ(h.Unread(), "\r\n");  // the CR's echo; the answer after its delay
  h.Drain();
  // Fifty ticks are fewer than the answer's delay, so there is still nothing to read. An answer
  // sent together with the CR's echo would fail here.
  h.Run(50);
  EXPECT_EQ(h.Unread(), "");
  ASSERT_TRUE(h.WaitFor("Forum !\a"));
  std::string entry = h.seen();
  // The CR's own echo was drained above, so this text starts with the answer's blank line. Tests
  // that use Say see one more CR LF in front, after the echoed command.
  EXPECT_EQ(entry,
            "\r\nOne moment please...\r\n\r\nWelcome to IBM Users Network, V. 3C(12)\r\nRead the rules.\r\n"
            "\r\nForum !\a");
  h.Run(5000);
  EXPECT_EQ(h.Unread(), "");  // a prompt is not followed by CR LF, nor by anything unasked
  // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass as
  // less than 0x80.
  for (char c : entry) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  std::string t = h.Text();
  EXPECT_NE(t.find("* command GO IBMNET\n* GO IBMNET as \"GO\", without the slash\n"), std::string::npos) << t;
  EXPECT_NE(t.find("* area TOP -> FORUM\n"), std::string::npos) << t;
  EXPECT_TRUE(h.Errors().empty()) << t;
}

TEST(Forums, ChainsShowOnlyTheLastPrompt) {
  ForumSpec f = Forum();
  // An empty prompt character leaves the prompt ending at "!", which is why the first Say waits
  // for "Forum !" without the bell.
  f.promptChar.clear();
  Harness h(World({f}));
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  Say(h, "/GO CIS:IBMNET", "Forum !");
  // CHA asks a question, and the P behind it is not taken as the answer: it waits. Once "^G" is
  // given, the chain goes on with P and ends at the forum prompt, which now carries the bell (G is
  // the 7th letter, so ^G is 0x07, "\a").
  EXPECT_EQ(Say(h, "OPT;CHA;P", "New prompt: "), "OPT;CHA;P\r\n\r\nNew prompt: ");
  EXPECT_EQ(Say(h, "^G", "!\a"), "^G\r\n\r\nForum !\a");
  // Both lists are output and so are shown in full, in the order asked for. The prompts passed on
  // the way to T are not.
  EXPECT_EQ(Say(h, "NAM;1;2;T", "!\a"),
            "NAM;1;2;T\r\n\r\nMessage Sections Available:\r\n\r\n 0 General\r\n 1 Hardware\r\n"
            "\r\nLibraries Available:\r\n\r\n 0 Files\r\n 7 Tools\r\n\r\nForum !\a");
  EXPECT_EQ(Say(h, "OPT;SS 1;P", "!\a"), "OPT;SS 1;P\r\n\r\nForum !\a");
  // An item the chain's prompt does not take: the error, the rest dropped,
  // the prompt where the chain stood.
  EXPECT_EQ(Say(h, "MESS;FOO;T", "!\a"), "MESS;FOO;T\r\n% Invalid command\r\n\r\nMessages !\a");
  // The T dropped from the failed chain works when sent alone. This shows that the session really
  // stood at the messages prompt and had not merely printed it.
  EXPECT_EQ(Say(h, "T", "!\a"), "T\r\n\r\nForum !\a");
  std::string t = h.Text();
  EXPECT_NE(t.find("* GO IBMNET as \"/GO\"\n"), std::string::npos) << t;
  EXPECT_NE(t.find("* forum IBMNET: option prompt character = ^G\n"), std::string::npos) << t;
  EXPECT_NE(t.find("* forum IBMNET: sections 1\n"), std::string::npos) << t;
  // The whole list is compared, so the chains that worked must have logged no error of their own.
  EXPECT_EQ(h.Errors(), std::vector<std::string>{"unexpected command \"FOO\" at FORUM MESSAGES prompt"});
}

// The options menu takes the answers it asks for; a wrong one is an error
// and the same question again.
TEST(Forums, TheOptionsMenuIsStrict) {
  Harness h(World());
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  Say(h, "GO IBMNET", "Forum !\a");
  Say(h, "OPT", "choice !\a");
  // The ending "choice !" is common to more than one menu, so it does not show which one is up.
  // The order of these answers matters: 10 is sent at the menu that 1 leads to.
  Say(h, "1", "choice !\a");
  EXPECT_EQ(Say(h, "10", "YES or NO: "), "10\r\n\r\nUse high message pointers, YES or NO: ");
  EXPECT_EQ(Say(h, "MAYBE", "YES or NO: "),
            "MAYBE\r\n% Invalid answer\r\n\r\nUse high message pointers, YES or NO: ");
  Say(h, "NO", "choice !\a");
  Say(h, "5", "New prompt: ");
  // Q is the 17th letter, so ^Q becomes 0x11. The new character is in force at the very next
  // prompt, before the options are saved.
  Say(h, "^Q", "choice !\x11");
  // An empty string sends a bare CR, which leaves this menu for the one where P is accepted.
  Say(h, "", "for help:");
  EXPECT_EQ(Say(h, "P", "!\x11"), "P\r\n\r\nYour options have been saved.\r\n\r\nForum !\x11");
  ASSERT_EQ(h.Errors().size(), 1u);
  EXPECT_NE(h.Errors()[0].find("\"MAYBE\" is not an answer"), std::string::npos) << h.Errors()[0];
}

// A visitor who joins is a member for the rest of the line's life: the
// next log-on enters as one.
TEST(Forums, JoiningLasts) {
  ForumSpec f = Forum();
  f.member = false;
  f.join = ForumSpec::Join::Prompt;
  Harness h(World({f}));
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  // A visitor gets no "Welcome to" text on entry. Its appearance after the second GO is how this
  // test recognises a member.
  EXPECT_EQ(Say(h, "GO IBMNET", "!\a"), "GO IBMNET\r\n\r\nOne moment please...\r\n\r\nForum !\a");
  Say(h, "JOIN", "name: ");
  Say(h, "Ada Lovelace", "(Y or N)? ");
  EXPECT_EQ(Say(h, "Y", "!\a"), "Y\r\n\r\nThank you for joining IBM Users Network.\r\n\r\nForum !\a");
  // A second JOIN is refused at once, without asking for the name again.
  EXPECT_EQ(Say(h, "JOIN", "!\a"), "JOIN\r\n% You are already a member of this forum\r\n\r\nForum !\a");
  Say(h, "GO TOP", "!\a");
  EXPECT_NE(Say(h, "GO IBMNET", "Forum !\a").find("Welcome to IBM Users Network"), std::string::npos);
  EXPECT_NE(h.Text().find("* forum IBMNET: joined as \"Ada Lovelace\"\n"), std::string::npos);
}

// A later area adds its commands to the forum's areas and builds its
// prompts with the forum's character.
TEST(Forums, LaterAreasBuildOnTheForum) {
  ForumSpec f = Forum();
  f.promptChar = ">";
  CommandRegistry reg = ServiceCommands();
  reg.Register("LIB", [](Session& s, const std::string& args) {
    s.Answer("\r\nLibrary " + args + "\r\n" + PausePrompt(s));
    // The question text is empty because the pause prompt has already been sent in the answer.
    // args is captured by value since the callback runs on the caller's next line, after the
    // handler and its reference parameter are gone. std::stoi throws on text that is not a number,
    // so LIB needs one here.
    s.Ask("", [args](Session& s2, const std::string&) { s2.Answer(LibraryPrompt(s2, std::stoi(args))); });
  }, kForumArea);
  // REA is registered for the messages area and LIB for the forum area, so the chain below must
  // pass through MESS before REA.
  reg.Register("REA", [](Session& s, const std::string&) { s.Answer(ReadActionPrompt(s) + MenuPrompt(s)); },
               kForumMessagesArea);
  Harness h(World({f}), reg);
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  Say(h, "GO IBMNET", "Forum !>");
  EXPECT_EQ(Say(h, "LIB 7", "!>"), "LIB 7\r\n\r\nLibrary 7\r\n\r\nPress <CR> !>");
  EXPECT_EQ(Say(h, "", "!>"), "\r\n\r\nLIB 7 !>");
  // The answer holds two prompts, both ending in "!>", so the wait is for "choice !>", which only
  // the second one has.
  EXPECT_EQ(Say(h, "MESS;REA", "choice !>"), "MESS;REA\r\n\r\nRead action !>\r\nEnter choice !>");
}

// The fixture file, and what it refuses with its line.
TEST(Forums, TheFixtureFile) {
  kv::testutil::TempDir d;
  // The id is given in lower case and must load as "IBMNET". Repeated welcome lines add up, and so
  // do repeated lines for announcement 3, which stay one announcement with two lines. Section 2
  // may be selected although only section 1 has a section line.
  d.Write("forums.txt",
          "# two forums\n"
          "[ibmnet]\n"
          "title = \"IBM Users Network\"\n"
          "member = no\n"
          "join = manual\n"
          "prompt_char = NONE\n"
          "mode = menu\n"
          "selected = 1 2\n"
          "welcome = \"Line one\"\n"
          "welcome = \"Line two\"\n"
          "section 1 \"General Help\"\n"
          "library 7 \"Tools\"\n"
          "counts 1 week 12/34\n"
          "counts 1 day 2/0 \"Help, briefly\"\n"
          "announcement 3 \"First line\"\n"
          "announcement 3 \"Second line\"\n"
          "[MACFORUM]\n"
          "sysop = yes\n"
          "go_busy = 2\n");
  Fixture fx;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadFixture(d.path(), fx, error, &warnings)) << error;
  ASSERT_EQ(fx.forums.size(), 2u);
  const ForumSpec& f = fx.forums[0];
  EXPECT_EQ(f.id, "IBMNET");
  EXPECT_FALSE(f.member);
  EXPECT_EQ(f.join, ForumSpec::Join::Manual);
  EXPECT_EQ(f.promptChar, "");
  EXPECT_TRUE(f.menuMode);
  EXPECT_EQ(f.selected, (std::vector<int>{1, 2}));
  EXPECT_EQ(f.welcome, (std::vector<std::string>{"Line one", "Line two"}));
  ASSERT_EQ(f.counts.size(), 2u);
  EXPECT_TRUE(f.counts[1].day);
  EXPECT_EQ(f.counts[1].name, "Help, briefly");
  ASSERT_EQ(f.announcements.size(), 1u);
  EXPECT_EQ(f.announcements[0].lines.size(), 2u);
  EXPECT_TRUE(fx.forums[1].sysop);
  EXPECT_EQ(fx.forums[1].goBusy, 2);
  EXPECT_TRUE(warnings.empty());

  // Each error is the file name, the line and the message; the directory is put in front when
  // comparing. "[X]" and "[x]" count as the same forum. The doubled backslashes leave the escapes
  // for the loader to decode, so "\xE9" reaches the 7-bit check as one byte above 0x7F.
  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"title = x\n", "forums.txt:1: a setting before the first [FORUM]"},
      {"[A B]\n", "forums.txt:1: a forum id is one word without \":\", \";\" or \"/\""},
      {"[X]\n[x]\n", "forums.txt:2: forum X is defined twice"},
      {"[X]\nmember = perhaps\n", "forums.txt:2: member is yes or no"},
      {"[X]\nprompt_char = AB\n", "forums.txt:2: prompt_char is BEL, NONE or one character"},
      {"[X]\nwelcome = \"a\\r\\nb\"\n", "forums.txt:2: welcome is one line of 7-bit text"},
      {"[X]\nwelcome = \"caf\\xE9\"\n", "forums.txt:2: welcome is one line of 7-bit text"},
      {"[X]\nsection 1000 \"A\"\n", "forums.txt:2: expected: section NUMBER \"NAME\""},
      {"[X]\nsection 1 \"A\"\nsection 1 \"B\"\n", "forums.txt:3: section 1 is defined twice"},
      {"[X]\ncounts 1 week 1/2\n", "forums.txt:2: forum X: counts for section 1, which has no section line and "
                                  "no name of its own"},
      {"[X]\ncounts 1 month 1/2\n", "forums.txt:2: expected: counts SECTION day|week FIRST/SECOND [\"NAME\"]"},
      {"[X]\nwaiting = -1\n", "forums.txt:2: waiting is a number from 0 to 9999"},
      {"[X]\ncolour = red\n", "forums.txt:2: unknown forum setting \"colour\""},
  };
  for (const Bad& b : bad) {
    d.Write("forums.txt", b.text);
    // A new Fixture for each case keeps forums from an earlier file out of the next load. The
    // warnings argument is optional and is left out here.
    Fixture f2;
    EXPECT_FALSE(LoadFixture(d.path(), f2, error)) << b.text;
    EXPECT_EQ(error, d.path() + "/" + b.error) << b.text;
  }
  // Welcome text that contains the pause prompt's opening words still loads, but with a warning.
  // Only the warnings list shows it, as the call succeeds.
  d.Write("forums.txt", "[X]\nwelcome = \"Press <CR> to go on\"\n");
  Fixture f3;
  warnings.clear();
  ASSERT_TRUE(LoadFixture(d.path(), f3, error, &warnings)) << error;
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"Press <CR>\""), std::string::npos) << warnings[0];
}

// The strict script answers the lines it expects, in order; the first
// line that differs stops the service and says where.
TEST(StrictScript, ADivergingRunSaysWhere) {
  // With no forums in the world, the answer to GO IBMNET below can only come from the script.
  Fixture fx = World({});
  fx.script.path = "entry.txt";
  // The last number in each step is the script file's line that holds the expected text, and it is
  // what the fault message cites. A step's replies are sent one after another as a single answer.
  fx.script.steps = {{"GO IBMNET", {"\r\nOne moment please...\r\n", "\r\nForum !\a"}, 3},
                     {"OPT;EDI EDIT;PAU N;S", {"\r\nForum !\a"}, 6},
                     {"OFF", {"\r\nBye\r\n"}, 8}};
  Harness h(fx);
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  EXPECT_EQ(Say(h, "GO IBMNET", "!\a"), "GO IBMNET\r\n\r\nOne moment please...\r\n\r\nForum !\a");
  h.Send("OPT;EDI LINE\r");
  h.Run(5000);
  EXPECT_EQ(h.Unread(), "OPT;EDI LINE\r\n");  // the line's own echo, then silence
  h.Send("OFF\r");
  h.Run(5000);
  // The unread text was not drained, so an unchanged value means that OFF got neither echo nor
  // answer, even though it is the script's third line.
  EXPECT_EQ(h.Unread(), "OPT;EDI LINE\r\n");
  const std::string where =
      "script entry.txt:6: expected \"OPT;EDI EDIT;PAU N;S\", got \"OPT;EDI LINE\"; no more answers";
  // Two lines were sent after the script's first step, but only the first to differ is reported.
  // StrictScriptFault returns the same text as the log's error.
  EXPECT_EQ(h.Errors(), std::vector<std::string>{where});
  EXPECT_EQ(StrictScriptFault(fx, h.service().state()), where);
  EXPECT_NE(h.Text().find("* script entry.txt:3: \"GO IBMNET\" as expected\n"), std::string::npos) << h.Text();
  EXPECT_NE(h.Text().find("< \"OFF\\r\"\n"), std::string::npos);  // still recorded
}

TEST(StrictScript, AScriptRunToItsEndLeavesTheServiceToItself) {
  Fixture fx = World();
  fx.script.path = "short.txt";
  fx.script.steps = {{"HELLO", {"\r\nHi\r\n\r\n!\a"}, 1}};
  Harness h(fx);
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  // The log-on used up no step, so the count is still 0 of 1. Asking for the fault does not log
  // it: the error list is still empty at the end.
  EXPECT_EQ(StrictScriptFault(fx, h.service().state()),
            "script short.txt:1: the line \"HELLO\" never came (0 of 1 lines done)");
  EXPECT_EQ(Say(h, "HELLO", "!\a"), "HELLO\r\n\r\nHi\r\n\r\n!\a");
  EXPECT_NE(Say(h, "GO IBMNET", "Forum !\a").find("Welcome to"), std::string::npos);
  EXPECT_EQ(StrictScriptFault(fx, h.service().state()), "");
  EXPECT_TRUE(h.Errors().empty());
}

TEST(StrictScript, TheFileFormat) {
  kv::testutil::TempDir d;
  d.Write("s.txt", "# the entry\nexpect \"GO IBMNET\"\nreply \"\\r\\nForum !\\a\"\n\nexpect OFF\n");
  StrictScript script;
  std::string error;
  ASSERT_TRUE(LoadStrictScript(d.path() + "/s.txt", true, script, error)) << error;
  ASSERT_EQ(script.steps.size(), 2u);
  EXPECT_EQ(script.steps[0].expect, "GO IBMNET");
  EXPECT_EQ(script.steps[0].replies, std::vector<std::string>{"\r\nForum !\a"});
  EXPECT_EQ(script.steps[0].line, 2);
  EXPECT_EQ(script.steps[1].expect, "OFF");
  EXPECT_EQ(script.steps[1].line, 5);
  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"reply x\n", "s.txt:1: a reply before the first expect"},
      {"expect \"a\\rb\"\n", "s.txt:1: an expected line holds no CR or LF"},
      {"send x\n", "s.txt:1: expected: expect LINE or reply TEXT"},
      {"# nothing\n", "s.txt: the script expects no line"},
  };
  for (const Bad& b : bad) {
    d.Write("s.txt", b.text);
    EXPECT_FALSE(LoadStrictScript(d.path() + "/s.txt", true, script, error)) << b.text;
    EXPECT_EQ(error, d.path() + "/" + b.error) << b.text;
  }
  // The third argument says whether the file must exist: a missing one is an error with true and
  // accepted with false.
  EXPECT_FALSE(LoadStrictScript(d.path() + "/none.txt", true, script, error));
  EXPECT_TRUE(LoadStrictScript(d.path() + "/none.txt", false, script, error));
}

}  // namespace
}  // namespace kv::hostsim
