#include "passes/body_line.h"

#include "session/session_window.h"

namespace kv {

void ReadWhatWaits(SessionWindow& w) {
  while (w.Port().CharReady()) w.PollSession();
}

std::string QuotedField(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '"') c = '\'';
  return out;
}

void SendBodyLine(SessionWindow& w, std::string_view text) {
  std::string line(text.substr(0, kBodyLineMax - 1));
  line += '\r';
  ReadWhatWaits(w);
  for (char c : line) {
    if (!w.Port().PutCharTimeout(static_cast<uint8_t>(c), kBodyCharTimeoutTicks)) {
      // The line is stuck: the hook asks or aborts. Declined, the rest of
      // the line is still tried, and each stuck character asks again.
      w.HandleAbort();
    }
    ReadWhatWaits(w);
  }
}

std::string BodyRule::Apply(std::string_view line) {
  std::string out(line);
  if (!line.empty() && line.front() != ' ' && (line.front() == '/' || prevDash_)) out.insert(out.begin(), ' ');
  prevDash_ = !line.empty() && line.back() == '-';
  return out;
}

}  // namespace kv
