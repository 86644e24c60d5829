// The connection dialogue end to end: the navigator's side scripted on the
// test clock, the simulated world answering, the transcripts compared.

#include <gtest/gtest.h>

#include "tests/hostsim/client.h"
#include "testutil/hostsim_world.h"
#include "tools/hostsim/session.h"

namespace kv::hostsim {
namespace {

using testing::Client;
using testing::Harness;

// The tests' world with a busy number, the second network, mail waiting
// and a second account with the brief log-on.
Fixture World() {
  // Plays whole calls between the scripted client and the simulated modem, networks and service,
  // then checks the client's results, the error list and the transcript. A call runs in a fixed
  // order: dial, network log-in, log-on, the dialogue after it, then commands or the log-off. Each
  // test builds its own harness, so the dial outcomes start afresh. A wait leaves the text up to
  // its match in seen(), and what follows stays unread for the next wait, which is why some
  // expected texts begin with the tail of an earlier prompt.
  Fixture fx = kv::testutil::HostsimWorld();
  // Outcomes are taken in order, one for each dial, so a test that goes through Connect hears BUSY
  // twice before this number answers.
  fx.modem.dials["5551234"] = {{5000, "BUSY"}, {5000, "BUSY"}, {8000, "CONNECT 2400/ARQ", NetworkKind::A}};
  fx.modem.dials["5557000"] = {{6000, "CONNECT 9600", NetworkKind::B}};
  fx.accounts[0].mailWaiting = true;
  fx.accounts.push_back({"70000,200", "QUICK", false, true, false});
  fx.whatsNew = "What's New This Week\r\n\r\n 1 First item\r\n";
  fx.menu = "CompuServe TOP\r\n\r\n 1 Access Basic Services\r\n";
  return fx;
}

// The transcript from the line holding `from` up to the line holding `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to = "") {
  size_t a = text.find(from);
  // A missing mark gives back a note and the whole text instead of failing here, so the caller's
  // comparison fails and shows what the transcript did hold.
  if (a == std::string::npos) return "(no \"" + from + "\" in)\n" + text;
  // On the first line rfind finds no newline and returns npos, and npos + 1 wraps to 0, the start
  // of the text. An empty `from` takes this way too.
  a = text.rfind('\n', a) + 1;
  if (to.empty()) return text.substr(a);
  size_t b = text.find(to, a);
  if (b == std::string::npos) return "(no \"" + to + "\" in)\n" + text.substr(a);
  b = text.find('\n', b);
  // b stands on the newline that ends the last line, and the + 1 keeps that newline in the result.
  return text.substr(a, b + 1 - a);
}

// Dials up to five times with the redial wait between, and returns the first result line that
// begins with CONNECT. A time-out gives "", which counts as one more failed try. Giving up records
// a failure but does not stop the test; the caller's next ASSERT does that.
std::string Connect(Harness& h, Client& c, const std::string& number) {
  for (int i = 0; i < 5; ++i) {
    std::string r = c.DialAttempt(number);
    if (r.rfind("CONNECT", 0) == 0) return r;
    c.RedialWait();
  }
  ADD_FAILURE() << "no connection\n" << h.Text();
  return "";
}

// The way in for tests of what follows the log-on: network A, then the
// full-service account.
void LogOnOverA(Harness& h, Client& c) {
  // An ASSERT in a helper leaves only the helper, so callers wrap this one in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  Connect(h, c, "5551234");
  ASSERT_TRUE(c.LoginA());
  ASSERT_TRUE(c.Logon("70000,100", "SECRET"));
}

TEST(Dialogue, BusyTwiceThenConnectsOnTheThirdAttempt) {
  Harness h(World());
  Client c(h);
  EXPECT_EQ(c.DialAttempt("5551234"), "BUSY");
  EXPECT_FALSE(h.carrier());
  c.RedialWait();
  EXPECT_EQ(c.DialAttempt("5551234"), "BUSY");
  c.RedialWait();
  EXPECT_EQ(c.DialAttempt("5551234"), "CONNECT 2400/ARQ");
  EXPECT_TRUE(h.carrier());
  // A run carries the time of its first character. The twelve characters sent from 3.100 at 100 ms
  // each end at 4.200, BUSY follows five seconds later at 9.200, and one second after the result
  // plus the 15 s redial wait start the next attempt at 25.200.
  EXPECT_EQ(Between(h.Text(true), "", "* connect"),
            "0.000 = DCD down\n"
            "0.000 < \"\\r\"\n"
            "0.000 > \"\\r\"\n"
            "1.000 < \"ATZ\\r\"\n"
            "1.000 > \"ATZ\\r\"\n"
            "1.300 * modem reset (ATZ)\n"
            "1.600 > \"\\r\\nOK\\r\\n\"\n"
            "3.100 < \"ATDT5551234\\r\"\n"
            "3.100 > \"ATDT5551234\\r\"\n"
            "4.200 * dial 5551234 (tone) attempt 1: BUSY after 5.000 s\n"
            "9.200 > \"\\r\\nBUSY\\r\\n\"\n"
            "25.200 < \"\\r\"\n"
            "25.200 > \"\\r\"\n"
            "26.200 < \"ATZ\\r\"\n"
            "26.200 > \"ATZ\\r\"\n"
            "26.500 * modem reset (ATZ)\n"
            "26.800 > \"\\r\\nOK\\r\\n\"\n"
            "28.300 < \"ATDT5551234\\r\"\n"
            "28.300 > \"ATDT5551234\\r\"\n"
            "29.400 * dial 5551234 (tone) attempt 2: BUSY after 5.000 s\n"
            "34.400 > \"\\r\\nBUSY\\r\\n\"\n"
            "50.400 < \"\\r\"\n"
            "50.400 > \"\\r\"\n"
            "51.400 < \"ATZ\\r\"\n"
            "51.400 > \"ATZ\\r\"\n"
            "51.700 * modem reset (ATZ)\n"
            "52.000 > \"\\r\\nOK\\r\\n\"\n"
            "53.500 < \"ATDT5551234\\r\"\n"
            "53.500 > \"ATDT5551234\\r\"\n"
            "54.600 * dial 5551234 (tone) attempt 3: CONNECT 2400/ARQ after 8.000 s\n"
            "62.600 > \"\\r\\nCONNECT 2400/ARQ\\r\\n\"\n"
            "62.600 = DCD up\n"
            "62.600 * connect: CONNECT 2400/ARQ, network A\n");
  EXPECT_TRUE(h.Errors().empty());
}

TEST(Dialogue, NetworkALogInAndFullLogOn) {
  Harness h(World());
  Client c(h);
  Connect(h, c, "5551234");
  ASSERT_TRUE(c.LoginA());
  ASSERT_TRUE(c.Logon("70000,100", "SECRET"));
  // 3 stands for the "!" prompt and 2 for "OK". Here the client meets "What's New" first, so the
  // prompt comes from its second wait.
  EXPECT_EQ(c.FullAfterLogon(), 3);
  EXPECT_EQ(c.systemName, "Present system is KVS-01");
  EXPECT_TRUE(c.mailSeen);
  // What the navigator captures after "What's New": the list and the menu, up to the prompt.
  EXPECT_EQ(c.whatsNew, "\n\r\n 1 First item\r\n\r\nCompuServe TOP\r\n\r\n 1 Access Basic Services\r\n\r\n!");
  testing::ExpectGolden("login_a_full", Between(h.Text(), "* connect"));
  EXPECT_TRUE(h.Errors().empty());
}

TEST(Dialogue, NetworkBLogInWithABriefAccount) {
  Harness h(World());
  Client c(h);
  Connect(h, c, "5557000");
  ASSERT_TRUE(c.LoginB());
  ASSERT_TRUE(c.Logon("70000,200", "QUICK"));
  EXPECT_EQ(c.FullAfterLogon(), 3);
  EXPECT_FALSE(c.mailSeen);
  // whatsNew is filled only when the client sees that heading, so an empty text shows that the
  // brief account went to the prompt without the list.
  EXPECT_TRUE(c.whatsNew.empty());
  testing::ExpectGolden("login_b_brief_account", Between(h.Text(), "* connect"));
  EXPECT_TRUE(h.Errors().empty());
}

TEST(Dialogue, NetworkBSendsItsBannerOnlyAfterItsDelay) {
  Fixture fx = World();
  fx.netB.bannerDelayMs = 9000;
  Harness h(fx);
  Client c(h);
  Connect(h, c, "5557000");
  // The navigator drops what comes in its first three seconds, so a banner
  // that comes later is what its character wait sees.
  h.Run(3000);
  EXPECT_EQ(h.Unread(), "");
  // The banner is due at 9 s: after the three silent seconds above, and before this wait ends at
  // 10 s.
  EXPECT_TRUE(h.WaitFor("identifier", 7000));
}

TEST(Dialogue, WrongPasswordIsRefused) {
  Harness h(World());
  Client c(h);
  Connect(h, c, "5557000");
  ASSERT_TRUE(c.LoginB());
  // Logon returns true even for a wrong password, because after sending it the client waits only
  // for a line feed.
  ASSERT_TRUE(c.Logon("70000,100", "WRONG"));
  // The navigator does not look for the refusal; its next wait runs out.
  EXPECT_EQ(c.FullAfterLogon(), -1);
  testing::ExpectGolden("wrong_password", Between(h.Text(), "* user id"));
  EXPECT_EQ(h.Errors(), std::vector<std::string>{"log-on refused: wrong password for 70000,100"});
  EXPECT_TRUE(h.carrier());
}

TEST(Dialogue, UnknownUserIdIsAskedForAgainUntilTheServiceHangsUp) {
  Harness h(World());
  Client c(h);
  Connect(h, c, "5557000");
  ASSERT_TRUE(c.LoginB());
  // The client would offer the id five times, but the service ends the call first. The three
  // errors below are one for each refusal.
  EXPECT_FALSE(c.Logon("70000,999", "X"));
  testing::ExpectGolden("unknown_user_id", Between(h.Text(), "* system query"));
  EXPECT_EQ(h.Errors().size(), 3u);
  EXPECT_FALSE(h.carrier());
}

TEST(Dialogue, MalformedUserIdGetsTheOtherRefusal) {
  Harness h(World());
  Client c(h);
  Connect(h, c, "5551234");
  ASSERT_TRUE(c.LoginA());
  h.Send("JOHN/INT\r");
  EXPECT_EQ(h.WaitForOneOf({"Password:", "% ", "?? "}, 5000), 2);
  ASSERT_TRUE(h.WaitFor("ID:"));
  // The profile pass's form of the id is taken as well.
  h.Send("70000,100*OTHER/INT\r");
  EXPECT_TRUE(h.WaitFor("Password:"));
  EXPECT_NE(h.Text().find("* user id 70000,100*OTHER/INT"), std::string::npos);
}

TEST(Dialogue, BriefLogOnCutsTheGreetingShortWithDle) {
  Fixture fx = World();
  fx.paceCps = -1;  // at the connection's 240 characters a second, so DLE finds greeting left to skip
  Harness h(fx);
  Client c(h);
  ASSERT_NO_FATAL_FAILURE(LogOnOverA(h, c));
  ASSERT_TRUE(c.BriefAfterLogon());
  testing::ExpectGolden("brief_logon", Between(h.Text(), "* log-on", "* command SET PAGED NO"));
  EXPECT_EQ(h.Unread().find("What's New"), std::string::npos);
  EXPECT_TRUE(h.Errors().empty());
}

TEST(Dialogue, DleAfterTheGreetingHasNothingToSkip) {
  Harness h(World());
  Client c(h);
  ASSERT_NO_FATAL_FAILURE(LogOnOverA(h, c));
  // The wait takes in the bell as well as the "!", so nothing is left over and the later check for
  // an empty Unread() speaks of the DLE alone.
  ASSERT_TRUE(h.WaitFor("!\a"));
  h.Send("\x10");
  h.Run(500);
  EXPECT_EQ(h.Unread(), "");
  EXPECT_NE(h.Text().find("* DLE: nothing left to skip"), std::string::npos);
  EXPECT_TRUE(h.Errors().empty());
}

TEST(Dialogue, CommandsAtThePrompt) {
  Harness h(World());
  Client c(h);
  ASSERT_NO_FATAL_FAILURE(LogOnOverA(h, c));
  ASSERT_TRUE(h.WaitFor("!\a"));
  struct Case {
    const char* typed;
    const char* answer;  // what comes between the echo and the prompt
    const char* error;   // the transcript's error, or ""
  } cases[] = {
      {"", "", ""},
      {"set paged no", "", ""},
      {"/GO TOP", "CompuServe TOP\r\n\r\n 1 Access Basic Services\r\n", ""},
      {"SET COLOR YES", "% Invalid option\r\n", "unexpected SET option \"COLOR YES\""},
      {"SET BRIEF MAYBE", "% Invalid value\r\n", "SET BRIEF needs YES or NO, not \"MAYBE\""},
      {"GO NOWHERE", "% Invalid GO word: NOWHERE\r\n", "GO to an unknown service \"NOWHERE\""},
      {"FOO BAR", "% Invalid command\r\n", "unexpected command \"FOO BAR\" at service prompt"},
  };
  // The cases share one session, so the errors add up and each case compares the count with the
  // one taken just before it. Waiting for the bell too makes every answer start cleanly at its own
  // echo.
  for (const Case& k : cases) {
    size_t errors = h.Errors().size();
    h.Send(std::string(k.typed) + "\r");
    ASSERT_TRUE(h.WaitFor("!\a")) << k.typed;
    // An empty line, for example, gives "\r\n" as its echo, no answer, and then "\r\n!\a".
    EXPECT_EQ(h.seen(), std::string(k.typed) + "\r\n" + k.answer + "\r\n!\a") << k.typed;
    auto e = h.Errors();
    if (*k.error) {
      ASSERT_EQ(e.size(), errors + 1) << k.typed;
      EXPECT_EQ(e.back(), k.error);
    } else {
      EXPECT_EQ(e.size(), errors) << k.typed;
    }
  }
}

TEST(Dialogue, ACommandModeUserSeesOkUntilGoTop) {
  Fixture fx = World();
  fx.accounts[0].okPrompt = true;
  // Without the list the client's first wait meets "OK" itself, which is what makes the result 2.
  fx.whatsNew.clear();
  Harness h(fx);
  Client c(h);
  Connect(h, c, "5551234");
  ASSERT_TRUE(c.LoginA());
  ASSERT_TRUE(c.Logon("70000,100", "SECRET", "*OTHER/INT"));
  EXPECT_EQ(c.FullAfterLogon(), 2);  // "OK"
  // What the profile pass does on "OK".
  h.Send("GO TOP\r");
  ASSERT_TRUE(h.WaitFor("!"));
  // The leading line end is what followed "OK" after the match. In the same way the next text
  // begins with the bell, because this wait stopped at "!".
  EXPECT_EQ(h.seen(), "\r\nGO TOP\r\nCompuServe TOP\r\n\r\n 1 Access Basic Services\r\n\r\n!");
  h.Send("SET BRIEF YES\r");
  ASSERT_TRUE(h.WaitFor("!\a"));
  EXPECT_EQ(h.seen(), "\aSET BRIEF YES\r\n\r\n!\a");
  EXPECT_NE(h.Text().find("* log-on 70000,100 (full, mail waiting, *OTHER/INT)"), std::string::npos);
}

TEST(Dialogue, CommandsAddedToTheRegistry) {
  CommandRegistry reg = CommandRegistry::Standard();
  // A handler gets what follows the command word, here "am i", and sends the prompt itself. A
  // handler that sent none would leave the client waiting.
  reg.Register("WHO", [](Session& s, const std::string& args) {
    s.Answer("You are " + std::string(s.account()->userId) + (args.empty() ? "" : " " + args) + "\r\n");
    s.Prompt();
  });
  reg.RegisterGo("FORUM", [](Session& s, const std::string&) {
    s.SetArea("FORUM");
    s.Prompt();
  });
  reg.SetAreaPrompt("FORUM", "\r\nForum !\a");
  reg.Register("NAME", [](Session& s, const std::string&) {
    // Ask hands the next line to this function instead of looking it up as a command. The area
    // given at the end keeps NAME unknown outside the forum.
    s.Ask("Your name: ", [](Session& s2, const std::string& line) {
      s2.Answer("Hello " + line + "\r\n");
      s2.Prompt();
    });
  }, "FORUM");
  Harness h(World(), reg);
  Client c(h);
  ASSERT_NO_FATAL_FAILURE(LogOnOverA(h, c));
  ASSERT_TRUE(h.WaitFor("!\a"));
  h.Send("WHO am i\r");
  ASSERT_TRUE(h.WaitFor("!\a"));
  EXPECT_EQ(h.seen(), "WHO am i\r\nYou are 70000,100 am i\r\n\r\n!\a");
  h.Send("NAME\r");  // only inside the forum
  ASSERT_TRUE(h.WaitFor("!\a"));
  EXPECT_EQ(h.Errors().size(), 1u);
  h.Send("GO FORUM\r");
  ASSERT_TRUE(h.WaitFor("Forum !\a"));
  // Both lines go out at once, yet "Ada" is echoed only after the question: typed-ahead input
  // waits until the session asks for it.
  h.Send("NAME\rAda\r");
  ASSERT_TRUE(h.WaitFor("Forum !\a"));
  EXPECT_EQ(h.seen(), "NAME\r\nYour name: Ada\r\nHello Ada\r\n\r\nForum !\a");
  h.Send("OFF\r");  // the global commands work in every area
  EXPECT_TRUE(h.WaitFor("Thank you"));
}

// The three ways the line ends after OFF, and the direct line's EOT.
TEST(Dialogue, OffWithEachEnding) {
  struct Case {
    const char* name;
    const char* number;
    bool direct;
    Ending bEnding;
  } cases[] = {
      {"off_network_a", "5551234", false, Ending::Eot},
      {"off_network_b_eot", "5557000", false, Ending::Eot},
      {"off_network_b_hangup", "5557000", false, Ending::Hangup},
      {"off_direct_line", "", true, Ending::Eot},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fixture fx = World();
    fx.directLine = k.direct;
    // This sets the second network's ending only. The rows for network A and the direct line do
    // not depend on it.
    fx.netB.ending = k.bEnding;
    Harness h(fx);
    Client c(h);
    if (k.direct) {
      // A direct line has no modem dialogue or network log-in, so a bare CR brings up the
      // service's "ID:".
      h.Send("\r");
      ASSERT_TRUE(h.WaitFor("ID:"));
    } else {
      Connect(h, c, k.number);
      ASSERT_TRUE(std::string(k.number) == "5551234" ? c.LoginA() : c.LoginB());
    }
    ASSERT_TRUE(c.Logon("70000,100", "SECRET"));
    ASSERT_EQ(c.FullAfterLogon(), 3);
    c.LogOff(k.direct);
    // Gives the far side time to finish its ending, so that the whole of it is in the compared
    // text.
    h.Run(3000);
    testing::ExpectGolden(k.name, Between(h.Text(), "* OFF received"));
    EXPECT_TRUE(h.Errors().empty()) << h.Text();
    EXPECT_EQ(h.carrier(), k.direct);
  }
}
// A modem that ignores DTR and a network that never answers the log-off: the
// navigator's soft disconnect, "+++" and ATH0, is what hangs up.
TEST(Dialogue, SoftDisconnectWhenDtrIsIgnored) {
  Fixture fx = World();
  // &D0 makes the modem ignore DTR, so dropping it does not end the call. With the network stalled
  // as well, the client still finds a carrier and goes on to "+++" and ATH0.
  fx.modem.profile = "E1 V1 Q0 X4 &C1 &D0";
  fx.faults.push_back(Fault{Fault::Stall, "network-again"});
  Harness h(fx);
  Client c(h);
  ASSERT_NO_FATAL_FAILURE(LogOnOverA(h, c));
  ASSERT_EQ(c.FullAfterLogon(), 3);
  c.LogOff();
  EXPECT_FALSE(h.carrier());
  testing::ExpectGolden("soft_disconnect", Between(h.Text(), "* OFF received"));
}

}  // namespace
}  // namespace kv::hostsim
