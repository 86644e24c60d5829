// kvfmt: a look at the message, reply, saved-copy and resume-mark files from
// outside. `show` lists a file's blocks with their byte offsets; `savecopy`
// writes a reply file's saved copies beside it, as the online program does
// after sending it; `reply` adds a reply to a reply file as the front end's
// composer does.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/fields.h"
#include "platform/dos/files.h"
#include "shared/config/record_layout.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/received.h"
#include "shared/formats/reply_file.h"
#include "shared/formats/resume_mark.h"
#include "shared/formats/saved_copy.h"
#include "shared/formats/text.h"

namespace kv::kvfmt {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  kvfmt show FILE\n"
    "      lists the blocks of a message file (MES, MHD, QS, SAV, OBS, PRG...), a reply file (REP) or a\n"
    "      resume mark (FLG), one line each: offset, offset of the next line, kind, text\n"
    "  kvfmt savecopy FILE [--at \"DD-Mmm-YY HH:MM:SS\"] [--user NAME] [--id ID]\n"
    "      appends copies of the reply file's replies to FILE with the extension OBS\n"
    "      (mail copies when the name holds CISMAIL); --at pins the date and time\n";

// Returns exit status 2 for a wrong command line, where Fail returns 1 for work that went wrong,
// so a caller can tell the two apart.
int Usage(const char* problem = nullptr) {
  if (problem) std::fprintf(stderr, "kvfmt: %s\n", problem);
  std::fputs(kUsage, stderr);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "kvfmt: %s\n", message.c_str());
  return 1;
}

// The kind is a string_view and need not end in a NUL, so its length is passed as the precision;
// "-8" pads short words to keep the text column aligned.
void Row(int64_t at, int64_t next, std::string_view kind, const std::string& text) {
  std::printf("%8lld %8lld  %-8.*s %s\n", static_cast<long long>(at), static_cast<long long>(next),
              static_cast<int>(kind.size()), kind.data(), text.c_str());
}

std::string Quoted(std::string_view text) { return "\"" + EscapeText(text) + "\""; }

// Turns a reader's stored error into a message with the offset reached. Callers print their rows
// first, so the blocks found before the fault are still listed.
int ReadFault(const std::string& path, const LineReader& lines) {
  return Fail(path + ": stopped at offset " + std::to_string(lines.Position()) + ": error " +
              std::to_string(lines.Error()) +
              (lines.Error() == kDosBadFormat ? " (bytes after the end-of-text mark)" : " reading the file"));
}

int ShowResumeMark(const std::string& path) {
  Bytes data;
  if (int rc = ReadWholeFile(path, data)) return Fail(path + ": error " + std::to_string(rc) + " opening it");
  // The size is checked before GetI32 reads the four bytes at offset 0. A longer file is refused
  // as well as a shorter one.
  if (data.size() != kResumeMarkSize)
    return Fail(path + ": not a resume mark (" + std::to_string(data.size()) + " bytes, not 4)");
  std::printf("%s: resume mark\n", path.c_str());
  Row(0, 4, "offset", std::to_string(GetI32(data, 0)));
  return 0;
}

int ShowReplies(const std::string& path, LineReader& lines) {
  bool mail = IsMailReplyFile(path);
  std::vector<ReplyBlock> replies = ScanReplies(lines, mail);
  std::printf("%s: reply file (%s), %zu replies\n", path.c_str(), mail ? "mail" : "forum", replies.size());
  for (const ReplyBlock& r : replies) {
    Row(r.header.start, r.header.next, "header", Quoted(r.header.text));
    // These headers get a header row alone, with no body or end row.
    if (mail && IsUploadMailHeader(r.header.text)) continue;
    // Without an end line the body runs up to r.next, and the "eof" row below then shows that same
    // offset twice, as it covers no bytes.
    int64_t bodyEnd = r.hasEnd ? r.end.start : r.next;
    Row(r.bodyStart, bodyEnd, "body", std::to_string(r.bodyLines) + (r.bodyLines == 1 ? " line" : " lines"));
    if (r.hasEnd) {
      Row(r.end.start, r.end.next, r.ccMark ? "end+cc" : "end", Quoted(r.end.text));
    } else {
      Row(r.next, r.next, "eof", "(no end line: the file's end ends the reply)");
    }
  }
  return lines.Error() ? ReadFault(path, lines) : 0;
}

int ShowMessages(const std::string& path, LineReader& lines, MessageKind kind) {
  // Indexed by the value of MessageKind, so the order here must follow that enum. Show sends
  // PendingReplies to ShowReplies, which keeps that kind away from this table.
  static const char* const kKinds[] = {"forum messages", "mail messages", "stored forum folder", "stored mail folder"};
  bool mailKind = kind == MessageKind::Mail || kind == MessageKind::MailFolder;
  std::printf("%s: %s\n", path.c_str(), kKinds[static_cast<int>(kind)]);
  TextLine line;
  while (lines.Next(line)) {
    std::string_view kindWord;
    if (mailKind && IsSomLine(line.text)) {
      kindWord = "som";
    } else if (mailKind && IsMailStartLine(line.text)) {
      kindWord = "message";
    } else if (!mailKind && IsForumVisitLine(line.text)) {
      kindWord = "visit";
    } else if (!mailKind && IsForumStartLine(line.text)) {
      kindWord = "message";
    } else if (!mailKind && IsSubjectLine(line.text)) {
      kindWord = "subject";
    } else {
      // Lines that open no block, such as message text, are passed over; the offsets in the rows
      // still let a reader find them.
      continue;
    }
    Row(line.start, line.next, kindWord, Quoted(line.text));
  }
  // The loop ends the same way at the end of the file and at a fault, so the error has to be asked
  // for afterwards.
  return lines.Error() ? ReadFault(path, lines) : 0;
}

// The file's name alone decides how it is read: FLG is taken as a resume mark before a LineReader
// is opened, and MessageKindOf picks between replies and messages.
int Show(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("show takes one file");
  const std::string& path = args[0];
  if (SameTextIgnoringCase(ExtensionOf(path), "FLG")) return ShowResumeMark(path);
  LineReader lines;
  if (int rc = lines.Open(path)) return Fail(path + ": error " + std::to_string(rc) + " opening it");
  MessageKind kind = MessageKindOf(path);
  if (kind == MessageKind::PendingReplies) return ShowReplies(path, lines);
  return ShowMessages(path, lines, kind);
}

// Reads count decimal digits starting at from; "47" goes 4, then 4 * 10 + 7. The caller must make
// sure the range lies inside text, and value is only meaningful when the result is true.
bool Digits(std::string_view text, size_t from, size_t count, int& value) {
  value = 0;
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// "DD-Mmm-YY HH:MM:SS", as DateString and TimeString give them.
bool ParseStamp(std::string_view text, CopyStamp& at) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // 9 characters of date, a blank and 8 of time make 18. Testing the length first keeps the fixed
  // positions here and in Digits inside the text.
  if (text.size() != 18 || text[2] != '-' || text[6] != '-' || text[9] != ' ' || text[12] != ':' ||
      text[15] != ':')
    return false;
  int day, year, hour, minute, second;
  if (!Digits(text, 0, 2, day) || !Digits(text, 7, 2, year) || !Digits(text, 10, 2, hour) ||
      !Digits(text, 13, 2, minute) || !Digits(text, 16, 2, second))
    return false;
  bool monthOk = false;
  // The month must match in case too: "Jan" passes, "JAN" does not.
  for (const char* m : kMonths) monthOk = monthOk || text.substr(3, 3) == m;
  if (!monthOk || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return false;
  // The stamp is filled only after every check has passed, so a refused text leaves it untouched.
  // The blank at position 9 goes to neither part.
  at.date = std::string(text.substr(0, 9));
  at.time = std::string(text.substr(10));
  return true;
}

int SaveCopy(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("savecopy needs a reply file");
  const std::string& path = args[0];
  CopyAuthor author;
  CopyStamp at;
  bool pinned = false;
  for (size_t i = 1; i < args.size(); ++i) {
    // Options come in pairs after the file name. The step to the value moves i on, so args[i - 1]
    // is the option's name from there; with "--id X" at 1 and 2, i becomes 2 and the loop goes on
    // at 3.
    if (i + 1 >= args.size()) return Usage(("missing value after " + args[i]).c_str());
    const std::string& value = args[++i];
    if (args[i - 1] == "--at") {
      if (!ParseStamp(value, at)) return Usage(("--at wants \"DD-Mmm-YY HH:MM:SS\", not \"" + value + "\"").c_str());
      pinned = true;
    } else if (args[i - 1] == "--user") {
      author.userName = value;
    } else if (args[i - 1] == "--id") {
      author.userId = value;
    } else {
      return Usage(("unknown option " + args[i - 1]).c_str());
    }
  }
  if (!FileExists(path)) return Fail(path + ": no such reply file");
  // A null stamp tells SaveSentCopy that no time was pinned; the empty one must not be passed as
  // if it were real.
  if (!SaveSentCopy(path, author, pinned ? &at : nullptr))
    return Fail(path + ": the copy is incomplete (a read or write error, or bytes after the end-of-text mark)");
  std::printf("%s\n", SavedCopyPath(path).c_str());
  return 0;
}

// Builds the whole new content in memory, old text first, and replaces the file only at the end. A
// bad header, a refused body line or a read error therefore leaves the reply file as it was.
int AddReply(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("reply needs a reply file and a header line");
  const std::string& path = args[0];
  const std::string& header = args[1];
  // A line break inside the header would put a further line into the file, so it is refused here.
  if (!IsReplyHeader(header) || header.find_first_of("\r\n") != std::string::npos)
    return Usage("a reply's header is one line beginning with \";\"");
  Bytes old;
  // A file that does not exist yet counts as empty, and the reply becomes its first.
  if (FileExists(path)) {
    if (int err = ReadWholeFile(path, old)) return Fail(path + ": " + "error " + std::to_string(err));
  }
  std::string text(old.begin(), old.end());
  // A file that ends in the middle of a line gets its line end first.
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
  // The writer adds to text itself, which is what ReplaceFile stores below, so the line end has to
  // be in place before it begins.
  ReplyWriter writer(text);
  int err = writer.Begin(header);
  std::string body;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) body.append(buf, n);
  size_t at = 0;
  // Splits at LF and drops a CR before it, so both kinds of line end give the same reply. For
  // "ab\r\ncd" the first line is "ab" and at becomes 4; the second has no LF, so end is 6 and at
  // becomes 7, which ends the loop. Empty lines inside the body are kept, but a final LF adds
  // none. The first error stops the loop.
  while (!err && at < body.size()) {
    size_t end = body.find('\n', at);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    err = writer.Line(line);
    at = end + 1;
  }
  if (!err) err = writer.End();
  // The writer's code for an overlong line gets its own words, as the user can cure that by
  // splitting the line.
  if (err == 11) return Fail("a body line is longer than 250 characters; split it");
  if (err) return Fail(path + ": " + "error " + std::to_string(err));
  if (int werr = ReplaceFile(path, text)) return Fail(path + ": " + "error " + std::to_string(werr) + " writing it");
  return 0;
}

}  // namespace
}  // namespace kv::kvfmt

// Takes the first argument as the command and hands the rest to its function, whose result becomes
// the exit status.
int main(int argc, char** argv) {
  using namespace kv::kvfmt;
  if (argc < 2) return Usage();
  std::string command = argv[1];
  // With a command alone argc is 2, both ends coincide and the list is empty; the count check
  // above is what makes argv + 2 valid.
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "show") return Show(args);
  if (command == "savecopy") return SaveCopy(args);
  if (command == "reply") return AddReply(args);
  if (command == "-h" || command == "--help") {
    // Help that was asked for goes to stdout with status 0, unlike the same text after a mistake.
    std::fputs(kUsage, stdout);
    return 0;
  }
  return Usage(("unknown command " + command).c_str());
}
