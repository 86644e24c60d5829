/*
 * Turns lines of the request files into commands, requests and records for the steps to carry out.
 * The single-line parsers first decide whether a line counts at all and only then whether it is
 * bad, so a comment or foreign line is skipped even when it holds a control character. Fields are
 * picked by position and cut to fixed lengths. Uploads span several lines, so NextUploadRecord
 * pulls them from the reader itself and uses the same checks.
 */
#include "passes/request_lines.h"

#include "passes/work_files.h"
#include "shared/formats/markers.h"
#include "shared/formats/text.h"
#include "shared/helpers.h"

namespace kv {

namespace {

// Zero is left out on purpose of the test: a line starting with "0" is skipped, not called bad.
bool IsDigit1To9(char c) { return c >= '1' && c <= '9'; }

std::string Cut(std::string_view text, size_t cap) { return std::string(text.substr(0, cap)); }

// Library numbers: trimmed, cut, then leading zeros removed.
std::string LibraryField(std::string_view field, size_t cap) {
  // The cut comes before the zeros go, so leading zeros use up the cap: with a cap of 3, "0012"
  // becomes "001" and then "1".
  return WithoutLeadingZeros(Cut(TrimText(field), cap));
}

LineUse Bad(std::string reasonText, std::string& reason) {
  reason = std::move(reasonText);
  return LineUse::Bad;
}

}  // namespace

std::string BadLineReason(const TextLine& line, std::string_view trimmed) {
  // Length is tested first, so a line with both faults is reported as too long.
  if (line.cut) return "is longer than 255 characters";
  if (HasControlChar(trimmed)) return "holds a control character";
  return "";
}

GetLine ClassifyGetLine(const TextLine& line) {
  GetLine g;
  g.text = TrimText(line.text);
  // Returns with use still at its default, Skip. The empty test must come first, as the next one
  // reads the first character.
  if (g.text.empty() || g.text[0] == ';') return g;
  g.reason = BadLineReason(line, g.text);
  if (!g.reason.empty()) {
    g.use = LineUse::Bad;
    return g;
  }
  g.use = LineUse::Use;
  // Both tests are case-sensitive and match anywhere in the line: "DEL 12" is a DeleteMessage,
  // while "del 12" falls to the last branch and stays a MessageCommand.
  if (g.text.find("HI ") != std::string::npos) {
    g.command = GetCommand::HighMessage;
  } else if (g.text.find("DEL ") != std::string::npos) {
    g.command = GetCommand::DeleteMessage;
  } else {
    // The upper-cased copy serves the tests only; g.text keeps its case for sending. Both flags
    // may be set by one line.
    std::string upper = UpperAscii(g.text);
    g.scan = upper.find("SCA ") != std::string::npos;
    g.waiting = upper.find(" WAI") != std::string::npos;
  }
  return g;
}

namespace {
// Shared by the writer and the reader of such lines. It must stay upper case, because it is
// compared with upper-cased text.
constexpr std::string_view kReadByNumber = "REA NUM:";
}

std::string MessageReadRequest(std::string_view number) { return std::string(kReadByNumber) + std::string(number); }

std::string RequestedMessageNumber(std::string_view line) {
  const std::string text = UpperAscii(TrimText(line));
  if (!text.starts_with(kReadByNumber)) return {};
  std::string number = TrimText(std::string_view(text).substr(kReadByNumber.size()));
  // A blank or a second number inside also fails here: "rea num: 123" gives "123", but "REA NUM:12
  // 13" gives an empty string.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return {};
  return number;
}

LineUse ParseAbstractLine(const TextLine& line, AbstractRequest& request, std::string& reason) {
  request = {};
  // Cut before trimming, so leading blanks count towards the limit. As cutting is normal here,
  // line.cut is not consulted and only control characters make the line bad.
  std::string text = TrimText(Cut(line.text, kAbstractLineLimit));
  if (text.empty() || text[0] != ';') return LineUse::Skip;
  if (HasControlChar(text)) return Bad("holds a control character", reason);
  text.erase(0, 1);
  request.library = LibraryField(NthField(text, 1), 5);
  request.file = Cut(NthField(text, 2), 12);
  return LineUse::Use;
}

bool ParseDownloadRequest(std::string_view text, DownloadRequest& request) {
  request = {};
  request.library = LibraryField(NthField(text, 1), 3);
  request.serviceFile = Cut(NthField(text, 2), 79);
  request.localFile = Cut(NthField(text, 3), 79);
  // "007;FOO.TXT" thus gives library "7" and FOO.TXT for both names.
  if (request.localFile.empty()) request.localFile = request.serviceFile;
  return !request.library.empty() && !request.serviceFile.empty();
}

LineUse ParseDownloadLine(const TextLine& line, DownloadRequest& request, std::string& reason) {
  request = {};
  std::string text = TrimText(line.text);
  if (text.empty() || text[0] != ';') return LineUse::Skip;
  reason = BadLineReason(line, text);
  if (!reason.empty()) return LineUse::Bad;
  // The result is not passed on: Use says the line could be taken as written, while library or
  // serviceFile may still be empty.
  ParseDownloadRequest(std::string_view(text).substr(1), request);
  return LineUse::Use;
}

std::string ShortenUploadName(std::string_view name) {
  std::string out(name);
  size_t dot = out.find('.');
  // Only the first dot counts. "LONGNAME.ZIP" has it at index 8, so "E" and then "M" go, leaving
  // "LONGNA.ZIP".
  if (dot == std::string::npos) return out;
  // Position 7 counted from 1 is index 6: at most six characters before it.
  while (dot > 6) {
    out.erase(dot - 1, 1);
    --dot;
  }
  return out;
}

bool ParseUploadHeader(std::string_view line, UploadHeader& header) {
  header = {};
  if (!line.starts_with(';')) return false;
  std::string_view text = line.substr(1);
  header.library = LibraryField(NthField(text, 1), 5);
  if (header.library.empty()) return false;
  header.type = Cut(NthField(text, 2), 10);
  if (header.type.empty()) header.type = "BIN";
  // Read before field 3, because an empty service name falls back to this file's bare name.
  header.localFile = Cut(NthField(text, 4), 79);
  std::string name = Cut(NthField(text, 3), 79);
  if (name.empty()) name = std::string(BareName(header.localFile));
  header.serviceName = ShortenUploadName(name);
  return true;
}

RecordRead NextUploadRecord(LineReader& lines, UploadRecord& record, std::string& reason) {
  TextLine line;
  auto read = [&]() {
    if (!lines.Next(line)) return lines.Error() ? RecordRead::Error : RecordRead::End;
    // Moved on with every line read, so end is right wherever the record stops.
    record.end = line.next;
    return RecordRead::Record;
  };
  // A line of the record is sent (or matters to what is sent): it must be
  // taken as written.
  auto readChecked = [&]() {
    RecordRead r = read();
    if (r == RecordRead::Record) {
      reason = BadLineReason(line, TrimText(line.text));
      if (!reason.empty()) return RecordRead::Bad;
    }
    return r;
  };
  for (;;) {
    // Clears what a skipped record left behind before the next header is sought.
    record = {};
    RecordRead r = read();
    if (r != RecordRead::Record) return r;
    if (!line.text.starts_with(';')) continue;  // not a header: passed over
    record.start = line.start;
    reason = BadLineReason(line, TrimText(line.text));
    if (!reason.empty()) return RecordRead::Bad;
    // Not acted on until the whole record is read; otherwise a description line beginning with ";"
    // could pass for a header.
    bool usable = ParseUploadHeader(line.text, record.header);
    while ((r = readChecked()) == RecordRead::Record) {
      if (HasEom(line.text)) {
        record.markerSeen = true;
        break;
      }
      record.description.push_back(line.text);
    }
    // Entered with Record only when the marker was found. The size is tested before reading, so
    // the line after the second answer stays in the reader for the next call.
    while (r == RecordRead::Record && record.answers.size() < 2 && (r = readChecked()) == RecordRead::Record)
      record.answers.push_back(line.text);
    if (r == RecordRead::Bad || r == RecordRead::Error) return r;
    // Also taken when the file ended early: the caller gets the partial record and must ask
    // Complete(); End follows on the next call.
    if (usable) return RecordRead::Record;
    if (r == RecordRead::End) return RecordRead::End;
  }
}

LineUse ParseDeleteLine(const TextLine& line, std::string& number, std::string& reason) {
  number = TrimText(line.text);
  if (number.empty() || !IsDigit1To9(number[0])) return LineUse::Skip;
  reason = BadLineReason(line, number);
  // "12a" is bad here, whereas "a12" was already skipped above.
  if (reason.empty() && !AllDigits(number)) reason = "is not a message number";
  return reason.empty() ? LineUse::Use : LineUse::Bad;
}

LineUse ParseWhatsNewLine(const TextLine& line, std::string& item, std::string& reason) {
  // Kept untrimmed, so a line with a blank before its digit is skipped.
  item = line.text;
  if (item.empty() || !IsDigit1To9(item[0])) return LineUse::Skip;
  reason = BadLineReason(line, TrimText(item));
  return reason.empty() ? LineUse::Use : LineUse::Bad;
}

}  // namespace kv
