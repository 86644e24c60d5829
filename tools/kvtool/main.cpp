// kvtool: a developer's look at the programs' data files from outside. It
// prints KIVRA.CFG, HOSTS.DB, FORUMS.DB, EXTRN.DB and ADDRBOOK.DB as fields,
// creates and edits them for tests, and rewrites them unchanged.

#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "datafiles/forum_record.h"
#include "datafiles/host_record.h"
#include "datafiles/pending_work.h"
#include "platform/dos/files.h"
#include "shared/config/config.h"
#include "shared/text.h"
#include "tools/kvtool/record_files.h"

namespace kv::kvtool {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  kvtool config init DIR [--data-dir PATH] [--force]\n"
    "  kvtool config show FILE\n"
    "  kvtool config set FILE FIELD VALUE [FIELD VALUE...] | FIELD=VALUE...\n"
    "  kvtool hosts|forums|externals show FILE [INDEX]\n"
    "  kvtool hosts|forums|externals add FILE [FIELD=VALUE...]\n"
    "  kvtool hosts|forums|externals set FILE INDEX FIELD VALUE [FIELD VALUE...] | FIELD=VALUE...\n"
    "  kvtool hosts|forums|externals remove FILE INDEX\n"
    "  kvtool hosts password FILE INDEX      (the password is read from stdin)\n"
    "  kvtool forums work FILE               (the pending-work test of each forum)\n"
    "  kvtool addrbook show FILE\n"
    "  kvtool addrbook add FILE LINE [--force]\n"
    "  kvtool fields config|hosts|forums|externals\n"
    "  kvtool rewrite FILE [--as config|hosts|forums|externals|addrbook] [--force]\n"
    "INDEX counts records from 1. Texts take \\\\ and \\xNN escapes.\n";

// What was wrong, then how it is used.
int Usage(const std::string& why) {
  std::fprintf(stderr, "kvtool: %s\n", why.c_str());
  std::fputs(kUsage, stderr);
  // Callers return this directly as the exit status: 2 for a command line that does not fit the
  // usage, 1 from Fail for a command that was understood but could not be carried out.
  return 2;
}

// What kvonline shows when it cannot read its configuration.
constexpr const char* kFatalConfigText = "FATAL: Missing or corrupt configuration file";

int Fail(const std::string& message) {
  std::fprintf(stderr, "kvtool: %s\n", message.c_str());
  return 1;
}

std::string Upper(std::string s) {
  // The cast to unsigned char matters: toupper is undefined for a negative char, which a byte
  // above 0x7F is where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string WriteError(const std::string& path, int err) { return path + ": cannot write (" + ErrorWords(err) + ")"; }

// Turns a record number counted from 1 into a vector index counted from 0. With count 5, "3" gives
// index 2, while "0", "6" and "2x" are refused. On false, index keeps its old value.
bool ParseIndex(const std::string& text, size_t count, size_t& index) {
  try {
    size_t used = 0;
    long v = std::stol(text, &used);
    // stol stops quietly at the first character that is no digit, so the used length has to be
    // compared to catch "2x". Zero must be refused here, because v - 1 would then wrap to a huge
    // size_t.
    if (used != text.size() || v < 1 || static_cast<size_t>(v) > count) return false;
    index = static_cast<size_t>(v - 1);
    return true;
  } catch (const std::exception&) {
    // stol throws both for text without a number and for one too large for a long; either is just
    // a bad index to the callers.
    return false;
  }
}

// --- KIVRA.CFG -------------------------------------------------------------

int ConfigInit(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("config init needs the folder DIR");
  std::string dir = args[0];
  std::string dataDir;
  bool force = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--force") {
      force = true;
    } else if (args[i] == "--data-dir" && i + 1 < args.size()) {
      // The increment consumes the PATH as well, so a value that looks like an option is still
      // taken as the path.
      dataDir = args[++i];
    } else if (args[i] == "--data-dir") {
      return Usage("config init: --data-dir needs a PATH");
    } else {
      return Usage("config init: unexpected \"" + args[i] + "\"");
    }
  }
  // An empty PATH counts as none given. Only the folder taken from DIR is made absolute below; a
  // path from --data-dir goes into the record as typed.
  if (dataDir.empty()) {
    // As the front end's first start does: the data directory is the start
    // directory, here the folder given, made absolute.
    dataDir = dir;
    if (dataDir.empty() || dataDir[0] != '/') dataDir = AddDirSep(CurrentDirectory()) + dataDir;
  }
  const std::string path = AddDirSep(dir) + std::string(kConfigFileName);
  // Checked before the record is built, so without --force an existing configuration stays
  // untouched.
  if (FileExists(path) && !force) return Fail(path + " exists (use --force to replace it)");
  bool fits = true;
  ConfigRecord rec = DefaultConfigRecord(dataDir, &fits);
  if (!fits) return Fail("data directory longer than 80 characters: " + dataDir);
  rec.SetNewSessionLog(true);  // as after the front end's first start
  if (int err = WriteConfigFile(path, rec)) return Fail(WriteError(path, err));
  std::printf("%s\n", path.c_str());
  return 0;
}

// Reports a failure itself and returns the exit status, so callers pass a nonzero result on
// without another message. A short file is told apart from other read errors because its size
// explains the problem better than an error number.
int ConfigLoad(const std::string& path, ConfigRecord& rec) {
  int err = ReadConfigFile(path, rec);
  if (err == kDosShortRead)
    return Fail(path + " is corrupt: " + std::to_string(FileSizeOf(path)) +
                " bytes, shorter than one 512-byte record (kvonline stops with \"" + std::string(kFatalConfigText) +
                "\")");
  if (err) return Fail(ReadError(path, err));
  return 0;
}

int ConfigShow(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("config show takes one FILE");
  ConfigRecord rec;
  if (int rc = ConfigLoad(args[0], rec)) return rc;
  PrintRecord(rec.Span(), ConfigFields());
  // Extra bytes are no error for show, only a remark: a file of 600 bytes prints its record and
  // then reports 88 bytes after it.
  if (int64_t size = FileSizeOf(args[0]); size > static_cast<int64_t>(ConfigRecord::kSize))
    std::printf("(%lld bytes after the record; the programs read only the first 512)\n",
                static_cast<long long>(size - static_cast<int64_t>(ConfigRecord::kSize)));
  return 0;
}

int ConfigSet(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage("config set needs a FILE and FIELD VALUE pairs or FIELD=VALUE");
  ConfigRecord rec;
  if (int rc = ConfigLoad(args[0], rec)) return rc;
  std::string error;
  // The assignments change only the record in memory, and a bad one returns before the write. If
  // the third of three fields is refused, the file therefore keeps its old values for the first
  // two as well.
  if (!ApplyAssignments(rec.Span(), ConfigFields(), {args.begin() + 1, args.end()}, true, error)) return Fail(error);
  if (int err = WriteConfigFile(args[0], rec)) return Fail(WriteError(args[0], err));
  return 0;
}

// --- record files ----------------------------------------------------------

std::string NoRecord(const std::string& path, const std::string& index, size_t count) {
  // The index is printed as the user typed it, since it may not be a number at all. With four
  // records and the index 9 the text ends in "has no record 9 (records 1 to 4)".
  return path + " has no record " + index + " (records " + (count ? "1 to " + std::to_string(count) : "none") + ")";
}

int RecordsShow(const RecordKind& kind, const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return Usage(std::string(kind.name) + " show takes a FILE and at most one INDEX");
  RecordSet set;
  std::string error;
  if (!LoadRecords(args[0], kind, set, error)) return Fail(error);
  size_t only = 0;
  if (args.size() == 2 && !ParseIndex(args[1], set.records.size(), only))
    return Fail(NoRecord(args[0], args[1], set.records.size()));
  for (size_t i = 0; i < set.records.size(); ++i) {
    // Without an INDEX, only is still 0, so the argument count has to be tested too; otherwise
    // show would print just the first record.
    if (args.size() == 2 && i != only) continue;
    std::printf("[%zu]\n", i + 1);
    PrintRecord(set.records[i], kind.fields);
  }
  if (set.trailingBytes) std::printf("(%zu bytes after the last whole record)\n", set.trailingBytes);
  return 0;
}

int RecordsAdd(const RecordKind& kind, const std::vector<std::string>& args) {
  if (args.empty()) return Usage(std::string(kind.name) + " add needs a FILE");
  RecordSet set;
  std::string error;
  // A missing file is accepted here, unlike in the other record commands, so that add can create
  // it.
  if (!LoadRecordsOrEmpty(args[0], kind, set, error)) return Fail(error);
  // The new record starts as zero bytes, and fields not named on the command line stay that way.
  // With no assignments at all, a record of zeros is added.
  Bytes rec(kind.recordSize, 0);
  // The false turns off the FIELD VALUE form, so each argument after FILE must contain an equals
  // sign.
  if (!ApplyAssignments(rec, kind.fields, {args.begin() + 1, args.end()}, false, error)) return Fail(error);
  set.records.push_back(rec);
  if (!SaveRecords(args[0], kind, set, error)) return Fail(error);
  // The record was appended last, so the new count is also its INDEX for a later set or remove;
  // scripts can read it from stdout.
  std::printf("%zu\n", set.records.size());
  return 0;
}

int RecordsSet(const RecordKind& kind, const std::vector<std::string>& args) {
  if (args.size() < 3)
    return Usage(std::string(kind.name) + " set needs a FILE, an INDEX and FIELD VALUE pairs or FIELD=VALUE");
  RecordSet set;
  std::string error;
  size_t index = 0;
  if (!LoadRecords(args[0], kind, set, error)) return Fail(error);
  if (!ParseIndex(args[1], set.records.size(), index)) return Fail(NoRecord(args[0], args[1], set.records.size()));
  // Edits the loaded record in place. A refused assignment may leave earlier ones applied in
  // memory, but returning here drops the set before anything is saved.
  if (!ApplyAssignments(set.records[index], kind.fields, {args.begin() + 2, args.end()}, true, error))
    return Fail(error);
  if (!SaveRecords(args[0], kind, set, error)) return Fail(error);
  return 0;
}

int RecordsRemove(const RecordKind& kind, const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage(std::string(kind.name) + " remove takes a FILE and an INDEX");
  RecordSet set;
  std::string error;
  size_t index = 0;
  if (!LoadRecords(args[0], kind, set, error)) return Fail(error);
  if (!ParseIndex(args[1], set.records.size(), index)) return Fail(NoRecord(args[0], args[1], set.records.size()));
  // ParseIndex has already bounded the index, which erase needs for a valid iterator. Records
  // behind it move down by one, so their INDEX changes for the next command.
  set.records.erase(set.records.begin() + static_cast<ptrdiff_t>(index));
  // Removing the last record has two outcomes, depending on the kind: hosts loses its file, while
  // forums and externals keep an empty one.
  if (!SaveRecords(args[0], kind, set, error)) return Fail(error);
  return 0;
}

// Reads one line from stdin without echoing it on a terminal.
bool ReadSecretLine(std::string& line) {
  termios saved{};
  // Both calls must succeed before the terminal is touched, because saved is what gets restored
  // later. Input from a pipe or file skips the prompt and the echo handling.
  const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    termios quiet = saved;
    // Only ECHO is cleared. The terminal still works line by line, so backspace keeps its effect
    // while typing.
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // TCSAFLUSH discards input typed before the switch, so keys struck early do not become part of
    // the password. The prompt goes to stderr to keep stdout free of it.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::fputs("Password: ", stderr);
  }
  bool ok = static_cast<bool>(std::getline(std::cin, line));
  if (tty) {
    // Restored before the result is looked at, so a failed read also gets its echo back. The
    // newline that follows stands in for the Enter that was not echoed.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
  }
  // getline removes only the LF, so a line piped in with a CR LF end would otherwise carry the CR
  // into the password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // End of input with nothing read gives false, while an empty line counts as read and gives an
  // empty password. A last line without a newline is accepted.
  return ok || !line.empty();
}

int HostsPassword(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("hosts password takes a FILE and an INDEX");
  // Dereferenced without a test because the table in record_files.cpp has an entry named "hosts";
  // renaming that entry would break this.
  const RecordKind& kind = *FindKind("hosts");
  RecordSet set;
  std::string error;
  size_t index = 0;
  if (!LoadRecords(args[0], kind, set, error)) return Fail(error);
  if (!ParseIndex(args[1], set.records.size(), index)) return Fail(NoRecord(args[0], args[1], set.records.size()));
  std::string password;
  // Asked for only after the file and index have proved good, so nobody types a password for a
  // record that does not exist.
  if (!ReadSecretLine(password)) return Fail("no password on stdin");
  HostRecord host(set.records[index]);
  if (!host.SetPassword(password)) return Fail("a password has at most 20 characters");
  // SaveRecords writes what the set holds, so the bytes of the changed host must be put back into
  // it first. This route exists beside set because ApplyAssignments refuses secret fields.
  set.records[index].assign(host.Data(), host.Data() + HostRecord::kSize);
  if (!SaveRecords(args[0], kind, set, error)) return Fail(error);
  return 0;
}

int ForumsWork(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("forums work takes one FILE");
  RecordSet set;
  std::string error;
  if (!LoadRecords(args[0], *FindKind("forums"), set, error)) return Fail(error);
  for (size_t i = 0; i < set.records.size(); ++i) {
    ForumRecord forum(set.records[i]);
    std::printf("[%zu] %s %s\n", i + 1, EscapeText(forum.ForumId()).c_str(), ForumHasWork(&forum) ? "work" : "none");
  }
  return 0;
}

// --- ADDRBOOK.DB -------------------------------------------------------------

constexpr size_t kMaxLine = 255;  // what the programs keep of a line

bool ReadLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  TextReader reader;
  if (int err = reader.Open(path)) {
    error = ReadError(path, err);
    return false;
  }
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  reader.Close();
  return true;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  // Every line gets CR LF, the last one included: "a" and "b" become the six bytes of
  // "a\r\nb\r\n". No lines give an empty text.
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// What writing back the lines as the programs read them would change in the
// file's bytes; empty when the rewrite gives every byte back.
std::string RewriteChanges(const std::string& path, const std::vector<std::string>& lines) {
  Bytes raw;
  if (ReadWholeFile(path, raw) != 0) return {};
  const std::string bytes(raw.begin(), raw.end());
  // This comparison decides whether anything changes; the rest of the method only finds words for
  // the difference.
  if (JoinLines(lines) == bytes) return {};
  std::vector<std::string> why;
  // ^Z (0x1A) marks the end of a DOS text file. In a file of 100 bytes with the mark at offset 90,
  // the message names byte 90 and the 9 bytes after it.
  size_t end = bytes.find('\x1a');
  if (end != std::string::npos)
    why.push_back("the ^Z at byte " + std::to_string(end) + " and the " + std::to_string(bytes.size() - end - 1) +
                  " bytes after it would go");
  // Lines are examined only up to the ^Z. Without one, end is npos and substr takes the whole
  // text.
  const std::string text = bytes.substr(0, end);
  size_t longLines = 0, firstLong = 0, firstLength = 0, lineNo = 0;
  bool otherEnds = false;
  for (size_t at = 0; at < text.size();) {
    size_t stop = text.find_first_of("\r\n", at);
    size_t length = (stop == std::string::npos ? text.size() : stop) - at;
    ++lineNo;
    if (length > kMaxLine && longLines++ == 0) {
      firstLong = lineNo;
      firstLength = length;
    }
    if (stop == std::string::npos) {
      otherEnds = true;  // the last line has no end
      break;
    }
    // Near the end of the text, compare looks at fewer than two characters, so a final lone CR
    // does not match. A lone CR or LF is stepped over by one character: in "a\nb\r\n" the scan
    // goes from 0 to 2 and then to 5, with otherEnds set by the first line.
    bool crlf = text.compare(stop, 2, "\r\n") == 0;
    otherEnds = otherEnds || !crlf;
    at = stop + (crlf ? 2 : 1);
  }
  if (longLines)
    why.push_back("line " + std::to_string(firstLong) + " has " + std::to_string(firstLength) +
                  " characters, of which the programs keep " + std::to_string(kMaxLine) +
                  (longLines > 1 ? " (and " + std::to_string(longLines - 1) + " more lines are too long)" : ""));
  if (otherEnds) why.push_back("line ends other than CR LF would become CR LF");
  // The bytes are known to differ at this point, and an empty result would tell the caller that
  // they do not, so a general reason stands in when no particular one was found.
  if (why.empty()) why.push_back("its bytes would change");
  std::string all;
  for (const std::string& w : why) all += (all.empty() ? "" : "; ") + w;
  return all;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines, std::string& error) {
  if (int err = ReplaceFile(path, JoinLines(lines))) {
    error = WriteError(path, err);
    return false;
  }
  return true;
}

// Reads an address book to be written back; refuses, unless forced, a book
// that the rewrite would change.
bool ReadBookForRewrite(const std::string& path, bool force, std::vector<std::string>& lines, std::string& error) {
  if (!ReadLines(path, lines, error)) return false;
  // With force the comparison is skipped, and the lines already read are handed on for writing
  // whatever they leave out.
  std::string changes = force ? std::string() : RewriteChanges(path, lines);
  if (changes.empty()) return true;
  error = path + ": a rewrite would change it: " + changes + "; not written (--force writes it as the programs read it)";
  return false;
}

int AddrBook(const std::string& verb, std::vector<std::string> args) {
  std::vector<std::string> lines;
  std::string error;
  bool force = false;
  // Recognised only as the last argument of add, and popped so that the argument counts below
  // hold. This is why args is taken by value.
  if (verb == "add" && !args.empty() && args.back() == "--force") {
    force = true;
    args.pop_back();
  }
  if (verb == "show" && args.size() == 1) {
    if (!ReadLines(args[0], lines, error)) return Fail(error);
    size_t n = 0;
    for (const std::string& l : lines) {
      // Blank lines are passed over without raising n, so the numbers shown count entries and can
      // differ from line numbers in the file.
      if (l.empty()) continue;
      std::printf("[%zu] name=\"%s\" address=\"%s\"\n", ++n, EscapeText(NthField(l, 1)).c_str(),
                  EscapeText(NthField(l, 2)).c_str());
    }
    return 0;
  }
  if (verb == "add" && args.size() == 2) {
    std::string line;
    // Unescaped before the checks, so they see the real characters: a line break written as \x0A
    // is caught below, and the length limit counts it as one character.
    if (!UnescapeText(args[1], line)) return Fail("malformed escape in the line");
    // The programs split a line at ";": without one it has no address.
    if (line.find(';') == std::string::npos)
      return Fail("an address book line is NAME;ADDRESS, and \"" + args[1] + "\" has no \";\"");
    // Any of these would split the entry or end the book early when it is read back.
    if (line.find_first_of("\r\n\x1a") != std::string::npos)
      return Fail("an address book line holds no CR, LF or ^Z");
    if (line.size() > kMaxLine)
      return Fail("the line has " + std::to_string(line.size()) + " characters; the programs read " +
                  std::to_string(kMaxLine) + " of a line");
    // A missing book is no error and leaves lines empty, so the new line becomes its first. An
    // existing one must pass the rewrite check, because adding a line writes the whole book again.
    if (FileExists(args[0]) && !ReadBookForRewrite(args[0], force, lines, error)) return Fail(error);
    lines.push_back(line);
    return WriteLines(args[0], lines, error) ? 0 : Fail(error);
  }
  if (verb == "show") return Usage("addrbook show takes one FILE");
  if (verb == "add") return Usage("addrbook add takes a FILE and one LINE, then --force when the book would change");
  return Usage("addrbook has no command \"" + verb + "\"");
}

// --- rewrite and fields ------------------------------------------------------

std::string KindOfName(const std::string& path) {
  // Without a slash, find_last_of gives npos and adding 1 wraps to 0, so the whole path is the
  // name. "data/hosts.db" becomes "HOSTS.DB" and gives "hosts"; a name like "hosts.bak" gives an
  // empty string, which Rewrite reports.
  std::string base = Upper(path.substr(path.find_last_of('/') + 1));
  if (base == "KIVRA.CFG") return "config";
  if (base == "HOSTS.DB") return "hosts";
  if (base == "FORUMS.DB") return "forums";
  if (base == "EXTRN.DB") return "externals";
  if (base == "ADDRBOOK.DB") return "addrbook";
  return {};
}

int Rewrite(std::vector<std::string> args) {
  std::string kind;
  bool force = false;
  if (!args.empty() && args.back() == "--force") {
    force = true;
    args.pop_back();
  }
  if (args.size() == 3 && args[1] == "--as") {
    kind = args[2];
  } else if (args.size() == 1) {
    kind = KindOfName(args[0]);
    if (kind.empty()) return Fail("cannot tell the kind of " + args[0] + " from its name: use --as");
  } else {
    return Usage("rewrite takes a FILE, then --as KIND when its name does not tell");
  }
  const std::string& path = args[0];
  std::string error;
  if (kind == "config") {
    ConfigRecord rec;
    if (int rc = ConfigLoad(path, rec)) return rc;
    // Measured before the write below replaces the contents. The notice goes to stderr and does
    // not stop the rewrite.
    if (int64_t size = FileSizeOf(path); size > static_cast<int64_t>(ConfigRecord::kSize))
      std::fprintf(stderr, "kvtool: %s: cut to its first 512 bytes, as the programs do\n", path.c_str());
    if (int err = WriteConfigFile(path, rec)) return Fail(WriteError(path, err));
    return 0;
  }
  if (kind == "addrbook") {
    std::vector<std::string> lines;
    // The order of the || matters: WriteLines runs only if the book was read and accepted, and
    // whichever step failed has filled error.
    if (!ReadBookForRewrite(path, force, lines, error) || !WriteLines(path, lines, error)) return Fail(error);
    return 0;
  }
  if (force) return Usage("rewrite --force is for an address book only");
  // config and addrbook are handled above because the table behind FindKind has no entry for them.
  const RecordKind* rk = FindKind(kind);
  if (!rk) return Usage("rewrite --as: no kind \"" + kind + "\" (config, hosts, forums, externals, addrbook)");
  RecordSet set;
  // A file that does not divide into whole records loads but is refused by the save, so it is left
  // as it was.
  if (!LoadRecords(path, *rk, set, error) || !SaveRecords(path, *rk, set, error)) return Fail(error);
  return 0;
}

const char* KindText(FieldKind k) {
  // There is no default, so compilers that warn about unhandled enumerators can point here when a
  // FieldKind is added.
  switch (k) {
    case FieldKind::Flag: return "flag";
    case FieldKind::Byte: return "byte";
    case FieldKind::Char: return "char";
    case FieldKind::Word: return "word";
    case FieldKind::Int32: return "int32";
    case FieldKind::Text: return "text";
    case FieldKind::Raw: return "raw";
    case FieldKind::Secret: return "secret";
  }
  return "?";
}

int Fields(const std::vector<std::string>& args) {
  const char* kinds = "fields takes one kind: config, hosts, forums or externals";
  if (args.size() != 1) return Usage(kinds);
  FieldTable table;
  if (args[0] == "config") {
    table = ConfigFields();
  } else if (const RecordKind* rk = FindKind(args[0])) {
    table = rk->fields;
  } else {
    return Usage(std::string(kinds) + ", not \"" + args[0] + "\"");
  }
  for (const FieldSpec& f : table) {
    // The name is a string_view, which need not end in a zero byte, so it is copied into a string
    // for %s.
    std::printf("%-20s offset %3zu width %3zu %s\n", std::string(f.name).c_str(), f.offset, f.width, KindText(f.kind));
  }
  return 0;
}

int Run(const std::vector<std::string>& argv) {
  if (argv.empty()) return Usage("no command given");
  const std::string& what = argv[0];
  if (what == "--help" || what == "-h" || what == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::vector<std::string> rest(argv.begin() + 1, argv.end());
  // rewrite and fields take no verb, so they leave before the code below treats the next word as
  // one.
  if (what == "rewrite") return Rewrite(rest);
  if (what == "fields") return Fields(rest);
  const RecordKind* kind = FindKind(what);
  // After this test a null kind means config or addrbook. Both return before the record commands,
  // which is what makes the later *kind valid; a new command without a RecordKind must branch off
  // before them too.
  if (what != "config" && what != "addrbook" && !kind)
    return Usage("no command \"" + what + "\" (config, hosts, forums, externals, addrbook, fields, rewrite)");
  if (rest.empty()) return Usage(what + " needs a command after it");
  const std::string verb = rest[0];
  std::vector<std::string> args(rest.begin() + 1, rest.end());
  auto unknown = [&] { return Usage(what + " has no command \"" + verb + "\""); };
  if (what == "config") {
    if (verb == "init") return ConfigInit(args);
    if (verb == "show") return ConfigShow(args);
    if (verb == "set") return ConfigSet(args);
    return unknown();
  }
  if (what == "addrbook") return AddrBook(verb, args);
  if (verb == "show") return RecordsShow(*kind, args);
  if (verb == "add") return RecordsAdd(*kind, args);
  if (verb == "set") return RecordsSet(*kind, args);
  if (verb == "remove") return RecordsRemove(*kind, args);
  // password and work each belong to one kind; with another kind they fall through to the unknown
  // command message.
  if (verb == "password" && what == "hosts") return HostsPassword(args);
  if (verb == "work" && what == "forums") return ForumsWork(args);
  return unknown();
}

}  // namespace
}  // namespace kv::kvtool

int main(int argc, char** argv) {
  // Drops the program name, so Run sees the command at index 0. Its result becomes the exit
  // status.
  std::vector<std::string> args(argv + 1, argv + argc);
  return kv::kvtool::Run(args);
}
