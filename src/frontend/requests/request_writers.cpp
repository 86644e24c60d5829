/*
 * Checks, writes and reads back the request files that tell the next pass what to do. Writers
 * validate each entry and build the complete text first, so one bad entry leaves the file as it
 * was. Forum files then go through SaveRequestFile, which replaces or deletes the file and keeps
 * the forum's pending bit in step with it; the What's New file belongs to a host and has no such
 * bit here. Loaders treat a missing file as an empty list and report a failure through their
 * result.
 */
#include "frontend/requests/request_writers.h"

#include "passes/work_files.h"
#include "platform/dos/files.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/markers.h"
#include "shared/formats/text.h"

namespace kv {

namespace {

// A field between ";" separators: the reader splits at every ";" and trims
// the line, so neither may stand in it.
std::string FieldProblem(std::string_view name, std::string_view value, size_t cap, bool required) {
  // The result is the complaint to show, and an empty string means no problem. An empty optional
  // field passes before the other checks are reached.
  const std::string n(name);
  if (value.empty()) return required ? n + " is empty" : "";
  if (value.size() > cap) return n + " is longer than " + std::to_string(cap) + " characters";
  if (HasControlChar(value)) return n + " holds a control character";
  if (value.find(';') != std::string_view::npos) return n + " holds a \";\"";
  if (TrimText(value) != value) return n + " begins or ends with a blank";
  return "";
}

std::string LibraryProblem(std::string_view library, size_t cap) {
  if (library.empty()) return "The library is empty";
  if (!AllDigits(library)) return "The library must be a number";
  // The length counts without leading zeros, because that is how the number is written: with a cap
  // of 3, "00012" passes as "12".
  if (WithoutLeadingZeros(library).size() > cap)
    return "The library is longer than " + std::to_string(cap) + " digits";
  return "";
}

std::string TextLineProblem(std::string_view name, std::string_view line) {
  if (line.size() > kMaxWriteLine)
    return std::string(name) + " is longer than " + std::to_string(kMaxWriteLine) + " characters";
  if (HasControlChar(line)) return std::string(name) + " holds a control character";
  return "";
}

RequestWrite Refused(std::string message) { return {false, std::move(message)}; }

// Missing is kept apart from Failed so that loaders can treat an absent file as no requests but
// still report one they cannot read.
enum class Opened { Missing, Open, Failed };

// Opens the forum's request file; a missing file is no error.
Opened OpenRequestFile(const ForumRecord& forum, std::string_view ext, LineReader& lines, std::string& path,
                       std::string& message) {
  // A message left from an earlier call must not survive into a successful one.
  message.clear();
  path = RequestFilePath(forum, ext);
  if (path.empty()) {
    message = "The forum's file name is too long";
    return Opened::Failed;
  }
  if (!FileExists(ResolveDosName(path))) return Opened::Missing;
  if (const int error = lines.Open(path); error != 0) {
    message = "Error " + std::to_string(error) + " reading " + std::string(BareName(path));
    return Opened::Failed;
  }
  return Opened::Open;
}

// Reads the forum's request file line by line; a missing file is empty.
template <typename Take>
bool ReadRequestLines(const ForumRecord& forum, std::string_view ext, std::string& message, Take take) {
  LineReader lines;
  std::string path;
  // Only Missing gives true here; for Failed the message has already been set.
  if (const Opened o = OpenRequestFile(forum, ext, lines, path, message); o != Opened::Open)
    return o == Opened::Missing;
  TextLine line;
  // take returns false to stop the reading, and has then put its reason in message.
  while (lines.Next(line)) {
    if (!take(line, message)) return false;
  }
  // The loop ends in the same way at the end of the file and on a read error, so the error has to
  // be asked for separately.
  if (lines.Error() != 0) {
    message = "Error " + std::to_string(lines.Error()) + " reading " + std::string(BareName(path));
    return false;
  }
  return true;
}

// Every line gets its CR LF, the last one too, so further text can follow directly.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// The DL and SLR lines the pass would take.
template <typename Request, typename Parse>
bool LoadRequestLines(const ForumRecord& forum, std::string_view ext, std::string_view what, Parse parse,
                      std::vector<Request>& out, std::string& message) {
  // The list starts empty, but a failure part way leaves the requests read so far in it; callers
  // must go by the result and not by the list.
  out.clear();
  return ReadRequestLines(forum, ext, message, [&](const TextLine& line, std::string& why) {
    Request r;
    const LineUse use = parse(line, r, why);
    // The parser gives only the reason; the kind of line is put before it to make a full message.
    // A line that is neither used nor bad is skipped silently.
    if (use == LineUse::Bad) why = std::string(what) + " " + why;
    if (use == LineUse::Use) out.push_back(r);
    return use != LineUse::Bad;
  });
}

}  // namespace

// A file that is already gone counts as success, so clearing requests twice does no harm.
RequestWrite DeleteIfThere(std::string_view path) {
  const std::string found = ResolveDosName(path);
  if (FileExists(found)) {
    if (const int error = RemoveFile(found); error != 0)
      return Refused("Error " + std::to_string(error) + " deleting " + std::string(BareName(path)));
  }
  return {true, ""};
}

RequestWrite ReplaceText(std::string_view path, std::string_view text) {
  if (const int error = ReplaceFile(ResolveDosNameForCreate(path), text); error != 0)
    return Refused("Error " + std::to_string(error) + " writing " + std::string(BareName(path)));
  return {true, ""};
}

// An empty path stands for a name that is too long; callers must test for it before touching any
// file.
std::string RequestFilePath(const ForumRecord& forum, std::string_view ext) {
  return ForumWorkFile(WorkFileBase(forum), ext).value_or("");
}

// Puts the text in place as the forum's whole request file, where empty text means no requests.
// The file changes first and the bit after it, so a failed write or delete leaves the bit as it
// was.
RequestWrite SaveRequestFile(ForumNode& forum, std::string_view ext, uint16_t bit, std::string_view text) {
  const std::string path = RequestFilePath(forum, ext);
  if (path.empty()) return Refused("The forum's file name is too long");
  // The flags are kept to see whether the record needs saving: adding a second download while the
  // bit is already set rewrites the DL file but not the record.
  const uint16_t before = forum.PendingFlags();
  const RequestWrite done = text.empty() ? DeleteIfThere(path) : ReplaceText(path, text);
  if (!done.ok) return done;
  if (text.empty()) ClearForumPending(&forum, bit);
  else SetForumPending(&forum, bit);
  if (forum.PendingFlags() != before && !SaveForumRecord(&forum))
    return Refused("The forum's record could not be saved");
  return {true, ""};
}

// Each later check runs only while no problem has been found, so the user sees the first one. The
// library may have 3 digits here, but 5 for abstracts and uploads.
std::string DownloadProblem(const DownloadRequest& r) {
  std::string why = LibraryProblem(r.library, 3);
  if (why.empty()) why = FieldProblem("The file name", r.serviceFile, 79, true);
  if (why.empty()) why = FieldProblem("The local name", r.localFile, 79, false);
  return why;
}

std::string AbstractProblem(const AbstractRequest& r) {
  std::string why = LibraryProblem(r.library, 5);
  if (why.empty()) why = FieldProblem("The file name", r.file, 12, true);
  return why;
}

std::string UploadProblem(const UploadRecord& record) {
  const UploadHeader& h = record.header;
  std::string why = LibraryProblem(h.library, 5);
  if (why.empty()) why = FieldProblem("The file type", h.type, 10, false);
  if (why.empty()) why = FieldProblem("The name on the service", h.serviceName, 79, false);
  // The name is refused when shortening would alter it, so the user picks the short name instead
  // of having it changed unseen.
  if (why.empty() && ShortenUploadName(h.serviceName) != h.serviceName)
    why = "The name on the service has more than 6 characters before its \".\"";
  if (why.empty()) why = FieldProblem("The local file", h.localFile, 79, true);
  for (const std::string& l : record.description) {
    if (why.empty()) why = TextLineProblem("A description line", l);
    // The marker line ends the description in the file, so one inside the text would cut it short
    // and turn the remaining lines into answers.
    if (why.empty() && HasEom(l)) why = "A description line holds the end marker";
  }
  // The file stores no count of answers, so exactly two must follow the marker, even when they are
  // empty.
  if (why.empty() && record.answers.size() != 2) why = "An upload needs two answer lines";
  for (const std::string& l : record.answers) {
    if (why.empty()) why = TextLineProblem("An answer line", l);
  }
  return why;
}

// The line starts with a separator and keeps the last one when the local name is empty: library
// "07" and PROG.ZIP give ";7;PROG.ZIP;".
std::string DownloadLine(const DownloadRequest& r) {
  return ";" + WithoutLeadingZeros(r.library) + ";" + r.serviceFile + ";" + r.localFile;
}

std::string AbstractLine(const AbstractRequest& r) { return ";" + WithoutLeadingZeros(r.library) + ";" + r.file; }

// One record is the header line, the description lines, the marker line and the answers, in that
// order; records follow each other with nothing between them. The fields are written unchecked, so
// UploadProblem has to pass first.
std::string UploadRecordText(const UploadRecord& record) {
  const UploadHeader& h = record.header;
  std::string text = ";" + WithoutLeadingZeros(h.library) + ";" + h.type + ";" + h.serviceName + ";" + h.localFile + "\r\n";
  text += JoinLines(record.description);
  text += std::string(kEomMarker) + "\r\n";
  text += JoinLines(record.answers);
  return text;
}

// No requests make an empty text, which deletes the DL file and clears its bit. The list is the
// complete new content, not an addition.
RequestWrite WriteDownloadRequests(ForumNode& forum, const std::vector<DownloadRequest>& requests) {
  std::string text;
  for (const DownloadRequest& r : requests) {
    if (std::string why = DownloadProblem(r); !why.empty()) return Refused(why);
    text += DownloadLine(r) + "\r\n";
  }
  return SaveRequestFile(forum, work_ext::kDownloads, kPendingDownloads, text);
}

// Reads the file, adds the request and writes everything again. An existing line that cannot be
// used stops the append with the file untouched. Unlike TagDownloads, it does not look for the
// same request already there.
RequestWrite AppendDownloadRequest(ForumNode& forum, const DownloadRequest& request) {
  if (std::string why = DownloadProblem(request); !why.empty()) return Refused(why);
  std::vector<DownloadRequest> all;
  std::string message;
  if (!LoadDownloadRequests(forum, all, message)) return Refused(message);
  all.push_back(request);
  return WriteDownloadRequests(forum, all);
}

RequestWrite WriteAbstractRequests(ForumNode& forum, const std::vector<AbstractRequest>& requests) {
  std::string text;
  for (const AbstractRequest& r : requests) {
    if (std::string why = AbstractProblem(r); !why.empty()) return Refused(why);
    text += AbstractLine(r) + "\r\n";
  }
  return SaveRequestFile(forum, work_ext::kAbstracts, kPendingAbstracts, text);
}

// As with downloads, the given records replace all earlier ones, and an empty list removes the
// file.
RequestWrite WriteUploadRequests(ForumNode& forum, const std::vector<UploadRecord>& records) {
  std::string text;
  for (const UploadRecord& r : records) {
    if (std::string why = UploadProblem(r); !why.empty()) return Refused(why);
    text += UploadRecordText(r);
  }
  return SaveRequestFile(forum, work_ext::kUploads, kPendingUploads, text);
}

RequestWrite WriteCustomCommands(ForumNode& forum, const std::vector<std::string>& lines) {
  bool any = false;
  for (const std::string& l : lines) {
    if (std::string why = TextLineProblem("A line", l); !why.empty()) return Refused(why);
    // Lines that are all blank count as no commands, so the file is deleted and the bit cleared.
    // With one real line among them, the blank lines are written as well.
    any = any || !TrimText(l).empty();
  }
  return SaveRequestFile(forum, work_ext::kCms, kPendingCustomCmds, any ? JoinLines(lines) : "");
}

bool LoadDownloadRequests(const ForumRecord& forum, std::vector<DownloadRequest>& out, std::string& message) {
  return LoadRequestLines(forum, work_ext::kDownloads, "A download line", ParseDownloadLine, out, message);
}

bool LoadAbstractRequests(const ForumRecord& forum, std::vector<AbstractRequest>& out, std::string& message) {
  return LoadRequestLines(forum, work_ext::kAbstracts, "An abstract line", ParseAbstractLine, out, message);
}

// A record spans several lines, so this has its own loop instead of the line-by-line helper the
// other two loaders share. The results mean the same: true for a missing file, false with a
// message for a bad record or a read error.
bool LoadUploadRequests(const ForumRecord& forum, std::vector<UploadRecord>& out, std::string& message) {
  out.clear();
  LineReader lines;
  std::string path;
  if (const Opened o = OpenRequestFile(forum, work_ext::kUploads, lines, path, message); o != Opened::Open)
    return o == Opened::Missing;
  for (;;) {
    // A fresh record each time keeps description lines and answers of the previous one from
    // carrying over.
    UploadRecord record;
    std::string why;
    switch (NextUploadRecord(lines, record, why)) {
      case RecordRead::Record: out.push_back(std::move(record)); break;
      case RecordRead::End: return true;
      case RecordRead::Bad: message = "An upload line " + why; return false;
      case RecordRead::Error:
        message = "Error " + std::to_string(lines.Error()) + " reading " + std::string(BareName(path));
        return false;
    }
  }
}

RequestWrite WriteWhatsNewRequest(std::string_view hostDir, const std::vector<std::string>& items) {
  const std::optional<std::string> path = PathIn(hostDir, kWhatsNewFile);
  if (!path) return Refused("The host directory's name is too long");
  std::string text;
  for (const std::string& item : items) {
    // An item has at most nine digits and no leading zero: "12" passes, while "012" and "1a" are
    // refused. The first bad item ends the call before the file is touched.
    if (item.size() > 9 || !AllDigits(item) || item[0] == '0')
      return Refused("\"" + item + "\" is not an item number");
    text += item + "\r\n";
  }
  // No items means nothing to fetch, so the file is removed instead of being left empty.
  return text.empty() ? DeleteIfThere(*path) : ReplaceText(*path, text);
}

bool LoadWhatsNewRequest(std::string_view hostDir, std::vector<std::string>& items) {
  items.clear();
  const std::optional<std::string> path = PathIn(hostDir, kWhatsNewFile);
  if (!path) return false;
  // No file yet is the normal case before the first choice: the list is empty and the call
  // succeeds.
  if (!FileExists(ResolveDosName(*path))) return true;
  LineReader lines;
  if (lines.Open(*path) != 0) return false;
  TextLine line;
  while (lines.Next(line)) {
    std::string item, why;
    // Unlike the forum loaders, this one passes over lines it cannot use, so a stray line costs
    // only itself and the user still gets the other items to edit.
    if (ParseWhatsNewLine(line, item, why) == LineUse::Use) items.push_back(item);
  }
  // Items read before an error stay in the list, but the result tells the caller not to use them.
  return lines.Error() == 0;
}

}  // namespace kv
