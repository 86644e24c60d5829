#pragma once
// The scrub of one forum section by message age: the service shows the
// section's messages older than the age one by one (newest first); those
// held by the user are skipped, those their addressee has received are
// deleted, the rest (not yet received) are skipped. A report of what was
// done is then posted back to the forum, into the report section.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class SessionWindow;

// The argument: ";"-separated section (3), report section (3) and age in
// days (3), a leading ";" dropped first. No report section: no report.
void Scrub(SessionWindow& w, std::string_view arg);

// What the service's marks in a message's header say. The marks are read
// only from the header's label zone, from its "#: " to its "Sb: " label:
// the subject (another user's text) never counts, and a header whose zone
// cannot be found (cut off in the recent-text buffer) is never deleted.
enum class ScrubMark : uint8_t { Held, Received, Unreceived };
ScrubMark ScrubMarkOf(std::string_view header);

// The header from its "#: " up to its "Sb: " label, trimmed; empty when
// either is missing. Its line ends become one blank each, so it goes out
// as one line of the report.
std::string ParseScrubLine(std::string_view header);

// The report's body lines, in order, as they are sent.
struct ScrubCounts {
  uint16_t forwarded = 0, deleted = 0, held = 0, unreceived = 0;
};
struct ScrubReportText {
  std::string section, age, startDate, startTime, endDate, endTime;
  std::string firstHeader, lastHeader;
  ScrubCounts counts;
};
std::vector<std::string> ScrubReportLines(const ScrubReportText& r);
// The post command of the report.
std::string ScrubPostLine(std::string_view section, std::string_view reportSection);

}  // namespace kv
