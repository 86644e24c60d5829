/*
 * Small routines used across the programs: clock text, file names and file tests, separated
 * fields, text scrambling, and writing into fixed-width lines. They are independent of each other
 * except that TextScrambler takes its key from ScrambleKey and the number writers go through
 * PutText. None of them keeps state between calls.
 */
#include "shared/helpers.h"

#include <cstdio>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/fields.h"
#include "platform/dos/files.h"

namespace kv {

namespace {
constexpr size_t kMaxText = 255;
constexpr uint8_t kCtrlZ = 0x1A;
}  // namespace

int AttributeSwitchCount(std::string_view text) {
  int count = 0;
  for (char c : text) {
    uint8_t code = static_cast<uint8_t>(c);
    if (code >= 1 && code <= 3) ++count;
  }
  return count;
}

std::string DateString() {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  DosDate d = TheClock().Date();
  char buf[16];
  // The fifth of March 1994 gives "05-Mar-94"; the remainder keeps the month index inside the
  // table for a month of 1 or more.
  std::snprintf(buf, sizeof buf, "%02d-%s-%02d", d.day, kMonths[(d.month - 1) % 12], d.year % 100);
  return buf;
}

std::string TimeString() {
  DosTime t = TheClock().Time();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

std::string ForumFileBase(std::string_view id) {
  // The cut to 8 comes before the trimming, so blanks in front use up places: two blanks and
  // "ABCDEFGH" give "ABCDEF".
  std::string_view head = id.substr(0, 8);
  auto isSpace = [](char c) { return static_cast<uint8_t>(c) <= 0x20; };
  while (!head.empty() && isSpace(head.back())) head.remove_suffix(1);
  while (!head.empty() && isSpace(head.front())) head.remove_prefix(1);
  std::string base(head);
  // The id comes from the service's forum list: it must not name a path.
  for (char& c : base) {
    if (c == '/') c = '_';
  }
  // These two names would mean a directory rather than a file base.
  if (base == ".") base = "_";
  if (base == "..") base = "__";
  return base;
}

bool DirExists(std::string_view dir) {
  if (dir.empty()) return true;
  // As with the DOS test, only "path not found" says no.
  PathState state = ProbePath(dir);
  return state == PathState::Directory || state == PathState::Unknown;
}

std::string NthField(std::string_view line, int n) {
  std::string_view rest = line.substr(0, kMaxText);
  size_t pos = 0;
  // Stops just after the separator before field n: in "a;b;c" with n = 2, pos ends at 2 and the
  // field is "b". With too few fields pos reaches the end and the result is empty.
  for (int count = 1; count < n && pos < rest.size(); ++pos) {
    if (rest[pos] == ';') ++count;
  }
  rest.remove_prefix(pos);
  size_t semi = rest.find(';');
  return std::string(semi == std::string_view::npos ? rest : rest.substr(0, semi));
}

std::string ScrambleKey() {
  std::string key = GetEnv("KV_SCRAMBLE_KEY");
  // A key of another length is ignored, since TextScrambler indexes it modulo that length.
  return key.size() == kScrambleKeyLength ? key : std::string(kDefaultScrambleKey);
}

std::string TextScrambler(std::string_view text) {
  std::string key = ScrambleKey();
  std::string out = CutTo(text, kMaxText);
  // XOR undoes itself, so a second pass with the same key restores the text, up to the 255
  // characters kept.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % kScrambleKeyLength]);
  return out;
}

// Walks back from the last byte to the first one that is not ^Z and cuts behind it: "AB" and two
// ^Z give pos = 1 and a new size of 2. A file of ^Z bytes alone is left as it is.
int StripCtrlZ(std::string_view fileName) {
  ByteFile f;
  if (int rc = f.Open(fileName, true)) return rc;
  int64_t pos = f.Size() - 1;
  int rc = 0;
  auto byteAt = [&f](int64_t at, uint8_t& b) {
    size_t got = 0;
    return f.Seek(at) == 0 && f.Read(&b, 1, got) == 0 && got == 1;
  };
  uint8_t b = 0;
  if (pos > 0 && byteAt(pos, b) && b == kCtrlZ) {
    bool readOk = true;
    while (pos > 0 && b == kCtrlZ) {
      --pos;
      if (!byteAt(pos, b)) {
        readOk = false;  // a failed read ends the work, unreported
        break;
      }
    }
    if (readOk && b != kCtrlZ) rc = f.Truncate(pos + 1);
  }
  int closeRc = f.Close();
  // An error from the truncation takes precedence over one from the close.
  return rc != 0 ? rc : closeRc;
}

bool IsFileOlder(std::string_view first, std::string_view second) {
  FileFinder a, b;
  // A missing first file counts as older, even when the second is missing too.
  if (a.First(first, true) != 0) return true;
  if (b.First(second, true) != 0) return false;
  const FoundFile& fa = a.Found();
  const FoundFile& fb = b.Found();
  if (fa.date != fb.date) return fa.date < fb.date;
  return fa.time < fb.time;
}

void EraseFile(std::string_view name) { RemoveFile(name); }

void PutText(std::string_view text, int column, std::string& line) {
  for (size_t i = 0; i < text.size(); ++i) {
    // The sum is made in 64 bits so a large column cannot overflow. Characters that fall outside
    // the line are dropped, and the line never grows.
    int64_t pos = static_cast<int64_t>(column) + static_cast<int64_t>(i);  // 1-based
    if (pos >= 1 && pos <= static_cast<int64_t>(line.size())) line[static_cast<size_t>(pos - 1)] = text[i];
  }
}

void PutNumberLeft(int32_t n, int column, std::string& line) { PutText(std::to_string(n), column, line); }

void PutNumberRight(int32_t n, int column, std::string& line) {
  std::string digits = std::to_string(n);
  // The column is that of the last digit: 42 at column 5 starts at 5 - 2 + 1 = 4. A minus sign
  // takes a place as well.
  PutText(digits, column - static_cast<int>(digits.size()) + 1, line);
}

}  // namespace kv
