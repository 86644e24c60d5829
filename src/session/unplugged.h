#pragma once
// A part of the online session that the program running it did not plug in
// (a test rig that leaves a slot of SessionParts at its default) says so
// when it is reached: one line on standard error, once for each part.
// kvonline plugs every part.

#include <string_view>

namespace kv {

void NoteUnplugged(std::string_view what);

}  // namespace kv
