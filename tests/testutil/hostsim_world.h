#pragma once
// The simulated world the tests run against, defined once: in memory for
// the rigs and harnesses that drive the simulated service in-process, and
// as the fixture folder that the hostsim program reads, for the tests that
// start it. A test starts from HostsimWorld() and changes what it is about.

#include <string>

#include "tools/hostsim/fixture.h"

namespace kv::testutil {

inline constexpr const char* kWorldNumber = "5551234";
inline constexpr const char* kWorldUserId = "70000,100";
inline constexpr const char* kWorldPassword = "SECRET";

// Quick answers (100 ms) without pacing; the number kWorldNumber connects
// at 2400 bit/s to network A after 3 s; one account, kWorldUserId with
// kWorldPassword, no mail waiting, the full log-on; no What's New list.
hostsim::Fixture HostsimWorld();

// Writes the world as the files LoadFixture reads (service.txt, modem.txt,
// networks.txt, accounts.txt, faults.txt, greeting.txt, whatsnew.txt,
// menu.txt, mail.txt) into dir, which must exist. A failed write fails the test.
void WriteHostsimWorld(const hostsim::Fixture& world, const std::string& dir);

}  // namespace kv::testutil
