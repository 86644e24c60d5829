#pragma once
// The whole simulated service: the standard commands and every area the
// fixture can fill (forums now; messages, libraries, mail and the other
// services join here, each from its own files), and the strict script that
// can stand in front of them all.
//
// Each area has one Register function that adds its commands, GO targets
// and prompts to a registry; ServiceCommands calls them in turn.

#include "tools/hostsim/commands.h"

namespace kv::hostsim {

CommandRegistry ServiceCommands();

}  // namespace kv::hostsim
