// The simulated line inside one process, between a terminal's port and the
// simulated service on the test clock.

#include <gtest/gtest.h>

#include "platform/comms/dce_end.h"
#include "platform/dos/clock.h"
#include "tools/hostsim/dce_service.h"
#include "tools/linesim/sim_line.h"

namespace kv::linesim {
namespace {

std::string ReadUntil(ComPort& port, const std::string& text, uint32_t ticks = 36) {
  std::string got;
  uint8_t c = 0;
  while (got.find(text) == std::string::npos && port.GetCharTimeout(c, ticks)) got += static_cast<char>(c);
  return got;
}

TEST(SimulatedLine, TheServiceAnswersAtTheLinesPace) {
  TestClock clock(1000000);
  clock.SetIdleStep(1);
  SetClock(&clock);
  {
    hostsim::Fixture fx;
    fx.paceCps = 0;  // the line paces, not the service
    fx.modem.okDelayMs = 0;
    fx.modem.dials["5551234"] = {{300, "CONNECT 2400", hostsim::NetworkKind::A}};
    hostsim::Transcript transcript;
    InProcessLine line = MakeInProcessLine();
    LaneSettings s;
    s.bitsPerSecond = 2400;
    s.delayMs = 20;
    SimulatedLine sim(*line.dce, Both(s));
    hostsim::DceService service(sim, fx, transcript);
    ComPort& port = *line.dte;

    const int64_t t0 = clock.NowMs();
    ASSERT_TRUE(port.PutString("ATZ\r"));
    EXPECT_EQ(ReadUntil(port, "OK\r\n"), "ATZ\r\r\nOK\r\n");
    // 4 bytes there at 240 a second and the delay, the modem's reset time,
    // then the 6 bytes of the answer and the delay back (the echo overlaps).
    const int64_t took = clock.NowMs() - t0;
    const int64_t expected = (4 + 6) * 1000 / 240 + 2 * 20 + fx.modem.resetDelayMs;
    EXPECT_GE(took, expected - 2);
    EXPECT_LT(took, expected + 20);

    ASSERT_TRUE(port.PutString("ATDT5551234\r"));
    EXPECT_EQ(ReadUntil(port, "CONNECT 2400\r\n", 18 * 5), "ATDT5551234\r\r\nCONNECT 2400\r\n");
    // The carrier rises after the text that announced it has arrived.
    EXPECT_TRUE(port.Carrier());
    port.SetDtr(false);
    EXPECT_EQ(ReadUntil(port, "NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(port.Carrier());
    const std::string t = transcript.Text(false);
    EXPECT_NE(t.find("= DTR down\n* hang-up by DTR\n"), std::string::npos) << t;
    EXPECT_EQ(sim.toFar().stats().bytes, 4u + 12u);
  }
  SetClock(nullptr);
}

TEST(SimulatedLine, GarbledBytesReachTheFarEnd) {
  TestClock clock(1000000);
  SetClock(&clock);
  {
    InProcessLine line = MakeInProcessLine();
    LaneSettings s;
    s.bitsPerSecond = 0;
    s.corruptPerMillion = 1000000;  // every byte
    SimulatedLine sim(*line.dce, Both(s));
    std::string got;
    sim.SetService([&] {
      DteEvent ev;
      while (sim.NextEvent(ev))
        if (ev.kind == DteEvent::Kind::Data) got += ev.data;
    });
    ASSERT_TRUE(line.dte->PutString("hello"));
    line.dte->Poll();
    ASSERT_EQ(got.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_NE(got[i], "hello"[i]);
  }
  SetClock(nullptr);
}

}  // namespace
}  // namespace kv::linesim
