#pragma once
// A forum's section and library names, from its SEC file (the service's
// answer to "NAM;1;2;T" as captured). Only the libraries are kept.

#include <list>
#include <string>
#include <string_view>

namespace kv {

inline constexpr size_t kLibraryEntryWidth = 25;

// Library entries: the line trimmed, a blank put in front of a one-digit
// number so that numbers align, cut to 25 characters.
std::list<std::string>& LibraryList();

// Reads a SEC file into LibraryList (emptied first); false only when the
// file cannot be opened.
bool LoadSectionLists(std::string_view fileName);

}  // namespace kv
