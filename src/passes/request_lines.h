#pragma once
// The lines of a forum's request files as the steps read them. The front end
// writes these files; they come from the user's disk, so every reader either
// uses a line, skips it where the format says so, or calls it bad: a line it
// cannot take as written (longer than 255 characters where it would be cut,
// a control character inside, a message number that is not a number). A
// step that meets a bad line stops reading and keeps the file and its
// pending bit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/formats/line_reader.h"

namespace kv {

enum class LineUse { Use, Skip, Bad };

// Why a line the step would use is bad; empty when it is not.
std::string BadLineReason(const TextLine& line, std::string_view trimmed);

// GET and CMS: one service command per line, trimmed; empty lines and
// lines beginning with ";" skipped. The tests are on the line as written,
// except "SCA " and " WAI", looked for in the upper-cased line.
enum class GetCommand { HighMessage, DeleteMessage, MessageCommand };
struct GetLine {
  LineUse use = LineUse::Skip;
  GetCommand command = GetCommand::MessageCommand;
  std::string text;      // the trimmed line, sent as it is
  bool scan = false;     // captured into QS
  bool waiting = false;  // reads the waiting messages
  std::string reason;    // when bad
};
GetLine ClassifyGetLine(const TextLine& line);

// The GET line that reads one message by its number ("REA NUM:" + number),
// as the front end writes it for a tagged QuickScan header; and the number
// such a line asks for (empty for any other line).
std::string MessageReadRequest(std::string_view number);
std::string RequestedMessageNumber(std::string_view line);

// SLR: read as at most 79 characters (what stands beyond is cut, as the
// front end's longer lines expect) and trimmed; only a line beginning with
// ";" counts. Field 1 the library (trimmed, cut to 5, leading zeros
// removed), field 2 the file on the service (cut to 12).
inline constexpr size_t kAbstractLineLimit = 79;
struct AbstractRequest {
  std::string library;
  std::string file;
};
LineUse ParseAbstractLine(const TextLine& line, AbstractRequest& request, std::string& reason);

// DL: trimmed; only a line beginning with ";" counts; the rest is a
// download request.
struct DownloadRequest {
  std::string library;      // trimmed, cut to 3, then leading zeros removed
  std::string serviceFile;  // at most 79
  std::string localFile;    // at most 79; empty: the service's name
};
LineUse ParseDownloadLine(const TextLine& line, DownloadRequest& request, std::string& reason);
// A request as "library;file;local name" (the DL line after its ";", or a
// script's argument); false when the library or the file is empty.
bool ParseDownloadRequest(std::string_view text, DownloadRequest& request);

// UL: one record per upload: a header line (not trimmed, ";" first), the
// description lines, the marker line (it holds the EOM marker) and two
// answer lines.
struct UploadHeader {
  std::string library;      // trimmed, cut to 5, leading zeros removed
  std::string type;         // cut to 10; empty: "BIN"
  std::string serviceName;  // at most 79; empty: the local file's bare name; shortened
  std::string localFile;    // at most 79
};
// False when the line is not a header line or its library is empty.
bool ParseUploadHeader(std::string_view line, UploadHeader& header);
// Deletes the character before the first "." until that "." stands at
// position 7 or earlier; a name without "." stays as it is.
std::string ShortenUploadName(std::string_view name);

struct UploadRecord {
  UploadHeader header;
  std::vector<std::string> description;
  bool markerSeen = false;
  std::vector<std::string> answers;  // the lines after the marker, at most two
  // Where the record lies in its file: its header line's first byte and the
  // byte after its last line read.
  int64_t start = 0;
  int64_t end = 0;
  // A record the step can send: its marker and both answers are there.
  bool Complete() const { return markerSeen && answers.size() == 2; }
};
enum class RecordRead { Record, End, Bad, Error };
// The next record. Lines met while looking for a header are passed over; a
// header whose library is empty is skipped with its whole record (its
// description lines are never taken for headers). A description that runs
// to the end of the file ends there; the record then is not Complete().
RecordRead NextUploadRecord(LineReader& lines, UploadRecord& record, std::string& reason);

// DLT: trimmed; empty lines and lines not beginning with a digit 1 to 9
// skipped; the whole trimmed line is the message number, which must be all
// digits.
LineUse ParseDeleteLine(const TextLine& line, std::string& number, std::string& reason);

// WHATSNEW.GET: a line whose first character is a digit 1 to 9 is sent as
// it is; every other line is ignored.
LineUse ParseWhatsNewLine(const TextLine& line, std::string& item, std::string& reason);

}  // namespace kv
