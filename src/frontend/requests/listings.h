#pragma once
// The library listings that the scans left in a forum's directory (S<n>,
// L<n> and U<n> files), the file names picked from their lines, and the
// tagged files added to the forum's download and abstract requests.

#include <string>
#include <string_view>
#include <vector>

#include "datafiles/forum_record.h"
#include "frontend/requests/request_writers.h"

namespace kv {

struct ListingFile {
  std::string path;
  char kind = 'S';      // S short, L long, U new files
  std::string library;  // as the extension gives it
};

// The forum's listings of the given kinds ("S" or "LU"), by library number.
std::vector<ListingFile> ListingFiles(const ForumRecord& forum, std::string_view kinds);

// The file name a listing line begins with ("PROG.ZIP/Bin ..." gives
// "PROG.ZIP"); empty when the line does not begin with one: a name holds a
// "." or is followed by "/" and its type.
std::string ListedFileName(std::string_view line);

// The files added to the DL (local name: the service's) or SLR requests of
// the forum, each once; requests already there stay.
RequestWrite TagDownloads(ForumNode& forum, std::string_view library, const std::vector<std::string>& files);
RequestWrite TagAbstracts(ForumNode& forum, std::string_view library, const std::vector<std::string>& files);

}  // namespace kv
