#pragma once
// The SysOp's message-activity report: the message counts of every section
// over the last seven days and the last day, as the service lists them,
// and a table of them with each section's share, appended to the forum's
// MES file where the front end shows it as a message.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class SessionWindow;

// One message section's counts (sections 0 to 20). The counts are the
// service's, read as signed 16-bit numbers; an entry is in use when it has
// a name.
struct SectionActivity {
  std::string name;  // 40 at most; the first name listed stays
  int16_t dayFirst = 0, daySecond = 0;
  int16_t weekFirst = 0, weekSecond = 0;
  bool InUse() const { return !name.empty(); }
};
inline constexpr int kActivitySections = 21;
using ActivityTable = std::array<SectionActivity, kActivitySections>;

// One line of the service's listing: the section number in its first two
// characters, the name, then "(first/second)". Lines that do not name a
// section from 0 to 20 leave the table as it was.
void ParseStatsLine(ActivityTable& table, std::string_view line, bool day);

// The report's lines as written, without their line ends: the two header
// lines and a rule, a line for each section in use, a rule and the totals
// (which the report follows with an empty line of its own). A column whose
// second counts total 0 shows a share of 0.0.
std::vector<std::string> StatsTableLines(const ActivityTable& table);

// The whole report: the two listings, then the table on the screen and
// into the MES file (with a header of its own in a 2nd pass).
void SysOpStatistics(SessionWindow& w);

}  // namespace kv
