/*
 * Reports each distinct text once per process by remembering it in a set that is never cleared.
 */
#include "session/seam.h"

#include <cstdio>
#include <set>
#include <string>

namespace kv {

void NoteSeam(std::string_view what) {
  static std::set<std::string> noted;
  if (!noted.insert(std::string(what)).second) return;
  std::fprintf(stderr, "kvonline: %.*s is not built yet; nothing was done\n", static_cast<int>(what.size()),
               what.data());
}

}  // namespace kv
