/*
 * Drives what depends on time in the simulated service: timed callbacks, paced and garbled output,
 * and scripted faults. Nothing here sleeps; the NextDue methods say when to come back, and RunDue
 * and Pump then do what has fallen due. Output sends one queue strictly in order to both the line
 * and the transcript. Faults counts visits to named points and returns an action to the caller.
 */
#include "tools/hostsim/core.h"

#include <climits>
#include <cstdio>

#include "platform/dos/clock.h"

namespace kv::hostsim {

int64_t NowMs() { return TheClock().NowMs(); }

Scheduler::Id Scheduler::At(int64_t ms, std::function<void()> fn) {
  Id id = next_++;
  // The id is part of the key, so timers due at the same millisecond run in the order they were
  // set.
  timers_.emplace(std::make_pair(ms, id), std::move(fn));
  return id;
}

// The map is ordered by time, so the id has to be searched for. Zeroing the caller's id makes a
// second Cancel do nothing, and a timer that has already run is simply not found.
void Scheduler::Cancel(Id& id) {
  if (id == 0) return;
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->first.second == id) {
      timers_.erase(it);
      break;
    }
  }
  id = 0;
}

void Scheduler::RunDue() {
  while (!timers_.empty() && timers_.begin()->first.first <= NowMs()) {
    // The entry is moved out and erased before the call, so the callback may set or cancel timers
    // freely. One set for a time already reached runs in this same loop, so a repeating callback
    // must choose a later time.
    auto fn = std::move(timers_.begin()->second);
    timers_.erase(timers_.begin());
    fn();
  }
}

int64_t Scheduler::NextDue() const { return timers_.empty() ? INT64_MAX : timers_.begin()->first.first; }

Output::Output(Line& line, Transcript& transcript, const Fixture& fixture)
    : line_(line), transcript_(transcript), fixture_(fixture), rng_(fixture.noiseSeed ? fixture.noiseSeed : 1) {}

void Output::Queue(Source source, std::string bytes, int64_t notBeforeMs, bool endOfAnswer, int tag) {
  // An empty entry is still queued when it ends an answer, so that the end is marked in its proper
  // place.
  if (bytes.empty() && !endOfAnswer) return;
  // After a quiet spell the next paced byte may go at once, not in arrears.
  if ((queue_.empty() || holds_) && nextFreeUs_ < NowMs() * 1000) nextFreeUs_ = NowMs() * 1000;
  queue_.push_back(Entry{source, std::move(bytes), 0, notBeforeMs, endOfAnswer, tag});
  // What is due now goes out now, so an echo is on the line (and in the
  // transcript) before anything the echoed character sets off.
  Deliver();
}

template <typename Pred>
size_t Output::DropWhere(Pred drop) {
  size_t n = 0;
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (drop(*it)) {
      // Only unsent bytes count: an entry of 10 bytes with 4 already out adds 6.
      n += it->bytes.size() - it->pos;
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  // The entry that would have ended the answer may be among those erased, so the end is marked
  // here.
  transcript_.Out("", true);
  return n;
}

size_t Output::DropRemote() {
  return DropWhere([](const Entry& c) { return c.source == Source::Remote; });
}

size_t Output::DropTag(int tag) {
  return DropWhere([tag](const Entry& c) { return c.tag == tag; });
}

// A xorshift generator: the same fixture gives the same noise every run.
uint32_t Output::NextRandom() {
  // Xorshift never leaves zero, which is why the constructor replaces a zero seed with 1.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return rng_;
}

// Line noise and a stuck eighth bit, for bytes that crossed the connection.
uint8_t Output::Garble(uint8_t b) {
  if (fixture_.noisePerMillion > 0 && NextRandom() % 1000000u < static_cast<uint32_t>(fixture_.noisePerMillion)) {
    b = static_cast<uint8_t>(NextRandom() & 0x7F);
  }
  switch (fixture_.bit7) {
    case Fixture::Bit7::Off: break;
    case Fixture::Bit7::All: b |= 0x80; break;
    case Fixture::Bit7::Even: {
      int ones = __builtin_popcount(b & 0x7F);
      // The eighth bit makes the count of ones even: 0x43 has three and becomes 0xC3, while 0x41
      // has two and stays.
      if (ones & 1) b |= 0x80;
      break;
    }
  }
  return b;
}

void Output::Pump() {
  Deliver();
  if (queue_.empty() && !drained_.empty() && !holds_) {
    // The list is moved out first, so a callback that asks to be told again waits for a later
    // Pump.
    auto fns = std::move(drained_);
    drained_.clear();
    for (auto& fn : fns) fn();
  }
}

void Output::SetHold(Hold why, bool on) {
  if (on) holds_ |= why;
  else holds_ &= ~why;
  // Each reason for holding is its own bit, and output resumes only when the last one is cleared.
  if (!holds_) Deliver();
}

void Output::Deliver() {
  if (holds_) return;
  const int64_t now = NowMs();
  const int64_t nowUs = now * 1000;
  while (!queue_.empty()) {
    Entry& e = queue_.front();
    // An entry that is not yet due also blocks those behind it, whatever their source, which keeps
    // the order.
    if (now < e.notBefore) break;
    std::string chunk;
    if (e.source == Source::Modem || cps_ <= 0) {
      chunk = e.bytes.substr(e.pos);
      e.pos = e.bytes.size();
    } else {
      const int64_t stepUs = 1000000 / cps_;
      if (nextFreeUs_ < e.notBefore * 1000) nextFreeUs_ = e.notBefore * 1000;
      // At 240 bytes a second a step is 4166 us. With nextFreeUs_ at 0 and the clock at 10 ms,
      // three bytes go out and the next is free at 12498 us.
      while (e.pos < e.bytes.size() && nextFreeUs_ <= nowUs) {
        chunk += e.bytes[e.pos++];
        nextFreeUs_ += stepUs;
      }
    }
    // Garbling comes before both the line and the transcript, so the two show the same bytes.
    if (e.source == Source::Remote)
      for (char& c : chunk) c = static_cast<char>(Garble(static_cast<uint8_t>(c)));
    bool done = e.pos >= e.bytes.size();
    if (!chunk.empty()) line_.Send(chunk);
    transcript_.Out(chunk, done && e.endOfAnswer);
    if (!done) break;
    queue_.pop_front();
  }
}

int64_t Output::NextDue() const {
  if (holds_) return INT64_MAX;
  if (queue_.empty()) return drained_.empty() ? INT64_MAX : NowMs();
  const Entry& e = queue_.front();
  if (e.source == Source::Modem || cps_ <= 0) return e.notBefore;
  // Rounded up, since 12498 us must give 13 ms; at 12 ms the byte would not be free yet and the
  // caller would wake for nothing.
  int64_t next = (nextFreeUs_ + 999) / 1000;
  return next > e.notBefore ? next : e.notBefore;
}

Faults::Action Faults::Pass(const std::string& point, Layer layer) {
  Action a;
  // The count rises on each visit, so a fault fires only on its exact occurrence, the first being
  // 1. Several faults may match one visit, and their delays add up.
  int n = ++counts_[point];
  for (const Fault& f : fixture_.faults) {
    if (f.point != point || f.occurrence != n) continue;
    switch (f.kind) {
      case Fault::Stall:
        // A stall without a duration lasts for good.
        stalledUntil_[static_cast<int>(layer)] = f.ms > 0 ? NowMs() + f.ms : INT64_MAX;
        transcript_.Event("fault: stall at " + point + (f.ms > 0 ? " for " + std::to_string(f.ms) + " ms" : ""));
        break;
      case Fault::Drop:
        a.drop = true;
        a.dropAfterMs = f.ms;
        transcript_.Event("fault: carrier drop at " + point +
                          (f.ms > 0 ? " after " + std::to_string(f.ms) + " ms" : ""));
        break;
      case Fault::Delay:
        a.extraDelayMs += f.ms;
        transcript_.Event("fault: answer at " + point + " delayed " + std::to_string(f.ms) + " ms");
        break;
    }
  }
  return a;
}

bool Faults::Stalled(Layer layer) const {
  int64_t until = stalledUntil_[static_cast<int>(layer)];
  return until >= 0 && NowMs() < until;
}

int64_t Faults::EveryAnswerDelayMs() const {
  int64_t d = 0;
  // Delays for the point "*" count whatever their occurrence says.
  for (const Fault& f : fixture_.faults)
    if (f.kind == Fault::Delay && f.point == "*") d += f.ms;
  return d;
}

namespace {
struct Civil {
  DosDate date;
  DosTime time;
  // One clock reading fills both fields, so date and time cannot straddle midnight.
  Civil() { MsToCivil(NowMs(), date, time); }
};
}  // namespace

std::string ServiceTime() {
  Civil c;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", c.time.hour, c.time.minute);
  return buf;
}

std::string ServiceDate() { return ServiceDate(Civil().date); }

std::string ServiceDate(const DosDate& date) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[16];
  // The month must be 1 to 12, as it indexes the table; 7 March 2024 gives "07-Mar-24".
  std::snprintf(buf, sizeof buf, "%02d-%s-%02d", date.day, kMonths[date.month - 1], date.year % 100);
  return buf;
}

std::string ServiceDay() {
  static const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return kDays[Civil().date.dayOfWeek];
}

}  // namespace kv::hostsim
