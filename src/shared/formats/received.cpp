/*
 * Recognizes the structural lines of a received-message file by prefix, length or marker, builds
 * the block that opens a mail retrieval, and sorts message files into kinds by name.
 */
#include "shared/formats/received.h"

#include "shared/formats/markers.h"
#include "shared/formats/text.h"

namespace kv {

// With a 9-character date and an 8-character time this is 29 bytes; SomBlock adds the last two.
std::string SomCaptureText(std::string_view date, std::string_view time) {
  std::string text = "\r\n ";
  text += kSomMarker;
  text += '|';
  text += date;
  text += '|';
  text += time;
  text += "\r\n";
  return text;
}

std::string SomBlock(std::string_view date, std::string_view time) { return SomCaptureText(date, time) + "\r\n"; }

bool IsSomLine(std::string_view line) { return HasSom(line); }

bool IsMailStartLine(std::string_view line) {
  return line.starts_with("Date:  ") && line.size() >= 25 && line.size() <= 31;
}

bool IsForumStartLine(std::string_view line) { return line.starts_with("#: "); }
bool IsForumVisitLine(std::string_view line) { return line.starts_with("#: 0 S0/Forum Header Ann"); }
bool IsSubjectLine(std::string_view line) { return line.starts_with("Sb: "); }

bool IsQuickScanHeaderLine(std::string_view line) {
  if (line.empty() || line[0] < '0' || line[0] > '9') return false;
  const size_t colon = line.find(':');
  // Positions count from 0 here, so "1234567:" still passes with its colon at 7 and "12345678:"
  // does not.
  return colon != std::string_view::npos && colon >= 1 && colon <= 7;
}

MessageKind MessageKindOf(std::string_view fileName) {
  std::string_view ext = ExtensionOf(fileName);
  std::string_view base = StemOf(fileName);
  // REP is decided before the base name, so CISMAIL.REP is PendingReplies and not MailFolder.
  if (SameTextIgnoringCase(ext, "REP")) return MessageKind::PendingReplies;
  bool mes = SameTextIgnoringCase(ext, "MES");
  if (SameTextIgnoringCase(base, "CISMAIL")) return mes ? MessageKind::Mail : MessageKind::MailFolder;
  return mes ? MessageKind::ForumMessages : MessageKind::ForumFolder;
}

}  // namespace kv
