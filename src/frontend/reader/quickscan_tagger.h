#pragma once
// The QuickScan tagger: the header lines of a forum's QS file in a list;
// the user tags the messages to fetch, and each tag becomes a GET line that
// reads that message by its number in the next pass. Messages the GET file
// already asks for show as requested and stay so.
//
// Keys: arrows, PgUp/PgDn, Home/End move; Space, Enter or Ins tags and
// untags (and moves down), "+" tags every header, "-" clears the tags; Esc
// leaves, asking first whether to request the tagged messages.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct QuickScanHeader {
  std::string line;    // as the file holds it (at most 255 characters)
  std::string number;  // the digits before its ":"; empty when not all digits
};

// The header lines of a QS file, in order; the DOS error of reading it.
int ReadQuickScanHeaders(std::string_view qsPath, std::vector<QuickScanHeader>& headers);
// The message numbers the GET file's read lines ask for (none when it is
// missing).
std::set<std::string> RequestedNumbers(std::string_view getPath);
// Appends a read line for each number; the DOS error (the file as it was
// on a failure).
int AppendGetRequests(std::string_view getPath, const std::vector<std::string>& numbers);

// The main menu's entry point: tags the headers of the forum's QS file.
// Requests written set the forum's GET pending bit and save its record.
void TagQuickScanList(const std::string& qsPath);

}  // namespace kv
