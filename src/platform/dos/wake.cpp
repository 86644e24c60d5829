/*
 * Keeps the list of registered wake sources and runs the poll() that watches them together with
 * the caller's descriptors. Sources enter and leave the list in their constructor and destructor;
 * each wait asks them anew for a descriptor and events, then hands the ready ones what poll()
 * reported.
 */
#include "platform/dos/wake.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

namespace kv {

namespace {

// Built at first use, so a source that is a static object can register whatever the initialization
// order.
std::vector<WakeSource*>& Sources() {
  static std::vector<WakeSource*> sources;
  return sources;
}

bool Registered(const WakeSource* s) {
  const auto& all = Sources();
  return std::find(all.begin(), all.end(), s) != all.end();
}

}  // namespace

WakeSource::WakeSource() { Sources().push_back(this); }

WakeSource::~WakeSource() {
  auto& all = Sources();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

int64_t TakeWakeMoment() { return std::exchange(detail::gWakeMoment, INT64_MAX); }

int BlockForWake(pollfd* extra, size_t extraCount, int64_t timeoutMs) {
  std::vector<pollfd> fds(extra, extra + extraCount);
  std::vector<WakeSource*> watched;
  for (WakeSource* s : Sources()) {
    short events = 0;
    int fd = s->WakeFd(events);
    if (fd < 0 || events == 0) continue;
    fds.push_back(pollfd{fd, events, 0});
    // Keeps step with fds: watched[i] belongs to fds[extraCount + i], and a skipped source has a
    // place in neither.
    watched.push_back(s);
  }
  // poll() takes an int, so 3,000,000,000 ms becomes 2,147,483,647.
  int timeout = timeoutMs < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeoutMs, INT_MAX));
  int rc = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout);
  if (rc < 0) return -1;  // a signal, most likely: the caller looks round
  int ready = 0;
  for (size_t i = 0; i < extraCount; ++i) {
    extra[i].revents = fds[i].revents;
    if (fds[i].revents) ++ready;
  }
  for (size_t i = 0; i < watched.size(); ++i) {
    short revents = fds[extraCount + i].revents;
    // A source serviced before may have closed another.
    if (revents && Registered(watched[i])) watched[i]->Woken(revents);
  }
  return ready;
}

void ServiceWakeSources() { BlockForWake(nullptr, 0, 0); }

}  // namespace kv
