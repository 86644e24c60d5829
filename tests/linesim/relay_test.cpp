// The linesim program between a terminal's socket and the hostsim program:
// COM-port control passes through over rfc2217://, a raw tcp:// terminal
// gets its DTR raised on the far side, and garbling reaches the far end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/comms/open_port.h"
#include "platform/dos/clock.h"
#include "testutil/process.h"
#include "tests/platform/comms/real_io.h"
#include "testutil/sockets.h"
#include "testutil/temp_dir.h"

namespace kv::linesim {
namespace {

// Longest wait, in milliseconds, for a program's first line, for a polled condition or for a
// program's exit. Each wait has its own limit, so a test with several may run longer than this.
constexpr int64_t kLimitMs = 10000;

// Only the folder's path goes to hostsim, so a test declares its Fixture first: it is then
// destroyed last, after the programs that were started on it.
struct Fixture {
  Fixture() {
    dir.Write("service.txt", "answer_delay_ms = 20\npace = off\n");
    dir.Write("modem.txt", "dial 5551234 300 CONNECT 2400 network=A\n");
  }
  testutil::TempDir dir;
};

// A program of ours, started with its port read from its first line.
struct Started {
  testutil::Process process;
  // Stays -1 when the program does not start or writes no line in time, and becomes 0 when the
  // line is no number, since atoi gives 0 for it. The tests' check for a port above 0 catches
  // both.
  int port = -1;
};

std::unique_ptr<Started> Start(const std::string& bin, const std::vector<std::string>& args) {
  auto s = std::make_unique<Started>();
  testutil::ProcessSpec spec;
  spec.argv = {bin};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  // A failed start still returns an object, with its port at -1, so callers can read the port
  // without a null check.
  if (!s->process.Start(spec)) return s;
  std::string line;
  if (s->process.ReadLine(line, kLimitMs)) s->port = std::atoi(line.c_str());
  return s;
}

// hostsim on rfc2217:// with the fixture, for one terminal.
std::unique_ptr<Started> StartHost(const Fixture& fx, const std::string& transcript) {
  // Port 0 lets the system pick a free port, which Start reads back from the program's first line;
  // no fixed number can clash with another test.
  return Start(KV_HOSTSIM, {"--listen", "rfc2217://127.0.0.1:0", "--fixture", fx.dir.path(), "--transcript",
                            transcript, "--no-times", "--once"});
}

// linesim with the terminal's side on `scheme`, in front of hostsim.
std::unique_ptr<Started> StartRelay(const std::string& scheme, int hostPort, std::vector<std::string> more) {
  // The host's real port goes into these arguments, so hostsim has to be started, and its port
  // checked, before the relay.
  std::vector<std::string> args = {"--listen", scheme + "://127.0.0.1:0", "--connect",
                                   "rfc2217://127.0.0.1:" + std::to_string(hostPort), "--once"};
  args.insert(args.end(), more.begin(), more.end());
  return Start(KV_LINESIM, args);
}

// The time limit starts again with each byte: 18 * 5 ticks of the DOS clock, at about 18.2 a
// second, is some five seconds. On a timeout the text so far is returned, so the caller's
// comparison shows what did arrive. Bytes after the awaited text stay unread for the next call.
std::string ReadUntil(ComPort& port, const std::string& text) {
  std::string got;
  uint8_t c = 0;
  while (got.find(text) == std::string::npos && port.GetCharTimeout(c, 18 * 5)) got += static_cast<char>(c);
  return got;
}

// Tests the condition before the time, so one that already holds returns true at once. Idle hands
// the processor on between two tries.
bool Eventually(const std::function<bool()>& done) {
  const int64_t end = TheClock().NowMs() + kLimitMs;
  while (!done()) {
    if (TheClock().NowMs() > end) return false;
    TheClock().Idle();
  }
  return true;
}

TEST(Relay, CarriesTheComPortLinesBetweenRfc2217Ends) {
  Fixture fx;
  const std::string transcript = fx.dir / "transcript.txt";
  auto host = StartHost(fx, transcript);
  ASSERT_GT(host->port, 0);
  auto relay = StartRelay("rfc2217", host->port, {"--bps", "9600"});
  ASSERT_GT(relay->port, 0);
  {
    // The port lives only in this block. Leaving it closes the terminal's connection, which the
    // two --once programs need before the waits below can see them end.
    PortSpec spec;
    ASSERT_TRUE(ParsePortSpec("rfc2217://127.0.0.1:" + std::to_string(relay->port), spec));
    int status = 0;
    std::unique_ptr<ComPort> port = OpenSpecPort(0, spec, {}, &status);
    ASSERT_TRUE(port) << status;
    ASSERT_TRUE(port->PutString("ATZ\r"));
    EXPECT_EQ(ReadUntil(*port, "OK\r\n"), "ATZ\r\r\nOK\r\n");
    EXPECT_FALSE(port->Carrier());
    ASSERT_TRUE(port->PutString("ATDT5551234\r"));
    EXPECT_EQ(ReadUntil(*port, "CONNECT 2400\r\n"), "ATDT5551234\r\r\nCONNECT 2400\r\n");
    // The carrier is polled because over rfc2217 it is reported apart from the text, and may still
    // be on its way when CONNECT has been read.
    EXPECT_TRUE(Eventually([&] { return port->Carrier(); }));
    port->SetDtr(false);  // through the relay to the modem, which hangs up
    EXPECT_EQ(ReadUntil(*port, "NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    EXPECT_TRUE(Eventually([&] { return !port->Carrier(); }));
  }
  int code = -1;
  EXPECT_TRUE(relay->process.Wait(kLimitMs, code));
  EXPECT_TRUE(host->process.Wait(kLimitMs, code));
  // Read after both programs have ended, so that the transcript is complete.
  const std::string t = testutil::ReadFile(transcript);
  EXPECT_NE(t.find("= DTR down\n* hang-up by DTR\n"), std::string::npos) << t;
  EXPECT_EQ(t.find("\n! "), std::string::npos) << t;
}

// A raw TCP terminal: the relay holds the far side's DTR up for it.
TEST(Relay, ARawTerminalReachesAnRfc2217Service) {
  Fixture fx;
  const std::string transcript = fx.dir / "transcript.txt";
  auto host = StartHost(fx, transcript);
  ASSERT_GT(host->port, 0);
  auto relay = StartRelay("tcp", host->port, {});
  ASSERT_GT(relay->port, 0);
  int fd = testutil::ConnectLoopback(relay->port);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "ATZ\r", 4), 4);
  EXPECT_EQ(testutil::ReadFdUntil(fd, "OK\r\n"), "ATZ\r\r\nOK\r\n");
  close(fd);
  int code = -1;
  EXPECT_TRUE(relay->process.Wait(kLimitMs, code));
  EXPECT_TRUE(host->process.Wait(kLimitMs, code));
  const std::string t = testutil::ReadFile(transcript);
  // The terminal sent nothing but ATZ over a plain socket, so this DTR change can only have come
  // from the relay.
  EXPECT_NE(t.find("= DTR up\n"), std::string::npos) << t;
  EXPECT_NE(t.find("* modem reset (ATZ)"), std::string::npos) << t;
  EXPECT_EQ(t.find("\n! "), std::string::npos) << t;
}

// tcp:// both ways, every byte garbled: what reaches the far end differs in
// every byte, and the same seed garbles the same way again.
TEST(Relay, GarblesBytesOnTheWay) {
  // One listener serves both runs while the relay is started afresh each time, so its seeded
  // faults begin again from the first byte.
  testio::Listener listener;
  const int farPort = listener.port();

  std::string first;
  for (int run = 0; run < 2; ++run) {
    auto relay = Start(KV_LINESIM, {"--listen", "tcp://127.0.0.1:0", "--connect",
                                    "tcp://127.0.0.1:" + std::to_string(farPort), "--corrupt", "1", "--seed", "5",
                                    "--once"});
    ASSERT_GT(relay->port, 0);
    int term = testutil::ConnectLoopback(relay->port);
    ASSERT_GE(term, 0);
    int far = listener.Accept();
    ASSERT_GE(far, 0);
    ASSERT_EQ(write(term, "hello, far end", 14), 14);
    // Reads on until 14 bytes are there, as TCP may deliver them in pieces.
    const std::string got =
        testutil::ReadFdWhile(far, [](const std::string& g) { return g.size() < 14; });
    ASSERT_EQ(got.size(), 14u);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NE(got[i], "hello, far end"[i]);
    if (run == 0) first = got;
    else EXPECT_EQ(got, first);
    close(term);
    close(far);
    int code = -1;
    EXPECT_TRUE(relay->process.Wait(kLimitMs, code));
  }
}

TEST(Relay, RefusesWhatIsNotLoopbackOrNotALine) {
  struct Case {
    std::vector<std::string> args;
  };
  // In order: a listening address that is not loopback, a device path in place of an address, no
  // --connect, and a fault rate above 1.
  const Case cases[] = {
      {{"--listen", "tcp://10.0.0.1:0", "--connect", "tcp://127.0.0.1:1"}},
      {{"--listen", "/dev/ttyS0", "--connect", "tcp://127.0.0.1:1"}},
      {{"--listen", "tcp://127.0.0.1:0"}},
      {{"--listen", "tcp://127.0.0.1:0", "--connect", "tcp://127.0.0.1:1", "--corrupt", "3"}},
  };
  for (const Case& c : cases) {
    testutil::ProcessSpec spec;
    spec.argv = {KV_LINESIM};
    spec.argv.insert(spec.argv.end(), c.args.begin(), c.args.end());
    const testutil::ProcessResult r = testutil::RunToEnd(spec);
    ASSERT_TRUE(r.ran) << r.error;
    // The exact code is checked, after r.ran, so a program that could not be started does not
    // count as a refusal.
    EXPECT_EQ(r.exitCode, 2) << c.args[1];
  }
}

}  // namespace
}  // namespace kv::linesim
