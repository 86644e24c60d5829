#pragma once
// A terminal at the service's prompt, for the tests of the service's
// areas: the tests' world with a dial that outlasts the client's wait, the
// log-on up to the service prompt, and one line with its answer.

#include <gtest/gtest.h>

#include <string>

#include "tests/hostsim/client.h"
#include "testutil/hostsim_world.h"

namespace kv::hostsim::testing {

// The tests' world, its dial past the client's wait after the dial command.
inline Fixture ServiceWorld() {
  Fixture fx = kv::testutil::HostsimWorld();
  fx.modem.dials[kv::testutil::kWorldNumber][0].delayMs = 8000;
  return fx;
}

// Dials, logs on and waits for the service prompt.
inline void LogOn(Harness& h) {
  Client c(h);
  ASSERT_EQ(c.DialAttempt(kv::testutil::kWorldNumber), "CONNECT 2400");
  ASSERT_TRUE(c.LoginA()) << h.Text();
  ASSERT_TRUE(c.Logon(kv::testutil::kWorldUserId, kv::testutil::kWorldPassword));
  ASSERT_TRUE(h.WaitFor("!\a"));
  h.Drain();
}

// Sends a line and returns everything up to the text that ends the answer.
inline std::string Say(Harness& h, const std::string& line, const std::string& until) {
  h.Send(line + "\r");
  EXPECT_TRUE(h.WaitFor(until)) << line << "\n" << h.Text();
  return h.seen();
}

}  // namespace kv::hostsim::testing
