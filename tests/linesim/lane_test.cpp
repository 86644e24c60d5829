// One direction of the simulated line: its pace, its delay, its seeded
// faults, and line-state changes kept in order with the bytes.

#include <gtest/gtest.h>

#include <functional>

#include "tools/linesim/lane.h"

namespace kv::linesim {
namespace {

struct Arrival {
  int64_t atUs;
  std::string bytes;
};

// Runs the lane's clock in 1 ms steps, noting when bytes arrive.
std::vector<Arrival> Drain(Lane& lane, int64_t untilUs) {
  std::vector<Arrival> got;
  for (int64_t t = 0; t <= untilUs; t += 1000)
    lane.Deliver(t, [&](const std::string& b) { got.push_back({t, b}); });
  return got;
}

TEST(Lane, BytesLeaveAtTheLineSpeedAndArriveAfterTheDelay) {
  LaneSettings s;
  s.bitsPerSecond = 2400;  // a byte is 10 bits: 4167 us
  s.delayMs = 50;
  Lane lane(s);
  lane.Push(std::string(240, 'a'), 0);
  EXPECT_EQ(lane.NextDueUs(), 4166 + 50000);
  std::string all;
  int64_t last = 0;
  for (const Arrival& a : Drain(lane, 2'000'000)) {
    all += a.bytes;
    last = a.atUs;
  }
  EXPECT_EQ(all, std::string(240, 'a'));
  // 240 bytes at 240 a second, plus the delay.
  EXPECT_NEAR(last, 1'050'000, 2000);
  EXPECT_TRUE(lane.Empty());
}

TEST(Lane, AQuietLineSendsTheNextByteAtOnce) {
  LaneSettings s;
  s.bitsPerSecond = 9600;
  Lane lane(s);
  lane.Push("x", 0);
  lane.Push("y", 5'000'000);  // long after x
  std::vector<Arrival> got = Drain(lane, 6'000'000);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[1].atUs, 5'001'042, 1000);
}

TEST(Lane, LineChangesTravelInOrderWithTheBytes) {
  LaneSettings s;
  s.bitsPerSecond = 2400;
  Lane lane(s);
  std::string log;
  lane.Push("NO CARRIER", 0);
  lane.PushAction([&] { log += "[DCD down]"; }, 0);
  lane.Push("!", 0);
  for (int64_t t = 0; t <= 100'000; t += 1000) lane.Deliver(t, [&](const std::string& b) { log += b; });
  EXPECT_EQ(log, "NO CARRIER[DCD down]!");
}

TEST(Lane, FaultsRepeatWithTheSeed) {
  auto run = [](uint32_t seed, uint32_t corrupt, uint32_t drop) {
    LaneSettings s;
    s.bitsPerSecond = 0;
    s.corruptPerMillion = corrupt;
    s.dropPerMillion = drop;
    s.seed = seed;
    Lane lane(s);
    std::string sent(200000, '\x55');
    lane.Push(sent, 0);
    std::string got;
    lane.Deliver(0, [&](const std::string& b) { got += b; });
    return std::make_pair(got, lane.stats());
  };
  auto [a, sa] = run(7, 1000, 0);
  auto [b, sb] = run(7, 1000, 0);
  auto [c, sc] = run(8, 1000, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  ASSERT_EQ(a.size(), 200000u);
  size_t changed = 0;
  for (char ch : a) changed += ch != '\x55';
  EXPECT_EQ(changed, sa.corrupted);  // a garbled byte always takes another value
  EXPECT_NEAR(static_cast<double>(sa.corrupted), 200.0, 60.0);

  auto [d, sd] = run(7, 0, 5000);
  EXPECT_EQ(d.size() + sd.dropped, 200000u);
  EXPECT_NEAR(static_cast<double>(sd.dropped), 1000.0, 150.0);
  EXPECT_EQ(d, std::string(d.size(), '\x55'));
}

TEST(Lane, RatesAreWrittenAsFractions) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t perMillion;
  };
  const Case cases[] = {{"0.001", true, 1000}, {"1/1000", true, 1000}, {"0", true, 0},     {"1", true, 1000000},
                        {"1e-4", true, 100},   {"2", false, 0},      {"-0.1", false, 0}, {"abc", false, 0},
                        {"1/0", false, 0},     {"", false, 0},       {"0.5x", false, 0}};
  for (const Case& c : cases) {
    uint32_t v = 12345;
    EXPECT_EQ(ParseRate(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.perMillion) << c.text;
    }
  }
}

// With packetsOnly every fault falls inside B+ packets: the text around
// them, the DLE B that opens a packet and a lone DLE in the text pass
// clean; the packet's body, its ETX and both check bytes are hit (here all
// of them).
TEST(Lane, PacketsOnlyFaultsHitTheTransfersPacketsAlone) {
  LaneSettings s;
  s.bitsPerSecond = 0;
  s.corruptPerMillion = 1000000;
  s.packetsOnly = true;
  Lane lane(s);
  const std::string text = "Forum !\x10" "0 text\r\n\x10" "B";
  const std::string packet = "1N" "data\x03" "\x12\x34";
  lane.Push(text + packet + "LIB 2 !", 0);
  std::string got;
  for (const Arrival& a : Drain(lane, 1000)) got += a.bytes;
  ASSERT_EQ(got.size(), text.size() + packet.size() + 7);
  EXPECT_EQ(got.substr(0, text.size()), text);
  for (size_t i = 0; i < packet.size(); ++i) EXPECT_NE(got[text.size() + i], packet[i]) << "packet byte " << i;
  EXPECT_EQ(got.substr(text.size() + packet.size()), "LIB 2 !");
  EXPECT_EQ(lane.stats().corrupted, packet.size());
}

}  // namespace
}  // namespace kv::linesim
