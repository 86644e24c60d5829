#pragma once
// The pieces every part of the simulated world shares: the Line toward the
// terminal, a scheduler on the program's clock, the paced output queue, and
// the fault points. Nothing here runs on its own: the owner feeds input and
// calls Poll() with the clock moved on.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/clock.h"
#include "tools/hostsim/fixture.h"
#include "tools/hostsim/state_store.h"
#include "tools/hostsim/transcript.h"

namespace kv::hostsim {

// What the simulated modem (or direct line) drives toward the terminal.
class Line {
 public:
  virtual ~Line() = default;
  virtual void Send(const std::string& bytes) = 0;
  virtual void SetCarrier(bool up) = 0;  // DCD
};

int64_t NowMs();

class Scheduler {
 public:
  using Id = uint64_t;  // 0 is never a timer
  Id At(int64_t ms, std::function<void()> fn);
  Id After(int64_t ms, std::function<void()> fn) { return At(NowMs() + ms, std::move(fn)); }
  void Cancel(Id& id);  // and sets it to 0
  // Runs every timer that is due, in due order (also those that come due
  // from timers run meanwhile).
  void RunDue();
  int64_t NextDue() const;  // INT64_MAX when none

 private:
  std::map<std::pair<int64_t, Id>, std::function<void()>> timers_;
  Id next_ = 1;
};

// Who queued a piece of output: the modem's own answers go out at once at the
// terminal's speed; everything from across the connection is paced at the
// connection's speed and goes through the noise and bit 7 faults.
enum class Source { Modem, Remote };

class Output {
 public:
  Output(Line& line, Transcript& transcript, const Fixture& fixture);
  // Queues bytes. notBeforeMs holds them back until then; endOfAnswer closes
  // the transcript's run after them; a tag lets them be dropped unsent.
  void Queue(Source source, std::string bytes, int64_t notBeforeMs, bool endOfAnswer, int tag = 0);
  void SetRate(int cps) { cps_ = cps; }  // 0: no pacing
  // Flow control from the terminal: RTS dropped or XOFF holds everything back.
  enum Hold { kRtsHold = 1, kXoffHold = 2 };
  void SetHold(Hold why, bool on);
  // Drops what is not yet sent: everything from the remote side, or one tag.
  size_t DropRemote();
  size_t DropTag(int tag);
  bool Idle() const { return queue_.empty(); }
  // Runs fn once the queue has emptied (at once when it is empty).
  void WhenDrained(std::function<void()> fn) { drained_.push_back(std::move(fn)); }
  // Sends what is due and runs the drained callbacks when the queue is empty.
  void Pump();
  int64_t NextDue() const;

 private:
  struct Entry {
    Source source;
    std::string bytes;
    size_t pos = 0;
    int64_t notBefore = 0;
    bool endOfAnswer = false;
    int tag = 0;
  };
  uint8_t Garble(uint8_t b);
  void Deliver();  // sends what is due, without running the drained callbacks

  Line& line_;
  Transcript& transcript_;
  const Fixture& fixture_;
  template <typename Pred>
  size_t DropWhere(Pred drop);
  uint32_t NextRandom();
  std::deque<Entry> queue_;
  std::vector<std::function<void()>> drained_;
  int cps_ = 0;
  int holds_ = 0;
  int64_t nextFreeUs_ = 0;
  uint32_t rng_;
};

// The named points at which faults.txt can act. Each layer (the modem, and
// what lies across the connection) stalls on its own.
enum class Layer { Modem, Remote };

class Faults {
 public:
  Faults(const Fixture& fixture, Transcript& transcript) : fixture_(fixture), transcript_(transcript) {}
  struct Action {
    int64_t extraDelayMs = 0;
    bool drop = false;
    int64_t dropAfterMs = 0;
  };
  // Called as the world passes a point; counts it and says what to do.
  Action Pass(const std::string& point, Layer layer);
  bool Stalled(Layer layer) const;
  int64_t EveryAnswerDelayMs() const;

 private:
  const Fixture& fixture_;
  Transcript& transcript_;
  std::map<std::string, int> counts_;
  int64_t stalledUntil_[2] = {-1, -1};  // -1 not stalled; INT64_MAX for good
};

// The shared context of one simulated line.
struct World {
  const Fixture& fixture;
  Transcript& transcript;
  Scheduler& scheduler;
  Output& output;
  Faults& faults;
  // What the service's areas keep for the life of the line (StateStore).
  StateStore& state;
};

// Calendar texts of the service: "14:23", "12-Mar-91", "Tuesday".
std::string ServiceTime();
std::string ServiceDate();
// The same date text for any day (a file's, a message's).
std::string ServiceDate(const DosDate& date);
std::string ServiceDay();

}  // namespace kv::hostsim
