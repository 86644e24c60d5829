/*
 * Collects message counts with two listing commands, seven days first and then one day, and writes
 * them as one report to the screen and the capture. Each listing is cut into lines while it
 * arrives, and ParseStatsLine files the counts under their section number. Both listings fill the
 * same table, so it must be complete before StatsTableLines adds up totals and shares.
 */
#include "passes/sysop_stats.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "passes/navigation.h"
#include "passes/screen_text.h"
#include "passes/step.h"
#include "passes/step_waits.h"
#include "passes/work_files.h"
#include "session/capture.h"

namespace kv {

namespace {

constexpr size_t kLineLength = 40;
constexpr size_t kCountsLength = 20;
constexpr size_t kNameWidth = 30;
constexpr size_t kRuleLength = 78;

// The cast keeps bytes from 0x80 up from counting as blanks where char is signed.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The result is a view into the caller's text and lives only as long as that does.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// A signed 16-bit decimal number, the whole text; false for anything else
// (a count out of range is service text like any other).
bool Int16(std::string_view s, int16_t& value) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Five digits keep v at 99999 or less, so the sum below cannot overflow. Leading zeros count
  // too: "000001" is refused.
  if (s.empty() || s.size() > 5) return false;
  int32_t v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  // Tested after the sign is applied, so -32768 passes and 32768 does not.
  if (v < INT16_MIN || v > INT16_MAX) return false;
  value = static_cast<int16_t>(v);
  return true;
}

int16_t CountOrZero(std::string_view s) {
  int16_t v = 0;
  return Int16(s, v) ? v : 0;
}

std::string Right(int64_t n, size_t width) {
  std::string s = std::to_string(n);
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// part x 100 / total with one decimal (rounded half away from zero), right
// in 5 characters; a total of 0 shows 0.0.
std::string Share(int64_t part, int64_t total) {
  std::string text = "0.0";
  if (total != 0) {
    // Integer rounding: adding the total before dividing by twice the total adds one half. For 2
    // of 3, (4000 + 3) / 6 gives 667 tenths, shown as 66.7.
    int64_t num = std::llabs(part) * 1000 * 2 + std::llabs(total);
    int64_t tenths = num / (2 * std::llabs(total));
    // The tenths come from absolute values, so the sign is worked out here; a share that rounds to
    // 0 gets no minus.
    bool negative = tenths != 0 && ((part < 0) != (total < 0));
    text = (negative ? "-" : "") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  }
  return text.size() < 5 ? std::string(5 - text.size(), ' ') + text : text;
}

void WriteLine(SessionWindow& w, const std::string& text) {
  ScreenLine(w, text);
  CaptureLine(text);
}

// One listing: the command, then each count line as it comes, a dot on the
// screen for each, up to the service prompt.
void Listing(SessionWindow& w, ActivityTable& table, const char* command, bool day) {
  w.SendLineEcho(command);
  KeptText& buffer = w.WaitBuffer();
  // A service prompt still in the buffer would end the poll before the listing came.
  buffer.clear();
  const std::string prompt = std::string(kServicePrompt);
  PollUntil(w, [&] {
    // Lines are taken at the CR; the LF after it is dropped here so that it does not begin the
    // next line.
    if (EndsWith(buffer, '\n')) buffer.pop_back();
    if (EndsWith(buffer, '\r')) {
      buffer.pop_back();
      // A view into the buffer, so the line must be parsed before the buffer is cleared below.
      std::string_view line = Trimmed(buffer.view());
      if (!line.empty() && IsDigit(line.front())) {
        ParseStatsLine(table, line, day);
        ScreenText(w, ".");
      }
      buffer.clear();
    }
    // The prompt comes without a line end, so it is looked for in the line still being received.
    return buffer.find(prompt) != std::string::npos;
  });
  ScreenLine(w, "");
}

}  // namespace

// Splits the line at its last "(". From "12 General (15/230)" come section 12, the name "General"
// and the counts 15 and 230, stored for the day or the week as the flag says.
void ParseStatsLine(ActivityTable& table, std::string_view line, bool day) {
  std::string_view s = line.substr(0, kLineLength);
  int16_t n = 0;
  // Two characters are read and trimmed, so "5 " is section 5. The range test also protects the
  // table index below.
  if (!Int16(Trimmed(s.substr(0, 2)), n) || n < 0 || n >= kActivitySections) return;
  s.remove_prefix(std::min<size_t>(2, s.size()));
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  std::string_view counts = s;
  std::string_view name;
  // Searching from the end leaves earlier parentheses inside the name.
  size_t open = s.rfind('(');
  if (open != std::string_view::npos && open >= 1) {
    counts = s.substr(open, kCountsLength);
    name = Trimmed(s.substr(0, open));
  }
  SectionActivity& entry = table[static_cast<size_t>(n)];
  // An entry that gets no name here still takes the counts, but the report passes over it as not
  // in use.
  if (entry.name.empty()) entry.name = std::string(name);
  while (!counts.empty() && !IsDigit(counts.front())) counts.remove_prefix(1);
  while (!counts.empty() && !IsDigit(counts.back())) counts.remove_suffix(1);
  // Without a slash the only number is the second count, and the first becomes 0.
  size_t slash = counts.find('/');
  std::string_view first = slash == std::string_view::npos ? std::string_view() : counts.substr(0, slash);
  std::string_view second = slash == std::string_view::npos ? counts : counts.substr(slash + 1);
  (day ? entry.dayFirst : entry.weekFirst) = CountOrZero(first);
  (day ? entry.daySecond : entry.weekSecond) = CountOrZero(second);
}

std::vector<std::string> StatsTableLines(const ActivityTable& table) {
  // 32-bit totals: 21 sections of 16-bit counts cannot overflow them.
  int32_t dayFirst = 0, daySecond = 0, weekFirst = 0, weekSecond = 0;
  for (const SectionActivity& e : table) {
    if (!e.InUse()) continue;
    dayFirst += e.dayFirst;
    daySecond += e.daySecond;
    weekFirst += e.weekFirst;
    weekSecond += e.weekSecond;
  }
  const std::string rule(kRuleLength, '-');
  std::vector<std::string> lines = {
      "Message statistics:",
      "    Section                                Day                  Week",
      rule,
  };
  for (int n = 0; n < kActivitySections; ++n) {
    const SectionActivity& e = table[static_cast<size_t>(n)];
    if (!e.InUse()) continue;
    std::string name = e.name;
    if (name.size() < kNameWidth) name.resize(kNameWidth, ' ');
    std::string line = Right(n, 2) + " " + name;
    // A section with no messages that day gets blanks of the same width, 6 + 6 + 2 + 5 + 4 = 23,
    // so the week columns stay in line.
    if (e.dayFirst != 0 || e.daySecond != 0)
      line += Right(e.dayFirst, 6) + Right(e.daySecond, 6) + " (" + Share(e.daySecond, daySecond) + "%)  ";
    else
      line += std::string(23, ' ');
    if (e.weekFirst != 0 || e.weekSecond != 0)
      line += Right(e.weekFirst, 6) + Right(e.weekSecond, 6) + " (" + Share(e.weekSecond, weekSecond) + "%)";
    lines.push_back(line);
  }
  lines.push_back(rule);
  // The 33 blanks stand for the number, a space and the 30-character name; the 11 stand for the
  // day's share with its brackets and gaps.
  lines.push_back(std::string(33, ' ') + Right(dayFirst, 6) + Right(daySecond, 6) + std::string(11, ' ') +
                  Right(weekFirst, 6) + Right(weekSecond, 6));
  return lines;
}

void SysOpStatistics(SessionWindow& w) {
  ActivityTable table{};
  ScreenText(w, "\r\n");
  ScreenLine(w, "<Getting SysOp Statistics...>");
  w.SetFlag(kDisplayOff, true);
  SelectSections(w, "ALL");
  Listing(w, table, "MESS;SEL DAYS:7", false);
  w.SendLine("T");
  // The prompt that answers the "T" is used up here; otherwise it could end the next listing's
  // poll early.
  WaitServicePrompt(w);
  Listing(w, table, "MESS;SEL DAYS:1", true);

  // When the name would be too long no file is opened here, and the report still goes on to the
  // screen.
  if (std::optional<std::string> mes = VisitWorkFile(work_ext::kMessages)) OpenCapture(*mes, true, false);
  PassMode mode = w.StoredPassMode();
  if (mode != PassMode::Auto1 && mode != PassMode::SingleForum1)
    CaptureMessageHeader("\r\n#: 0 S0/Announcement", "SysOp Message Activity Report");
  std::vector<std::string> lines = StatsTableLines(table);
  // The totals line ends with a line end of its own: an empty line follows.
  lines.back() += "\r\n";
  for (const std::string& line : lines) WriteLine(w, line);
  WriteLine(w, "");
  OpenCapture("", false, false);
  w.SendLineEcho("T");
  w.SetFlag(kDisplayOff, false);
  WaitServicePrompt(w);
}

}  // namespace kv
