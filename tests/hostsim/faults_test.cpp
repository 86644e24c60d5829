// Faults injected at named points, and line noise.

#include <gtest/gtest.h>

#include "tests/hostsim/client.h"
#include "testutil/hostsim_world.h"

namespace kv::hostsim {
namespace {

using testing::Client;
using testing::Harness;

// The tests' world with mail waiting and a What's New list.
Fixture World() {
  // Injects stalls, drops, delays, parity bits and noise into a fixture and checks what still
  // reaches the client. A fault names its kind, a point in the dialogue, which passing of that
  // point it strikes, and a time in milliseconds. The waits are set just short of and just past
  // the expected moment on the test clock, so a changed delay anywhere on the way can break them.
  Fixture fx = kv::testutil::HostsimWorld();
  fx.accounts[0].mailWaiting = true;
  fx.whatsNew = "What's New This Week\r\n\r\n 1 First item\r\n";
  return fx;
}

// Dials at once, without the client's reset and redial loop, so the number must answer on its
// first attempt.
void Online(Harness& h) {
  h.Send("ATDT5551234\r");
  ASSERT_TRUE(h.WaitFor("CONNECT 2400\r\n", 5000));
}

TEST(Faults, StallSilencesTheFarSideButNotTheModem) {
  Fixture fx = World();
  fx.faults.push_back(Fault{Fault::Stall, "password"});
  Harness h(fx);
  Client c(h);
  Online(h);
  ASSERT_TRUE(c.LoginA());
  h.Send("70000,100/INT\r");
  EXPECT_FALSE(h.WaitFor("Password:", 30000));
  h.Drain();
  h.Send("SECRET\r");
  h.Run(5000);
  EXPECT_EQ(h.Unread(), "");  // no echo, no greeting
  EXPECT_NE(h.Text().find("* fault: stall at password"), std::string::npos);
  // The modem still hears its escape.
  h.Run(1500);
  // A modem takes "+++" as its escape only after a spell of silence, which the run before it
  // provides.
  h.Send("+++");
  EXPECT_TRUE(h.WaitFor("OK", 2000));
}

TEST(Faults, StallForAWhileThenTheServiceGoesOn) {
  Fixture fx = World();
  // The first passing is the "ID:" after the network log-in, so LoginA still succeeds. The waits
  // of 2500 and 1000 ms then outlast the stall of 3000.
  fx.faults.push_back(Fault{Fault::Stall, "userid", 2, 3000});  // the prompt after "@?"
  Harness h(fx);
  Client c(h);
  Online(h);
  ASSERT_TRUE(c.LoginA());
  h.Send("@?\r");
  EXPECT_FALSE(h.WaitFor("ID:", 2500));
  h.Run(1000);
  h.Send("70000,100/INT\r");
  EXPECT_TRUE(h.WaitFor("Password:", 2000));
}

TEST(Faults, CarrierDropsInTheMiddleOfTheGreeting) {
  Fixture fx = World();
  fx.paceCps = -1;
  // At 240 characters a second, 150 ms let about 36 characters of the greeting through, enough for
  // "Comp" but not for "What's New".
  fx.faults.push_back(Fault{Fault::Drop, "greeting", 1, 150});
  Harness h(fx);
  Client c(h);
  Online(h);
  ASSERT_TRUE(c.LoginA());
  ASSERT_TRUE(c.Logon("70000,100", "SECRET"));
  ASSERT_TRUE(h.WaitFor("NO CARRIER", 5000));
  EXPECT_FALSE(h.carrier());
  // Part of the greeting came, the rest was cut off.
  EXPECT_NE(h.seen().find("Comp"), std::string::npos);
  EXPECT_EQ(h.seen().find("What's New"), std::string::npos);
  EXPECT_NE(h.Text().find("bytes unsent)"), std::string::npos);
}

TEST(Faults, DelaysForEveryAnswerAndForOnePoint) {
  Fixture fx = World();
  fx.faults.push_back(Fault{Fault::Delay, "*", 1, 1000});
  // The named point's delay replaces the general one: 8000 plus the reset's own 300 ms gives 8300,
  // between the two waits below. Added together they would give 9300.
  fx.faults.push_back(Fault{Fault::Delay, "reset", 1, 8000});
  Harness h(fx);
  h.Send("ATZ\r");
  EXPECT_FALSE(h.WaitFor("OK", 8200));
  EXPECT_TRUE(h.WaitFor("OK", 200));
  Online(h);
  h.Run(2000);
  h.Send("\r");
  // The host prompt's own 300 ms and the extra second.
  EXPECT_FALSE(h.WaitFor("Host Name:", 1250));
  EXPECT_TRUE(h.WaitFor("Host Name:", 100));
  h.Send("CIS\r");
  EXPECT_TRUE(h.WaitFor("CIS\r\n", 50));  // echoes are not answers
}

// What the service sends after connecting, with and without the faults.
std::string ServiceBytes(const Fixture& fx, std::string* modemResult) {
  Harness h(fx);
  h.Send("ATDT5551234\r");
  h.Run(3500);
  *modemResult = h.Unread();
  // The modem's result is taken out here, so the returned text is the far side's alone.
  h.Drain();
  h.Run(2000);
  h.Send("\r");
  h.Run(1000);
  return h.Unread();
}

TEST(Faults, BitSevenSetOnWhatCrossesTheLine) {
  std::string cleanResult, result;
  const std::string clean = ServiceBytes(World(), &cleanResult);
  ASSERT_EQ(clean, "\r\nHost Name: ");
  Fixture all = World();
  all.bit7 = Fixture::Bit7::All;
  std::string got = ServiceBytes(all, &result);
  EXPECT_EQ(result, cleanResult);  // the modem's own words are clean
  ASSERT_EQ(got.size(), clean.size());
  // The cast keeps a byte above 7Fh from turning negative before it is compared with an int.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(static_cast<uint8_t>(got[i]), clean[i] | 0x80);

  Fixture even = World();
  even.bit7 = Fixture::Bit7::Even;
  got = ServiceBytes(even, &result);
  ASSERT_EQ(got.size(), clean.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i] & 0x7F, clean[i]);
    // The count includes bit 7: 's' is 73h with five ones and arrives as F3h, while 'H', 48h with
    // two, stays as it is.
    EXPECT_EQ(__builtin_popcount(static_cast<uint8_t>(got[i])) % 2, 0);
  }
}

TEST(Faults, NoiseGarblesSomeBytesTheSameWayEveryRun) {
  std::string result;
  const std::string clean = ServiceBytes(World(), &result);
  Fixture noisy = World();
  // Half of the bytes on average. The fixed seed makes both runs garble alike.
  noisy.noisePerMillion = 500000;
  noisy.noiseSeed = 3;
  std::string a = ServiceBytes(noisy, &result);
  std::string b = ServiceBytes(noisy, &result);
  EXPECT_EQ(a, b);
  ASSERT_EQ(a.size(), clean.size());
  size_t changed = 0;
  for (size_t i = 0; i < a.size(); ++i) changed += a[i] != clean[i];
  EXPECT_GT(changed, 0u);
  EXPECT_LT(changed, a.size());
}

TEST(Faults, AStalledModemAnswersNothing) {
  Fixture fx = World();
  fx.faults.push_back(Fault{Fault::Stall, "reset"});
  Harness h(fx);
  h.Send("ATZ\r");
  EXPECT_FALSE(h.WaitFor("OK", 6000));
  h.Send("ATDT5551234\r");
  h.Run(5000);
  EXPECT_EQ(h.Unread(), "ATZ\r");  // the echo came before the stall; nothing after
  EXPECT_FALSE(h.carrier());
}

}  // namespace
}  // namespace kv::hostsim
