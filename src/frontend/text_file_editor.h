#pragma once
// The text editor on a file (scripts, the CMS file and the like): F2 saves
// and goes on, F10 saves and leaves, Esc leaves and asks whether to save a
// changed text. Lines
// stay lines (no wrapping). A file emptied by the user is deleted, so an
// empty request or script file never stands for work.

#include <string>

namespace kv {

// The menu's entry point: an empty name asks for one. a and b are the
// menu's fixed arguments, unused.
void EditTextFile(const std::string& name, int a, int b);
// The forum's CMS file, saved through the request writer (its pending bit).
void CustomMessageProcessing();

}  // namespace kv
