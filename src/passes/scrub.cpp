/*
 * Walks a section's messages in a dialogue with the service and deletes those marked as received.
 * Scrub builds a ScrubRun from its argument; Run selects the section, starts the scan, calls
 * NextMessage until it returns false, and then posts the report. NextMessage takes each header
 * from the pass buffer, classifies it with ScrubMarkOf and counts the outcome in report_, which
 * ScrubReportLines later turns into text. ScrubMarkOf and ParseScrubLine share LabelZone, so both
 * judge the same part of a header.
 */
#include "passes/scrub.h"

#include <optional>
#include <vector>

#include "passes/body_line.h"
#include "passes/message_maintenance.h"
#include "passes/screen_text.h"
#include "passes/step.h"
#include "session/session_window.h"
#include "shared/dates.h"
#include "shared/formats/text.h"
#include "shared/helpers.h"

namespace kv {

namespace {

constexpr std::string_view kHeaderLabel = "#: ";
constexpr std::string_view kSubjectLabel = "Sb: ";

enum class ScanAnswer : uint8_t { Over = 1, Message = 2 };
enum class DeleteAnswer : uint8_t { Deleted = 1, Question = 2, Over = 3 };

// The header's text between its "#: " and its "Sb: "; nothing when either
// is missing.
std::optional<std::string_view> LabelZone(std::string_view header) {
  size_t hash = header.find(kHeaderLabel);
  if (hash == std::string_view::npos) return std::nullopt;
  // The search starts at the "#: ", so an earlier "Sb: " is not taken for the zone's end.
  size_t sb = header.find(kSubjectLabel, hash);
  if (sb == std::string_view::npos) return std::nullopt;
  return header.substr(hash, sb - hash);
}

std::string Count(uint16_t n) {
  // Pads to four columns: 7 gets three blanks before it, while 12345 keeps all its digits.
  std::string s = std::to_string(n);
  return s.size() < 4 ? std::string(4 - s.size(), ' ') + s : s;
}

class ScrubRun {
 public:
  // With ";12;3;30" the section is 12, the report section 3 and the age 30. Longer fields are cut
  // to three characters.
  ScrubRun(SessionWindow& w, std::string_view arg) : w_(w) {
    if (arg.starts_with(';')) arg.remove_prefix(1);
    section_ = NthField(arg, 1).substr(0, 3);
    reportSection_ = NthField(arg, 2).substr(0, 3);
    report_.age = NthField(arg, 3).substr(0, 3);
    report_.section = section_;
  }

  void Run() {
    SetReadPauseOnce(w_);
    w_.SendLineEcho("SS " + section_);
    w_.WaitForText("!");
    report_.startDate = DateString();
    report_.startTime = TimeString();
    w_.SendLineEcho("MESS;SCA REV DAYS:" + report_.age + " PRO");
    while (NextMessage()) {
    }
    w_.SendLine("M");
    WaitServicePrompt(w_);
    Report();
  }

 private:
  bool NextMessage() {
    // The previous message's text must go first, or an old mark in it could decide the fate of
    // this message.
    w_.PassBuffer().clear();
    w_.AddPrompt(kServicePrompt, ScanAnswer::Over);
    w_.AddPrompt("<SK>ip:", ScanAnswer::Message);
    // Returns before the headers are stored, so the text in front of the closing service prompt is
    // not taken for a message.
    if (w_.WaitForPrompt<ScanAnswer>() == ScanAnswer::Over) return false;
    std::string header = w_.PassBuffer().str();
    if (firstPending_) {
      report_.firstHeader = header;
      firstPending_ = false;
    }
    report_.lastHeader = header;
    ScrubCounts& n = report_.counts;
    switch (ScrubMarkOf(header)) {
      case ScrubMark::Held:
        ++n.held;
        ScreenLine(w_, "  (" + std::to_string(n.held) + " - Message on HOLD skipped)");
        // An empty line moves the scan on and leaves the message in place.
        w_.SendLine("");
        return true;
      case ScrubMark::Received: {
        ++n.deleted;
        ScreenLine(w_, "  (" + std::to_string(n.deleted) + " [" + report_.age + "])");
        w_.SendLineEcho("DEL");
        w_.AddPrompt("Deleted", DeleteAnswer::Deleted);
        w_.AddPrompt("want to delete?", DeleteAnswer::Question);
        w_.AddPrompt(kServicePrompt, DeleteAnswer::Over);
        // A service prompt instead of a confirmation means the scan is over, and false ends Run's
        // loop. After "Y" nothing more is awaited here: the next NextMessage waits for what
        // follows.
        switch (w_.WaitForPrompt<DeleteAnswer>()) {
          case DeleteAnswer::Question: w_.SendLineEcho("Y"); return true;
          case DeleteAnswer::Over: return false;
          case DeleteAnswer::Deleted: return true;
        }
        return true;
      }
      case ScrubMark::Unreceived:
        ScreenLine(w_, "  (Unreceived message skipped)");
        ++n.unreceived;
        w_.SendLine("");
        return true;
    }
    return true;
  }

  void Report() {
    // Without a report section the scrub ends here, its deletions done and nothing posted.
    if (reportSection_.empty()) return;
    w_.SendLine("COMP");
    w_.WaitForText("EXIT");
    w_.PauseTicks(18);
    report_.endDate = DateString();
    report_.endTime = TimeString();
    BodyRule rule;
    for (const std::string& line : ScrubReportLines(report_)) SendBodyLine(w_, rule.Apply(line));
    w_.SendLine(ScrubPostLine(section_, reportSection_));
    WaitServicePrompt(w_);
  }

  SessionWindow& w_;
  std::string section_, reportSection_;
  ScrubReportText report_;
  bool firstPending_ = true;
};

}  // namespace

ScrubMark ScrubMarkOf(std::string_view header) {
  std::optional<std::string_view> zone = LabelZone(header);
  // A header without a zone counts as unreceived, which makes NextMessage skip it.
  if (!zone) return ScrubMark::Unreceived;
  // The hold mark is tested first, so a message carrying both "(H)" and "(X)" is kept.
  if (zone->find("(H)") != std::string_view::npos) return ScrubMark::Held;
  if (zone->find("(X)") != std::string_view::npos) return ScrubMark::Received;
  return ScrubMark::Unreceived;
}

std::string ParseScrubLine(std::string_view header) {
  // The zone found below is a view into this string, so the string has to live as long as the loop
  // reads from it.
  std::string text = TrimText(header);
  std::optional<std::string_view> zone = LabelZone(text);
  if (!zone) return "";
  // A line end and the blanks around it become one blank.
  std::string out;
  bool lineEnd = false;
  for (char c : TrimText(*zone)) {
    if (c == '\r' || c == '\n') {
      // Blanks before the line end are taken back here and those after it are skipped below. "#:
      // 12 S3 \r\n  Jo" thus becomes "#: 12 S3 Jo", with CR and LF together giving one blank.
      lineEnd = true;
      while (!out.empty() && out.back() == ' ') out.pop_back();
      continue;
    }
    if (lineEnd && c == ' ') continue;
    if (lineEnd) out += ' ';
    lineEnd = false;
    out += c;
  }
  return out;
}

std::vector<std::string> ScrubReportLines(const ScrubReportText& r) {
  std::vector<std::string> lines = {
      "",
      "  **Kivra Scrub Report**",
      "  Scrub initiated in Section " + r.section + ", " + r.startDate + "  " + r.startTime,
      "  Scrubbing Age: " + r.age + " days",
      "",
  };
  // Messages come newest first, so the last header seen is the oldest and opens the range, and the
  // first one closes it. A scan that met no message leaves both empty, and the range is left out.
  std::string from = ParseScrubLine(r.lastHeader);
  if (!from.empty()) {
    lines.insert(lines.end(), {"  Scrubbed from message:", "  " + from, ""});
    std::string through = ParseScrubLine(r.firstHeader);
    if (!through.empty()) lines.insert(lines.end(), {"  through message:", "  " + through, ""});
  }
  lines.insert(lines.end(), {
                                "        Forwarded: " + Count(r.counts.forwarded) + " message(s)",
                                "          Deleted: " + Count(r.counts.deleted) + " message(s)",
                                "    Skipped(HOLD): " + Count(r.counts.held) + " message(s)",
                                "  Skipped(unrecd): " + Count(r.counts.unreceived) + " message(s)",
                                "",
                                "  Scrub completed " + r.endDate + "  " + r.endTime,
                                "",
                            });
  return lines;
}

std::string ScrubPostLine(std::string_view section, std::string_view reportSection) {
  return "/POST TO:\"Report\" SUB:\"Scrub report, sec " + std::string(section) + "\" SEC:" +
         std::string(reportSection);
}

void Scrub(SessionWindow& w, std::string_view arg) { ScrubRun(w, arg).Run(); }

}  // namespace kv
