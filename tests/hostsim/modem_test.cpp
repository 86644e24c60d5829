// The simulated Hayes modem: command mode, dial outcomes, carrier, DTR and
// the "+++" escape.

#include <gtest/gtest.h>

#include "tests/hostsim/client.h"
#include "testutil/hostsim_world.h"

namespace kv::hostsim {
namespace {

using testing::Client;
using testing::Harness;

// The tests' world with a number for every dial outcome.
Fixture World() {
  Fixture fx = kv::testutil::HostsimWorld();
  fx.modem.dials["5550000"] = {{3000, "BUSY"}};
  fx.modem.dials["5550001"] = {{3000, "NO DIALTONE"}};
  fx.modem.dials["5550002"] = {{3000, "NO ANSWER"}};
  fx.modem.dials["5550003"] = {{3000, "SILENCE"}};
  fx.modem.dials["5550004"] = {{3000, "ERROR"}};
  fx.modem.dials["5550005"] = {{3000, "CONNECT"}};
  fx.modem.dials["5550006"] = {{70000, "CONNECT 2400"}};
  return fx;
}

// Types a command line and returns everything that came back within a second.
std::string Command(Harness& h, const std::string& line, int64_t ms = 1000) {
  h.Drain();
  h.Send(line);
  h.Run(ms);
  std::string got = h.Unread();
  h.Drain();
  return got;
}

TEST(Modem, CommandMode) {
  Harness h(World());
  struct Case {
    const char* typed;
    const char* answer;
  } cases[] = {
      {"\r", "\r"},                                      // a bare CR does nothing
      {"AT\r", "AT\r\r\nOK\r\n"},
      {"at\r", "at\r\r\nOK\r\n"},
      {"AT E1 Q0 V1 X4 M1 L2\r", "AT E1 Q0 V1 X4 M1 L2\r\r\nOK\r\n"},
      {"ATS0=2S0?S12?\r", "ATS0=2S0?S12?\r\r\n002\r\n\r\n050\r\n\r\nOK\r\n"},
      {"ATX5\r", "ATX5\r\r\nERROR\r\n"},
      {"ATI\r", "ATI\r\r\nERROR\r\n"},
      {"ATS256=1\r", "ATS256=1\r\r\nERROR\r\n"},
      {"ATS7\r", "ATS7\r\r\nERROR\r\n"},
      {"AT&Q\r", "AT&Q\r\r\nERROR\r\n"},
      {"ATO\r", "ATO\r\r\nNO CARRIER\r\n"},       // no call to go back to
      {"ATXE\bZ\r", "ATXE\bZ\r\r\nOK\r\n"},        // BS takes the E back: ATXZ
      {"hello\r", "hello\r"},                      // no AT: ignored
      {"+++ATE1\r", "+++ATE1\r\r\nOK\r\n"},          // what comes before AT is let go
      {"ATE0\r", "ATE0\r\r\nOK\r\n"},
      {"AT\r", "\r\nOK\r\n"},                      // no echo now
      {"A/", "\r\nOK\r\n"},                        // repeats the last command at once
      {"ATV0\r", "0\r"},
      {"ATQ1\r", ""},
      {"ATQ0V1E1\r", "\r\nOK\r\n"},
      {"AT0123456789012345678901234567890123456789X\r",
       "AT0123456789012345678901234567890123456789X\r\r\nERROR\r\n"},  // over 40 characters
  };
  for (const Case& k : cases) EXPECT_EQ(Command(h, k.typed), k.answer) << Transcript::Escape(k.typed);
  std::vector<std::string> errors = h.Errors();
  EXPECT_EQ(errors.size(), 7u);
  EXPECT_EQ(errors[0], "modem: ERROR for \"ATX5\"");
  EXPECT_EQ(errors[5], "modem: ignored \"hello\" (no AT)");
  EXPECT_EQ(errors[6], "modem: command line too long");
  EXPECT_NE(h.Text().find("* modem: skipped \"+++\" before AT"), std::string::npos) << h.Text();
}

TEST(Modem, AnErrorStopsTheLineWhereItIs) {
  Harness h(World());
  EXPECT_EQ(Command(h, "ATE0X9V0\r"), "ATE0X9V0\r\r\nERROR\r\n");
  // E0 took effect before the error, V0 did not.
  EXPECT_EQ(Command(h, "AT\r"), "\r\nOK\r\n");
}

TEST(Modem, ResultCodesFollowXAndV) {
  struct Case {
    const char* settings;
    const char* number;
    const char* result;
  } cases[] = {
      {"X4", "5550000", "\r\nBUSY\r\n"},          {"X3", "5550000", "\r\nBUSY\r\n"},
      {"X2", "5550000", "\r\nNO CARRIER\r\n"},    {"X4", "5550001", "\r\nNO DIALTONE\r\n"},
      {"X3", "5550001", "\r\nNO CARRIER\r\n"},    {"X2", "5550001", "\r\nNO DIALTONE\r\n"},
      {"X4", "5550002", "\r\nNO ANSWER\r\n"},     {"X1", "5550002", "\r\nNO CARRIER\r\n"},
      {"X4", "5550004", "\r\nERROR\r\n"},         {"X4", "5551234", "\r\nCONNECT 2400\r\n"},
      {"X0", "5551234", "\r\nCONNECT\r\n"},       {"X4", "5550005", "\r\nCONNECT\r\n"},
      {"X4V0", "5551234", "10\r"},                {"X4V0", "5550000", "7\r"},
      {"X0V0", "5551234", "1\r"},                 {"X4V0", "5550001", "6\r"},
  };
  for (const Case& k : cases) {
    Harness h(World());
    Command(h, std::string("ATE0") + k.settings + "\r");
    EXPECT_EQ(Command(h, std::string("ATDT") + k.number + "\r", 4000), k.result) << k.settings << " " << k.number;
  }
}

TEST(Modem, DialOutcomesAndTheirTimes) {
  Harness h(World());
  Command(h, "ATE0\r");
  // Pauses add S8 seconds each.
  h.Send("ATDT,,5550000\r");
  h.Run(6990);
  EXPECT_EQ(h.Unread(), "");
  h.Run(20);
  EXPECT_EQ(h.Unread(), "\r\nBUSY\r\n");
  // A dial that never gets its carrier within S7 seconds gives NO CARRIER then.
  EXPECT_EQ(Command(h, "ATS7=30DT5550006\r", 31000), "\r\nNO CARRIER\r\n");
  // Dialling a number the world does not know is an error.
  EXPECT_EQ(Command(h, "ATS7=5DT5559999\r", 5500), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(h.Errors().back(), "modem: dialled 5559999, which the fixture does not list");
  // A dial string ending in ";" goes back to command mode.
  EXPECT_EQ(Command(h, "ATDT5551234;\r", 3500), "\r\nOK\r\n");
  EXPECT_FALSE(h.carrier());
  // Pulse dialling is noted.
  Command(h, "ATDP5550000\r", 3500);
  EXPECT_NE(h.Text().find("* dial 5550000 (pulse) attempt 2: BUSY"), std::string::npos);
}

TEST(Modem, ACharacterAbortsTheDialButTheLineFeedAfterTheCrDoesNot) {
  Harness h(World());
  Command(h, "ATE0\r");
  h.Send("ATDT5550003\r\n");
  h.Run(60000);
  EXPECT_EQ(h.Unread(), "");  // a silent modem says nothing at all
  // What the navigator sends when its dial wait runs out.
  EXPECT_EQ(Command(h, "\rAT\r"), "\r\nNO CARRIER\r\n\r\nOK\r\n");
  EXPECT_NE(h.Text().find("* dial aborted by a character from the terminal"), std::string::npos);
}

TEST(Modem, CarrierDetectFollowsAmpersandC) {
  Harness h(World());
  EXPECT_FALSE(h.carrier());
  Command(h, "AT&C0\r");
  EXPECT_TRUE(h.carrier());  // always on
  Command(h, "AT&C1\r");
  EXPECT_FALSE(h.carrier());
  Command(h, "AT&C0\r");
  Command(h, "ATZ\r");  // back to the stored profile's &C1
  EXPECT_FALSE(h.carrier());
  Command(h, "AT&F\r");  // factory settings: &C0
  EXPECT_TRUE(h.carrier());
}

// Dials 5551234 and waits for the carrier.
void Online(Harness& h, const std::string& settings = "") {
  Command(h, "AT" + settings + "DT5551234\r", 3500);
  ASSERT_TRUE(h.carrier());
  h.Run(2000);
  h.Drain();
}

TEST(Modem, DtrDroppedDuringACall) {
  struct Case {
    const char* setting;
    bool carrierAfter;
    const char* answer;
    const char* event;
  } cases[] = {
      {"&D0", true, "", "* DTR dropped: ignored (&D0)"},
      {"&D1", true, "\r\nOK\r\n", "* DTR dropped: command mode (&D1)"},
      {"&D2", false, "\r\nNO CARRIER\r\n", "* hang-up by DTR"},
      {"&D3", false, "", "* modem reset by DTR (&D3)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.setting);
    Harness h(World());
    Command(h, std::string("ATE0") + k.setting + "\r");
    Online(h);
    h.Dtr(false);
    h.Run(1000);
    h.Dtr(true);
    h.Run(100);
    EXPECT_EQ(h.carrier(), k.carrierAfter);
    EXPECT_EQ(h.Unread(), k.answer);
    EXPECT_NE(h.Text().find(k.event), std::string::npos) << h.Text();
    if (std::string(k.setting) == "&D2") testing::ExpectGolden("dtr_hangup", h.Text());
  }
}

TEST(Modem, InputWhileDtrIsLowIsIgnored) {
  Harness h(World());
  h.Dtr(false);
  EXPECT_EQ(Command(h, "ATZ\r"), "");
  EXPECT_EQ(h.Errors(), std::vector<std::string>{"modem: input while DTR is low, ignored"});
  h.Dtr(true);
  EXPECT_EQ(Command(h, "AT\r"), "AT\r\r\nOK\r\n");
}

TEST(Modem, EscapeWithGuardTimesThenAth0) {
  Harness h(World());
  Online(h);
  h.Send("\r");  // network A's host prompt
  ASSERT_TRUE(h.WaitFor("Host Name: "));
  h.Run(1500);
  h.Send("+++");
  h.Run(999);
  EXPECT_EQ(h.Unread(), "+++");  // passed on to the far side, which echoes it
  h.Run(10);
  EXPECT_EQ(h.Unread(), "+++\r\nOK\r\n");
  EXPECT_TRUE(h.carrier());
  // In command mode with the call up: ATO goes back, +++ again, then ATH0.
  EXPECT_EQ(Command(h, "ATO\r"), "ATO\r\r\nCONNECT 2400\r\n");
  h.Run(1500);
  h.Send("+++");
  h.Run(1500);
  h.Drain();
  EXPECT_EQ(Command(h, "ATH0\r"), "ATH0\r\r\nOK\r\n");
  EXPECT_FALSE(h.carrier());
  testing::ExpectGolden("escape_and_ath0", h.Text());
}

TEST(Modem, NoEscapeWithoutTheGuardTimes) {
  struct Case {
    const char* name;
    int64_t before;  // silence before the escape characters
    const char* sent;
    int64_t gap;  // between them
  } cases[] = {
      {"no silence before", 200, "+++", 0},
      {"four of them", 1500, "++++", 0},
      {"too slow", 1500, "+++", 1100},
      {"other text", 1500, "+a+", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Harness h(World());
    Online(h);
    h.Send("X");
    h.Run(k.before);
    h.SendSlowly(k.sent, k.gap);
    h.Run(3000);
    EXPECT_EQ(h.Text().find("escape to command mode"), std::string::npos);
    EXPECT_TRUE(h.carrier());
  }
}

TEST(Modem, FlowControlFromTheTerminalHoldsTheDataBack) {
  Harness h(World());
  Online(h);
  h.service().Rts(false);
  h.Send("\r");
  h.Run(2000);
  EXPECT_EQ(h.Unread(), "");
  h.service().Rts(true);
  EXPECT_EQ(h.Unread(), "\r\nHost Name: ");
  h.Drain();
  h.Send("\x13" "C");  // XOFF, then a character whose echo must wait
  h.Run(2000);
  EXPECT_EQ(h.Unread(), "");
  h.Send("\x11");
  h.Run(10);
  EXPECT_EQ(h.Unread(), "C");
  // An XOFF left standing does not outlive the call.
  h.Send("\x13");
  h.Dtr(false);
  h.Run(10);
  EXPECT_EQ(h.Unread(), "C\r\nNO CARRIER\r\n");
}

TEST(Modem, RemoteHangUpDropsTheCarrierAndSaysNoCarrier) {
  Fixture fx = World();
  fx.faults.push_back(Fault{Fault::Drop, "connect", 1, 4000});
  Harness h(fx);
  Online(h);
  EXPECT_TRUE(h.carrier());
  h.Run(2000);
  EXPECT_FALSE(h.carrier());
  EXPECT_EQ(h.Unread(), "\r\nNO CARRIER\r\n");
  EXPECT_NE(h.Text().find("* carrier lost (fault)"), std::string::npos);
  // The modem is back in command mode.
  EXPECT_EQ(Command(h, "AT\r"), "AT\r\r\nOK\r\n");
}

TEST(Modem, StoredProfileIsLoadedAtStartAndByAtz) {
  Fixture fx = World();
  fx.modem.profile = "E0 V0 &C0";
  Harness h(fx);
  EXPECT_TRUE(h.carrier());
  EXPECT_EQ(Command(h, "AT\r"), "0\r");
  EXPECT_EQ(Command(h, "ATE1V1\r"), "\r\nOK\r\n");
  EXPECT_EQ(Command(h, "ATZ\r"), "ATZ\r0\r");
  fx.modem.profile = "E1 Y7";
  Harness bad(fx);
  EXPECT_EQ(bad.Errors(), std::vector<std::string>{"modem: the stored profile \"E1 Y7\" is not valid"});
}

}  // namespace
}  // namespace kv::hostsim
