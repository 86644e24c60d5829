#pragma once
// The services of the simulated world that are not forums, from
// services.txt in the fixture folder (see README.md): each one's GO word,
// its title, and how many pages asking to continue come before its menu.

#include <string>
#include <vector>

namespace kv::hostsim {

struct GoServiceSpec {
  std::string name;  // upper case, as GO names it
  std::string title;
  int pages = 0;     // pages that end in "Press <CR> to continue :" (odd) or "... continue:" (even)
};

// Lines "service NAME PAGES TITLE" (the title a bare text or quoted);
// a missing file is no service at all. False with file and line named on a
// malformed line.
bool LoadServicesFixture(const std::string& path, std::vector<GoServiceSpec>& services, std::string& error);

}  // namespace kv::hostsim
