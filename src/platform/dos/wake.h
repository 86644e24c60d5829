#pragma once
// What a waiting program wakes for. Every loop that finds nothing to do
// waits through the clock (TheClock().Idle()); the real clock then blocks in
// poll() here, the one blocking wait of the program, until one of the
// registered descriptors is ready, a signal comes, or the earliest moment
// some code asked to be woken at has come.
//
// A wake source is what an interrupt handler was on DOS: the open serial
// port and the terminal's input register themselves, and when their
// descriptor is ready they move what came into their own buffers, so that
// a loop waiting for something else does not find the descriptor ready
// again and again. A source asks for no events while it cannot take any
// (a full receive buffer), and then nothing wakes for it.
//
// Timers ask for their moment themselves: a timer found not yet expired
// calls WakeBy with its end, so the next wait ends in time for the loop to
// see it expire. A request holds for the next wait only; a loop asks anew
// every time round.

#include <poll.h>

#include <cstddef>
#include <cstdint>

namespace kv {

class WakeSource {
 public:
  WakeSource();
  virtual ~WakeSource();
  WakeSource(const WakeSource&) = delete;
  WakeSource& operator=(const WakeSource&) = delete;

  // The descriptor to watch and the poll() events to wake for now; a
  // negative descriptor or no events: nothing to wake for at the moment.
  virtual int WakeFd(short& events) = 0;
  // The descriptor was ready (`revents` as poll() gave them): take in what
  // came. Never waits.
  virtual void Woken(short revents) = 0;
};

namespace detail {
inline int64_t gWakeMoment = INT64_MAX;
}  // namespace detail
// The next wait ends by this moment of TheClock() (milliseconds). Inline: a
// wait in a burst of text asks at every character.
inline void WakeBy(int64_t clockMs) {
  if (clockMs < detail::gWakeMoment) detail::gWakeMoment = clockMs;
}
// The earliest moment asked for since the last call (INT64_MAX: none), and
// the requests are forgotten.
int64_t TakeWakeMoment();

// The blocking wait: poll() on `extra` (the caller's own descriptors, whose
// revents it reads afterwards) and on the registered sources, for at most
// `timeoutMs` of real time (negative: no limit). Sources found ready are
// serviced. Returns what poll() returned for `extra`: the count of its ready
// descriptors, 0 when none, -1 when the wait was interrupted or failed.
int BlockForWake(pollfd* extra, size_t extraCount, int64_t timeoutMs);
// Services the sources that are ready now, without waiting.
void ServiceWakeSources();

}  // namespace kv
