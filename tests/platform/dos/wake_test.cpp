/*
 * Checks how a program waits: a wait ends when a descriptor is ready, when a moment asked for with
 * WakeBy arrives, or at its own limit. A WakeSource takes part from its construction until its
 * destruction, with no call to register it. The moment asked for is shared by the whole process
 * and is used up by the next wait. The last test shows that the test clock keeps to the same rules
 * without spending real time.
 */
#include "platform/dos/wake.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <functional>

#include "platform/dos/clock.h"

namespace kv {
namespace {

// Measures real time apart from the clock under test, whose start and speed can be set through the
// environment.
double RealSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A pipe whose read end is a wake source; Woken takes in what came.
class PipeSource : public WakeSource {
 public:
  PipeSource() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~PipeSource() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int WakeFd(short& events) override {
    events = watching ? POLLIN : 0;
    return fds_[0];
  }
  // The data must be read here: bytes left in the pipe would keep it ready, and the next wait
  // would end at once.
  void Woken(short) override {
    char buf[64];
    ssize_t n = ::read(fds_[0], buf, sizeof buf);
    if (n > 0) taken.append(buf, static_cast<size_t>(n));
    if (onWoken) onWoken();
  }
  void Send(const char* text) { ASSERT_GT(::write(fds_[1], text, strlen(text)), 0); }

  bool watching = true;
  std::string taken;
  std::function<void()> onWoken;

 private:
  int fds_[2];
};

TEST(Wake, TheEarliestMomentAskedForHoldsForOneWait) {
  // Takes away any moment left by earlier code, so that the minimum below comes from these three
  // requests alone.
  TakeWakeMoment();
  WakeBy(5000);
  WakeBy(3000);
  WakeBy(9000);
  EXPECT_EQ(TakeWakeMoment(), 3000);
  // INT64_MAX means that no moment is asked for; the first call has used up the request.
  EXPECT_EQ(TakeWakeMoment(), INT64_MAX);
}

TEST(Wake, ReadySourcesAreServicedAndOnlyThoseThatAskAreWatched) {
  PipeSource a, b;
  a.Send("key");
  b.Send("byte");
  b.watching = false;  // as a port whose receive buffer is full
  // A limit of 0 looks once without waiting. The result counts only the caller's own descriptors,
  // so it is 0 although a was serviced.
  EXPECT_EQ(BlockForWake(nullptr, 0, 0), 0);
  EXPECT_EQ(a.taken, "key");
  EXPECT_EQ(b.taken, "");
  // A source that goes while another is serviced is not called.
  auto* c = new PipeSource;
  c->Send("x");
  // The byte sent to b is still unread, so b and c are ready in the same pass. Servicing b deletes
  // c, so the wait must not call c from a list made earlier.
  b.watching = true;
  b.onWoken = [&] {
    delete c;
    c = nullptr;
  };
  BlockForWake(nullptr, 0, 0);
  EXPECT_EQ(b.taken, "byte");
  EXPECT_EQ(c, nullptr);
}

TEST(Wake, TheRealClockWakesForADescriptorAndForTheMomentAskedFor) {
  PipeSource source;
  RealClock clock;
  source.Send("!");
  double start = RealSeconds();
  clock.Idle();  // would block for up to a second with nothing ready
  EXPECT_LT(RealSeconds() - start, 0.5);
  EXPECT_EQ(source.taken, "!");

  // The caller's own descriptor ends the wait too, and says it was ready.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  pollfd p{fds[0], POLLIN, 0};
  start = RealSeconds();
  EXPECT_EQ(clock.WaitFor(&p, 1, 5000), 1);
  EXPECT_TRUE(p.revents & POLLIN);
  EXPECT_LT(RealSeconds() - start, 0.5);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(Wake, KvClockRateRunsTheClockAndItsWaitsFaster) {
  struct Case {
    const char* text;
    // Rates from 1 to 1000 are taken, fractions included. Anything outside that range, text and an
    // empty value all give 1.
    double rate;
  } cases[] = {{nullptr, 1}, {"20", 20}, {"1.5", 1.5}, {"1000", 1000}, {"0.5", 1}, {"1001", 1}, {"fast", 1}, {"", 1}};
  for (const Case& c : cases) {
    if (c.text) setenv("KV_CLOCK_RATE", c.text, 1);
    else unsetenv("KV_CLOCK_RATE");
    EXPECT_EQ(ClockRateFromEnv(), c.rate) << (c.text ? c.text : "(unset)");
  }
  setenv("KV_CLOCK_RATE", "1000", 1);
  setenv("KV_NOW", "1993-03-05 07:04:09", 1);
  RealClock clock;
  // The clock reads both variables when it is made, so they can be cleared at once and do not
  // reach later tests. The rate below is still 1000.
  unsetenv("KV_CLOCK_RATE");
  unsetenv("KV_NOW");
  EXPECT_EQ(clock.Rate(), 1000);
  const int64_t t0 = clock.NowMs();
  double start = RealSeconds();
  clock.Delay(30000);  // half a minute of clock time
  EXPECT_GE(clock.NowMs() - t0, 30000);
  // The 30000 ms of clock time take about 30 ms at this rate. The bound leaves room for a busy
  // machine but stays below the 30 seconds of an unscaled wait.
  EXPECT_LT(RealSeconds() - start, 10.0) << "30 ms of real time at rate 1000";
}

TEST(Wake, AnIdleWaitEndsAtTheMomentAskedFor) {
  RealClock clock;
  const int64_t t0 = clock.NowMs();
  double start = RealSeconds();
  // The moment is given in the clock's own time, not as a length, hence the sum with t0.
  WakeBy(t0 + 40);  // well before the idle limit of a second
  clock.Idle();
  EXPECT_GE(clock.NowMs() - t0, 40);
  EXPECT_LT(RealSeconds() - start, 0.5);
}

TEST(Wake, TheTestClockNeitherBlocksNorKeepsRequests) {
  TestClock clock(1000);
  WakeBy(500000);
  clock.Idle();
  // Idle moves the test clock by one step of 10 ms and not to the moment asked for, yet it still
  // takes the request, as the next line shows.
  EXPECT_EQ(clock.NowMs(), 1010);
  EXPECT_EQ(TakeWakeMoment(), INT64_MAX);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pollfd p{fds[0], POLLIN, 0};
  EXPECT_EQ(clock.WaitFor(&p, 1, 60000), 0);
  EXPECT_EQ(clock.NowMs(), 1020) << "nothing ready: an idle step";
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  EXPECT_EQ(clock.WaitFor(&p, 1, 60000), 1);
  // A descriptor that is ready ends the wait without moving the time.
  EXPECT_EQ(clock.NowMs(), 1020);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace kv
