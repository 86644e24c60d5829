/*
 * Reports a part on standard error once per name; a static set remembers the names until the
 * program ends, so repeats return silently.
 */
#include "session/unplugged.h"

#include <cstdio>
#include <set>
#include <string>

namespace kv {

void NoteUnplugged(std::string_view what) {
  static std::set<std::string> noted;
  if (!noted.insert(std::string(what)).second) return;
  std::fprintf(stderr, "kvonline: %.*s is not plugged into this program; nothing was done\n",
               static_cast<int>(what.size()), what.data());
}

}  // namespace kv
