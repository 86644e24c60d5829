/*
 * Turns a message's raw text into header fields and screen lines, and appends copies of messages
 * to save and purge files. Header parsing and display both go through SplitLines, so they agree on
 * what ends a line. The two path functions differ only in the extension and in whether the forum's
 * own folder file counts. AppendAtLineStart remembers the file's size before it writes and goes
 * back to that size on a failure.
 */
#include "frontend/reader/reader_support.h"

#include "datafiles/forum_record.h"
#include "frontend/forum_window.h"
#include "passes/work_files.h"
#include "platform/dos/files.h"
#include "shared/file_helpers.h"
#include "shared/formats/text.h"

namespace kv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The first "dd-Mmm-yy" in the line; empty when there is none.
std::string FindDate(std::string_view line) {
  // Adding to i instead of subtracting from the size keeps lines shorter than nine characters from
  // wrapping the unsigned value.
  for (size_t i = 0; i + 9 <= line.size(); ++i) {
    std::string_view d = line.substr(i, 9);
    if (IsDigit(d[0]) && IsDigit(d[1]) && d[2] == '-' && IsLetter(d[3]) && IsLetter(d[4]) && IsLetter(d[5]) &&
        d[6] == '-' && IsDigit(d[7]) && IsDigit(d[8]))
      return std::string(d);
  }
  return {};
}

// The text after a label, trimmed; nothing when the line has another label.
std::optional<std::string> After(std::string_view line, std::string_view label) {
  // No value means another label, while an empty string means this label with nothing after it;
  // the callers' else-if chains depend on that difference.
  if (!line.starts_with(label)) return std::nullopt;
  return TrimText(line.substr(label.size()));
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF counts as one line end, so "a\r\n\r\nb" gives "a", "" and "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Only a last line without a line end is left here; text that ends with one gets no extra empty
  // line.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The file of a copy: mail beside its file, a forum's among its work files.
std::optional<std::string> CopyPath(const MessageFile& file, const ForumRecord* forum, std::string_view ext,
                                    bool folderFile) {
  const MessageKind kind = file.Kind();
  if (kind == MessageKind::Mail || kind == MessageKind::MailFolder) {
    const std::string& name = file.FileName();
    const size_t slash = name.rfind('/');
    // A name without a slash leaves the directory empty, so the copy gets a bare CISMAIL name.
    const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    return dir + "CISMAIL." + std::string(ext);
  }
  if (!forum) return WithExtension(file.FileName(), ext);
  // Only Save passes folderFile as true, so purged messages stay out of the user's folder file.
  if (folderFile && !forum->FolderFile().empty()) return forum->FolderFile();
  return ForumWorkFile(WorkFileBase(*forum), ext);
}

}  // namespace

MessageHeadFields ParseMessageHead(std::string_view head, bool mail) {
  MessageHeadFields f;
  const std::vector<std::string_view> lines = SplitLines(head);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // An empty first line does not end the head; from the second line on, an empty one does, which
    // keeps body text that starts with "To:" out of the fields.
    if (i > 0 && TrimText(line).empty()) break;
    if (mail) {
      if (auto v = After(line, "Date:")) f.date = FindDate(*v);
      else if (auto from = After(line, "From:")) f.from = *from;
      else if (auto subj = After(line, "Subj:")) f.subject = *subj;
      else if (auto to = After(line, "To:")) f.to = *to;
      else if (auto msTo = After(line, "MsTo:")) f.to = *msTo;
    } else {
      // The labels are tried first; only the second line, when it has neither label, is searched
      // for the date.
      if (auto from = After(line, "Fr: ")) f.from = *from;
      else if (auto to = After(line, "To: ")) f.to = *to;
      else if (i == 1 && f.date.empty()) f.date = FindDate(line);
    }
  }
  return f;
}

std::vector<std::string> DisplayLines(std::string_view text) {
  while (!text.empty() && text.back() == '\x1a') text.remove_suffix(1);
  std::vector<std::string> out;
  for (std::string_view line : SplitLines(text)) {
    std::string shown;
    for (char c : line) {
      // A tab adds one to eight blanks: after 3 characters it adds 5, after 8 it adds 8.
      if (c == '\t') shown.append(8 - shown.size() % 8, ' ');
      else shown += c;
    }
    out.push_back(std::move(shown));
  }
  return out;
}

std::optional<std::string> SaveFolderPath(const MessageFile& file, const ForumRecord* forum) {
  return CopyPath(file, forum, "SAV", true);
}

std::optional<std::string> PurgeFilePath(const MessageFile& file, const ForumRecord* forum) {
  return CopyPath(file, forum, "PRG", false);
}

int AppendAtLineStart(std::string_view path, std::string_view bytes) {
  const std::string name = ResolveDosNameForCreate(path);
  const bool existed = FileExists(name);
  if (existed) {
    if (const int error = StripCtrlZ(name); error != 0) return error;
  }
  ByteFile f;
  int error = existed ? f.Open(name, true) : f.Create(name);
  if (error != 0) return error;
  // This size, taken after the ^Z bytes are cut, is both the place to write and the length to
  // return to on failure.
  const int64_t size = f.Size();
  if (size < 0) {
    f.Close();
    return kDosAccessDenied;
  }
  std::string text;
  if (size > 0) {
    char last = 0;
    size_t got = 0;
    error = f.Seek(size - 1);
    if (error == 0) error = f.Read(&last, 1, got);
    if (error == 0 && got == 1 && last != '\n' && last != '\r') text = "\r\n";
  }
  text.append(bytes);
  if (error == 0) error = f.Seek(size);
  if (error == 0) error = f.Write(text.data(), text.size());
  if (error != 0) f.Truncate(size);
  const int closed = f.Close();
  if (error == 0 && closed != 0) {
    // The write showed its failure only at the close.
    error = closed;
    // The handle is closed by now, so taking the bytes back needs the file opened again.
    if (existed && f.Open(name, true) == 0) {
      f.Truncate(size);
      f.Close();
    }
  }
  // A file this call created is removed, so a failure leaves no empty or partial file behind.
  if (error != 0 && !existed) RemoveFile(name);
  return error;
}

}  // namespace kv
