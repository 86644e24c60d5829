#include "platform/comms/buffered_port.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kv
