#pragma once
// One simulated line, as a terminal sees it: a Hayes modem (or a direct
// wire), the data networks and the service behind them, all answering from a
// fixture and all recorded in a transcript.
//
// The core has no threads and no sleeps. Its owner feeds it what arrives from
// the terminal (bytes, DTR, RTS, break) and calls Poll() whenever the clock
// (TheClock()) may have moved; NextDueMs() says when it next has something to
// do. What it sends, and the carrier, go out through a Line.
//
//   Service svc(fixture, line, transcript);
//   svc.Start();
//   svc.Input("ATZ\r");
//   clock.Advance(500); svc.Poll();

#include <cstdint>
#include <memory>
#include <string>

#include "tools/hostsim/areas.h"
#include "tools/hostsim/commands.h"
#include "tools/hostsim/core.h"
#include "tools/hostsim/fixture.h"
#include "tools/hostsim/remote.h"
#include "tools/hostsim/transcript.h"

namespace kv::hostsim {

class Service {
 public:
  // Keeps references to fixture, line and transcript; they must outlive it.
  Service(const Fixture& fixture, Line& line, Transcript& transcript,
          CommandRegistry commands = ServiceCommands());
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Sets the carrier line to its first level (and, on a direct line, starts
  // the service). Call once, before anything else.
  void Start();

  void Input(const std::string& bytes);
  void Input(const uint8_t* data, size_t n);
  void Dtr(bool up);
  void Rts(bool up);
  void Break();
  // A change the terminal made that matters only to the record (speed, framing).
  void Note(const std::string& what);

  // Runs everything that is due at the clock's present time.
  void Poll();
  // When something is next due (INT64_MAX when it waits only for input).
  int64_t NextDueMs() const;

  bool CarrierUp() const;
  Transcript& transcript() { return transcript_; }
  // What the service's areas keep for the life of the line.
  StateStore& state() { return state_; }

 private:
  const Fixture& fixture_;
  Transcript& transcript_;
  CommandRegistry commands_;
  Scheduler scheduler_;
  Output output_;
  Faults faults_;
  StateStore state_;
  World world_;
  std::unique_ptr<Front> front_;
  bool dtr_ = true;
  bool rts_ = true;
};

}  // namespace kv::hostsim
