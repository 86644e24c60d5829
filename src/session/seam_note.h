#pragma once
// A place where a later piece of the program will plug in writes one line
// to stderr when it is reached, so a run shows what it skipped.

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Writes "kvonline: <what>: not built yet, nothing done" and keeps the text.
void NoteSeam(std::string_view what);
// What was noted so far (for the tests), and forgetting it.
const std::vector<std::string>& SeamNotes();
void ClearSeamNotes();

}  // namespace kv
