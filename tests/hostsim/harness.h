#pragma once
// Drives a hostsim Service the way a terminal program would, on the test
// clock: send bytes, let time pass, wait for text to arrive.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "tools/hostsim/service.h"

namespace kv::hostsim::testing {

class RecordingLine : public Line {
 public:
  void Send(const std::string& bytes) override { received += bytes; }
  void SetCarrier(bool up) override { carrier = up; }
  std::string received;
  bool carrier = false;
};

class Harness {
 public:
  // Starts the clock at a fixed moment so greetings are the same every run.
  explicit Harness(const Fixture& fixture, CommandRegistry commands = ServiceCommands())
      : clock_(CivilToMs(1991, 3, 12, 14, 23, 0)), fixture_(fixture) {
    SetClock(&clock_);
    transcript_ = std::make_unique<kv::hostsim::Transcript>();
    service_ = std::make_unique<Service>(fixture_, line_, *transcript_, std::move(commands));
    service_->Start();
  }
  ~Harness() {
    service_.reset();
    SetClock(nullptr);
  }

  // Bytes all at once, as a put-string does.
  void Send(const std::string& bytes) { service_->Input(bytes); }
  // One character every gapMs, as a slow sender does.
  void SendSlowly(const std::string& bytes, int64_t gapMs) {
    for (char c : bytes) {
      service_->Input(std::string(1, c));
      Run(gapMs);
    }
  }
  void Dtr(bool up) { service_->Dtr(up); }

  // Lets ms pass in 10 ms steps.
  void Run(int64_t ms) {
    int64_t end = clock_.NowMs() + ms;
    while (clock_.NowMs() < end) {
      clock_.Advance(std::min<int64_t>(10, end - clock_.NowMs()));
      service_->Poll();
    }
  }
  // Waits until text has arrived since the last wait (or the start); false
  // after maxMs. What arrived is kept in seen().
  bool WaitFor(const std::string& text, int64_t maxMs = 30000) {
    int64_t end = clock_.NowMs() + maxMs;
    for (;;) {
      size_t at = line_.received.find(text, mark_);
      if (at != std::string::npos) {
        seen_ = line_.received.substr(mark_, at + text.size() - mark_);
        mark_ = at + text.size();
        return true;
      }
      if (clock_.NowMs() >= end) return false;
      Run(10);
    }
  }
  // Waits for whichever of the texts arrives first; its index, or -1 after maxMs.
  int WaitForOneOf(const std::vector<std::string>& texts, int64_t maxMs) {
    int64_t end = clock_.NowMs() + maxMs;
    for (;;) {
      int best = -1;
      size_t bestEnd = std::string::npos;
      for (size_t i = 0; i < texts.size(); ++i) {
        size_t at = line_.received.find(texts[i], mark_);
        if (at != std::string::npos && at + texts[i].size() < bestEnd) {
          best = static_cast<int>(i);
          bestEnd = at + texts[i].size();
        }
      }
      if (best >= 0) {
        seen_ = line_.received.substr(mark_, bestEnd - mark_);
        mark_ = bestEnd;
        return best;
      }
      if (clock_.NowMs() >= end) return -1;
      Run(10);
    }
  }
  // Waits for any character at all (as a get with time-out does).
  bool WaitForAny(int64_t maxMs) {
    int64_t end = clock_.NowMs() + maxMs;
    while (line_.received.size() <= mark_) {
      if (clock_.NowMs() >= end) return false;
      Run(10);
    }
    mark_ = line_.received.size();
    return true;
  }
  // Reads and drops what has arrived so far.
  void Drain() { mark_ = line_.received.size(); }
  const std::string& seen() const { return seen_; }
  std::string Unread() const { return line_.received.substr(mark_); }

  bool carrier() const { return line_.carrier; }
  std::string Text(bool withTimes = false) { return transcript_->Text(withTimes); }
  std::vector<std::string> Errors() { return transcript_->ErrorTexts(); }
  TestClock& clock() { return clock_; }
  Service& service() { return *service_; }

 private:
  TestClock clock_;
  Fixture fixture_;
  RecordingLine line_;
  std::unique_ptr<kv::hostsim::Transcript> transcript_;
  std::unique_ptr<Service> service_;
  size_t mark_ = 0;
  std::string seen_;
};

}  // namespace kv::hostsim::testing

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testutil/files.h"

namespace kv::hostsim::testing {

// Compares a transcript with tests/hostsim/golden/NAME.txt. With
// KV_UPDATE_GOLDEN set the file is rewritten instead (review the diff).
inline void ExpectGolden(const std::string& name, const std::string& actual) {
  std::string path = kv::testutil::SourcePath("tests/hostsim/golden/" + name + ".txt");
  if (std::getenv("KV_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "differs from " << path;
}

}  // namespace kv::hostsim::testing
