#pragma once
// The reply file: a forum's REP file and CISMAIL.REP, written by the front
// end and sent by the online program. Each reply is a header line whose
// first character is ";", its body lines, and an end line holding the EOM
// marker; lines outside a reply carry nothing. Header fields are the
// ";"-separated fields after the leading ";", each kept to its capacity.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/files.h"
#include "shared/formats/line_reader.h"

namespace kv {

// The body lines that join the parts of a split reply.
inline constexpr std::string_view kContinuedInNext = "  [Kivra: Continued in next msg]";
inline constexpr std::string_view kContinuedFromPrevious = "  [Kivra: Continued from previous msg]";

// How a reader knows a header line: the copier and the front end's index
// look at the line as read, the senders at the line trimmed.
enum class HeaderTest { AsRead, Trimmed };
bool IsReplyHeader(std::string_view line, HeaderTest test = HeaderTest::AsRead);
// The header's text without its leading ";" (the line trimmed first for
// HeaderTest::Trimmed).
std::string HeaderText(std::string_view line, HeaderTest test = HeaderTest::AsRead);

struct ForumReplyHeader {
  std::string command;    // field 1, 20, upper-cased
  std::string option;     // field 2, 20
  std::string recipient;  // field 3, 40
  std::string subject;    // field 4, 60 (the senders send 24)
  std::string section;    // field 5, 3
  bool IsReply() const { return !command.empty() && command[0] == 'R'; }
  bool IsMail() const { return !command.empty() && command[0] == 'M'; }
};
// From a header line with or without its ";"; missing fields are empty.
ForumReplyHeader ParseForumReplyHeader(std::string_view header);

// A header of CISMAIL.REP: a file sent as mail ("UPL" first) or a composed
// mail.
struct MailReplyHeader {
  bool upload = false;
  std::string file;       // upload: field 2, 79
  std::string recipient;  // field 3, 79
  std::string subject;    // field 4, 79; upload, empty: "Upload: " + the file's bare name
  std::string type;       // upload: field 5, 6; empty: "BIN"
  bool receipt = false;   // composed: field 2 not empty after trimming
};
bool IsUploadMailHeader(std::string_view header);
MailReplyHeader ParseMailReplyHeader(std::string_view header);

// Reading replies in order. NextReplyHeader passes over the lines outside a
// reply; false at the end of the file or on an error (the reader's Error()).
bool NextReplyHeader(LineReader& lines, TextLine& header, HeaderTest test = HeaderTest::AsRead);
enum class BodyLine {
  Text,     // a line of the body
  End,      // the end line (not part of the body)
  FileEnd,  // the file ended first: that ends the reply too
  Error,    // a read error (the reader's Error())
};
BodyLine NextBodyLine(LineReader& lines, TextLine& line);

// One reply as it lies in the file.
struct ReplyBlock {
  TextLine header;
  int64_t bodyStart = 0;   // the line after the header
  size_t bodyLines = 0;
  bool hasEnd = false;     // closed by an end line (else by the file's end)
  TextLine end;            // the end line, when there is one
  bool ccMark = false;     // the end line holds the CC mark
  int64_t next = 0;        // where reading for the next reply begins
};
// Every reply of the file, from the reader's position on. In the mail
// reply file (mail) a file-as-mail header has no body: its block ends with
// its header line. Whether the whole file was read: the reader's Error().
std::vector<ReplyBlock> ScanReplies(LineReader& lines, bool mail, HeaderTest test = HeaderTest::AsRead);

// Writes replies as the front end lays them out: CR LF, the header, CR LF,
// each body line with CR LF, the EOM marker with CR LF and one more CR LF,
// so an empty line stands before every header and after every end line.
// Lines longer than 250 characters are refused (error 11) and not written;
// the caller splits them. Each call returns the writer's first error.
class ReplyWriter {
 public:
  explicit ReplyWriter(TextWriter& out) : file_(&out) {}
  // Into memory, for a file that is then replaced whole.
  explicit ReplyWriter(std::string& out) : memory_(&out) {}
  int Begin(std::string_view header);
  int Line(std::string_view text);
  // Ends this part and begins the next one of a split reply under the same
  // header: the "continued" lines between two parts.
  int SplitHere();
  int End();

 private:
  int Checked(std::string_view text);
  int Write(std::string_view text);
  int WriteLine(std::string_view text);
  TextWriter* file_ = nullptr;
  std::string* memory_ = nullptr;
  std::string header_;
};

}  // namespace kv
