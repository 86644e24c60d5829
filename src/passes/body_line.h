#pragma once
// Message text as the service's editors take it: one line at a time, each
// character put on the line with a short time-out while what the service
// sends meanwhile is read, and the body rule that keeps a line of text from
// being taken for an editor command.

#include <string>
#include <string_view>

namespace kv {

class SessionWindow;

// Ticks (about 3 seconds) a character may wait for room on the line.
inline constexpr uint32_t kBodyCharTimeoutTicks = 54;
// A line with its CR is at most this long; the rest is not sent.
inline constexpr size_t kBodyLineMax = 255;

// Sends the text and CR. Nothing waits for an echo. A character that cannot
// be sent within its time-out is a link failure: the carrier is checked and
// the abort hook decides (a lost letter line is never a silent gap).
void SendBodyLine(SessionWindow& w, std::string_view text);
// Reads what the service has sent meanwhile, without waiting for more.
void ReadWhatWaits(SessionWindow& w);
// A recipient or subject as it goes between double quotes: a double quote
// in it becomes a single one, so it cannot end the field early.
std::string QuotedField(std::string_view text);

// The body rule over a run of lines: a line that is not empty, does not
// begin with a blank, and begins with "/" or follows a line that ended with
// "-" gets a blank before it.
class BodyRule {
 public:
  std::string Apply(std::string_view line);
  // The next line starts a new text.
  void Reset() { prevDash_ = false; }

 private:
  bool prevDash_ = false;
};

}  // namespace kv
