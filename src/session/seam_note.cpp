/*
 * Keeps every note in a function-local list, repeats included, and prints each one as it arrives.
 */
#include "session/seam_note.h"

#include <cstdio>

namespace kv {

namespace {
std::vector<std::string>& Notes() {
  static std::vector<std::string> notes;
  return notes;
}
}  // namespace

void NoteSeam(std::string_view what) {
  Notes().emplace_back(what);
  // The precision bounds the print, since a string_view need not be null-terminated.
  std::fprintf(stderr, "kvonline: %.*s: not built yet, nothing done\n", static_cast<int>(what.size()),
               what.data());
}

const std::vector<std::string>& SeamNotes() { return Notes(); }
void ClearSeamNotes() { Notes().clear(); }

}  // namespace kv
