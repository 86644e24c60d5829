#pragma once
// The strict-script mode: when the fixture holds a script, every line typed
// at the service's prompts after the log-on is compared with the script's
// next expected line. A match sends that line's replies; the first line
// that differs is an error in the transcript naming the script line and
// what it expected, and the service stops answering (no echo either). When
// the script has run out, the service's own commands answer again.

#include <string>

#include "tools/hostsim/commands.h"
#include "tools/hostsim/fixture.h"
#include "tools/hostsim/state_store.h"

namespace kv::hostsim {

void RegisterStrictScript(CommandRegistry& registry);

// How the script went: empty when there is none or it ran to its end;
// otherwise where it stopped ("... expected ..., got ...") or the first
// line that never came.
std::string StrictScriptFault(const Fixture& fixture, const StateStore& state);

}  // namespace kv::hostsim
