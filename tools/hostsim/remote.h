#pragma once
// What lies across a connection (a data network and the service behind it)
// and how it reaches the line: the Call it talks through, and the Front (a
// modem or a direct wire) that the terminal's line plugs into.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "tools/hostsim/core.h"

namespace kv::hostsim {

// The connection as seen from the far side.
class Call {
 public:
  virtual ~Call() = default;
  // Sends text toward the terminal after delayMs (queued behind what is
  // already waiting). endOfAnswer closes the transcript's run after it; a
  // nonzero tag lets Unsay() drop the part not yet sent.
  virtual void Say(const std::string& text, int64_t delayMs, bool endOfAnswer, int tag = 0) = 0;
  virtual size_t Unsay(int tag) = 0;
  // Clears the call once everything said so far has gone out.
  virtual void HangUp(const std::string& why) = 0;
  // Clears it after afterMs, cutting off whatever is unsent then (a line fault).
  virtual void Drop(const std::string& why, int64_t afterMs) = 0;
};

// The far side of a call.
class Remote {
 public:
  virtual ~Remote() = default;
  virtual void Start() = 0;  // the call is up
  virtual void Input(uint8_t byte) = 0;
  virtual void Break() {}
  // True while what the terminal types is a secret (a password).
  virtual bool SecretInput() const { return false; }
};

using RemoteFactory = std::function<std::unique_ptr<Remote>(NetworkKind, Call&)>;

// What the terminal's line plugs into.
class Front {
 public:
  virtual ~Front() = default;
  virtual void Start() = 0;
  virtual void Input(uint8_t byte) = 0;
  virtual void Dtr(bool up) = 0;
  virtual void Break() = 0;
  virtual bool SecretInput() const = 0;
  virtual bool CarrierUp() const = 0;
};

// Timers that die with their owner: whatever is still pending when the owner
// goes away is cancelled, so no timer outlives the object it calls into.
class TimerSet {
 public:
  explicit TimerSet(Scheduler& s) : scheduler_(s) {}
  ~TimerSet() { CancelAll(); }
  TimerSet(const TimerSet&) = delete;
  TimerSet& operator=(const TimerSet&) = delete;
  Scheduler::Id After(int64_t ms, std::function<void()> fn) {
    auto live = std::make_shared<Scheduler::Id>(0);
    Scheduler::Id id = scheduler_.After(ms, [this, live, fn = std::move(fn)] {
      ids_.erase(*live);
      fn();
    });
    *live = id;
    ids_.insert(id);
    return id;
  }
  void Cancel(Scheduler::Id& id) {
    if (id == 0) return;
    ids_.erase(id);
    scheduler_.Cancel(id);
  }
  void CancelAll() {
    for (Scheduler::Id id : ids_) {
      Scheduler::Id copy = id;
      scheduler_.Cancel(copy);
    }
    ids_.clear();
  }

 private:
  Scheduler& scheduler_;
  std::set<Scheduler::Id> ids_;
};

}  // namespace kv::hostsim
