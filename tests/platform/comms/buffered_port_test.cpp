#include "platform/comms/buffered_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/comms/test_clock.h"

namespace kv {
namespace {

// A device that delivers a few bytes and then fails.
class FailingDriver : public LineDriver {
 public:
  long Read(uint8_t* buf, size_t n) override {
    if (delivered_) return -1;
    delivered_ = true;
    size_t k = std::min<size_t>(n, 2);
    for (size_t i = 0; i < k; ++i) buf[i] = 'a' + i;
    return static_cast<long>(k);
  }
  long Write(const uint8_t*, size_t) override { return 0; }
  bool SetLine(const LineSettings& line) override { return line.baud != 0; }
  void SetDtr(bool) override {}
  void SetRts(bool) override {}
  bool Carrier() override { return true; }
  bool Cts() override { return true; }
  bool Dsr() override { return true; }
  void Break(uint32_t) override {}
  bool SetFlow(FlowControl) override { return false; }

 private:
  bool delivered_ = false;
};

TEST(BufferedPort, DeviceFailureIsReportedOnceAndEndsWaitsAtOnce) {
  ScopedTestClock tc;
  BufferedPort port(0, {}, std::make_unique<FailingDriver>());
  std::vector<int> reported;
  port.SetErrorProc([&](ComPort&, int& code) {
    reported.push_back(code);
    code %= 10000;  // the procedure may change its copy; the port keeps the recorded code
  });
  uint8_t c;
  ASSERT_TRUE(port.GetChar(c));
  EXPECT_EQ(c, 'a');
  ASSERT_TRUE(port.GetChar(c));
  EXPECT_EQ(c, 'b');
  EXPECT_EQ(reported, std::vector<int>{12921});

  int64_t t0 = tc.clock.NowMs();
  EXPECT_FALSE(port.GetCharTimeout(c, 18 * 30));
  EXPECT_FALSE(port.PutCharTimeout('x', 18 * 30)) << "the device takes nothing";
  EXPECT_LT(tc.clock.NowMs() - t0, 100);
  EXPECT_EQ(port.LastStatus(), 12921);
  EXPECT_EQ(reported.size(), 1u);

  EXPECT_FALSE(port.SetLine(LineSettings{0, 'N', 8, 1}));
  EXPECT_EQ(port.LastStatus(), 12934);
  EXPECT_EQ(port.Line().baud, 2400u) << "a refused setting leaves the old one";
}

TEST(BufferedPort, UnbufferedPutWaitsForTheBufferToEmpty) {
  ScopedTestClock tc;
  class SlowDriver : public FailingDriver {
   public:
    long Read(uint8_t*, size_t) override { return 0; }
    // Takes one byte every 100 ms of clock time.
    long Write(const uint8_t*, size_t) override {
      if (TheClock().NowMs() < next_) return 0;
      next_ = TheClock().NowMs() + 100;
      ++taken;
      return 1;
    }
    int taken = 0;
    int64_t next_ = 0;
  };
  auto driver = std::make_unique<SlowDriver>();
  SlowDriver* slow = driver.get();
  BufferedPort port(0, {}, std::move(driver));
  port.SetBuffered(false);
  int64_t t0 = tc.clock.NowMs();
  for (char ch : std::string("abcd")) ASSERT_TRUE(port.PutChar(static_cast<uint8_t>(ch)));
  // Each put after the first waited for the byte before it to go.
  EXPECT_EQ(slow->taken, 3);
  EXPECT_EQ(tc.clock.NowMs() - t0, 200);
  EXPECT_EQ(port.OutBuffUsed(), 1u);
  tc.clock.Advance(100);
  EXPECT_EQ(port.OutBuffUsed(), 0u);
}

// A device that takes `room` bytes more (then none until it gets more room)
// and delivers `incoming`; it records every write.
class BlockDriver : public FailingDriver {
 public:
  long Read(uint8_t* buf, size_t n) override {
    size_t k = std::min(n, incoming.size());
    std::copy_n(incoming.begin(), k, buf);
    incoming.erase(0, k);
    return static_cast<long>(k);
  }
  long Write(const uint8_t* buf, size_t n) override {
    size_t k = std::min(n, room);
    room -= k;
    if (k > 0) {
      line.append(reinterpret_cast<const char*>(buf), k);
      writes.push_back(k);
    }
    return static_cast<long>(k);
  }
  std::string incoming, line;
  std::vector<size_t> writes;
  size_t room = 1 << 20;
};

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 % 251);
  return s;
}

TEST(BufferedPort, BlocksGoToTheLineInPiecesAndComeFromItAsTheyAreReady) {
  ScopedTestClock tc;
  auto driver = std::make_unique<BlockDriver>();
  BlockDriver* d = driver.get();
  PortOptions options;
  options.rxBufferSize = options.txBufferSize = 4096;
  BufferedPort port(0, options, std::move(driver));

  // A string longer than the buffer: whole buffers to the line, not bytes.
  const std::string text = Pattern(10000);
  ASSERT_TRUE(port.PutString(text));
  EXPECT_TRUE(d->line == text);
  EXPECT_EQ(d->writes, (std::vector<size_t>{4096, 4096, 1808}));

  // A line that takes a little and then nothing: the rest waits in order,
  // a block is taken as far as there is room, and nothing is lost.
  d->line.clear();
  d->room = 1000;
  const std::string more = Pattern(6000);
  EXPECT_EQ(port.PutBlock(reinterpret_cast<const uint8_t*>(more.data()), 5000), 5000u);
  EXPECT_EQ(port.PutBlock(reinterpret_cast<const uint8_t*>(more.data()) + 5000, 1000), 96u);
  EXPECT_EQ(port.OutBuffUsed(), 4096u);
  d->room = 1 << 20;
  EXPECT_EQ(port.OutBuffUsed(), 0u);
  EXPECT_TRUE(d->line == more.substr(0, 5096));

  // Unbuffered, a block waits for the bytes before it.
  port.SetBuffered(false);
  d->room = 0;
  ASSERT_TRUE(port.PutChar('x'));
  const uint8_t y = 'y';
  EXPECT_EQ(port.PutBlock(&y, 1), 0u);
  d->room = 2;
  EXPECT_EQ(port.PutBlock(&y, 1), 1u);
  EXPECT_EQ(d->line.substr(5096), "xy");

  // Received: as much as is ready, beyond the buffer's size, in order.
  d->incoming = Pattern(6000);
  std::string got(10000, '\0');
  got.resize(port.GetBlock(reinterpret_cast<uint8_t*>(got.data()), got.size()));
  EXPECT_TRUE(got == Pattern(6000));
  EXPECT_EQ(port.BytesReceived(), 6000);
  uint8_t c;
  EXPECT_EQ(port.GetBlock(&c, 1), 0u);
  EXPECT_EQ(port.LastStatus(), 0) << "an empty block read records no status";
}

}  // namespace
}  // namespace kv
