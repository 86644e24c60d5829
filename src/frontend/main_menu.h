#pragma once
// The front end's main procedure: everything between the start-up and the
// shut-down (the main menu and its commands).

namespace kv {

// Runs until the user quits; the exit procedures follow.
void RunFrontEnd();

}  // namespace kv
