#pragma once
// The files in the forums' libraries, from libraries.txt in the fixture
// folder (see README.md): for each file its forum, library, name, type,
// date, uploader, description and bytes; and the two switches of the
// library dialogues (network errors before LIB, transfers skipped).

#include <string>
#include <vector>

namespace kv::hostsim {

struct LibraryFile {
  std::string forum;  // upper case, as in forums.txt
  int library = 0;
  std::string name;   // upper case
  std::string type = "Bin";
  int year = 1994, month = 1, day = 1;
  std::string user = "70000,1";  // who uploaded it
  std::vector<std::string> description;
  std::string bytes;
};

struct LibraryFixture {
  std::vector<LibraryFile> files;
  // The next so many LIB commands get the network's "pad command err"
  // instead of an answer.
  int padErrors = 0;
  // false: DOW and UPL answer their whole dialogue but start no B+
  // transfer (an upload then holds no bytes).
  bool transfers = true;
};

// Reads libraries.txt (a missing file leaves the fixture as it is); files
// named by bytes= are read from the fixture folder. False with a message
// naming file and line on the first malformed line.
bool LoadLibraryFixture(const std::string& dir, LibraryFixture& libraries, std::string& error);

// Days since 1 January 1970 of a calendar date.
int64_t DayNumber(int year, int month, int day);

}  // namespace kv::hostsim
