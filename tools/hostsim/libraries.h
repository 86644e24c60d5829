#pragma once
// The forums' file libraries (libraries.cpp): LIB n from the forum prompt
// or another library (a library the forum lacks leaves the user where he
// was), the library prompt "LIB n !", DIR with its short and long listings,
// name patterns and /AGE, DOW and UPL with the B+ host side, and the
// network's "pad command err" before a LIB when the fixture asks for it.
// Uploads are kept with their bytes, description and answers, and join the
// library's files.

#include <string>
#include <vector>

#include "tools/hostsim/commands.h"
#include "tools/hostsim/state_store.h"

namespace kv::hostsim {

inline constexpr const char* kForumLibraryArea = "FORUM LIBRARY";

struct LibraryUpload {
  std::string forum;
  int library = 0;
  std::string name;       // as the UPL named it
  std::string type;       // its /TYPE:
  std::string localName;  // the name given at "on your computer:"
  std::string bytes;      // what the transfer brought
  std::vector<std::string> description;
  std::vector<std::string> answers;  // title, keywords
};

void RegisterLibraries(CommandRegistry& registry);

// The uploads taken on the line so far (the world's state).
const std::vector<LibraryUpload>& LibraryUploads(StateStore& world);

}  // namespace kv::hostsim
