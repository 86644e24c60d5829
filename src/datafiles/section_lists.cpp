/*
 * Reads library names from a captured text into one process-wide list. Heading lines switch a flag
 * on and off, and numbered lines are kept only while it is on.
 */
#include "datafiles/section_lists.h"

#include <new>

#include "platform/dos/files.h"

namespace kv {
namespace {

// Cuts control characters as well as blanks; the unsigned cast keeps bytes from 0x80 up from
// counting as negative.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::list<std::string>& LibraryList() {
  static std::list<std::string> list;
  return list;
}

bool LoadSectionLists(std::string_view fileName) {
  LibraryList().clear();
  TextReader reader;
  if (reader.Open(fileName) != 0) return false;
  bool inLibraries = false;
  std::string line;
  while (reader.ReadLine(line)) {
    std::string_view text = Trim(line);
    if (text.empty()) continue;
    if (text.starts_with("Message Sections Avail")) {
      inLibraries = false;
    } else if (text.starts_with("Libraries Avail")) {
      inLibraries = true;
    } else if (text[0] >= '0' && text[0] <= '9' && inLibraries) {
      std::string entry(text);
      // "1 General" becomes " 1 General", while "12 Tools" stays; the added blank counts towards
      // the 25 characters.
      if (entry.size() > 1 && entry[1] == ' ') entry.insert(entry.begin(), ' ');
      if (entry.size() > kLibraryEntryWidth) entry.resize(kLibraryEntryWidth);
      try {
        LibraryList().push_back(std::move(entry));
      } catch (const std::bad_alloc&) {
        // Out of memory ends the reading, but the entries so far stay and the result is still
        // true.
        break;
      }
    }
  }
  reader.Close();
  return true;
}

}  // namespace kv
