/*
 * Reads the fixture's list of library files into a LibraryFixture, and supplies the day count used
 * for file ages. The parser carries two things from line to line: the forum of the last heading,
 * and the file named last, to which description and text lines go. A heading must therefore come
 * before its files, and a file before its own lines.
 */
#include "tools/hostsim/library_fixture.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/forum_fixture.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

constexpr int64_t kMaxGeneratedBytes = 1 << 20;

// Looser than the name rule of UPL, so the fixture can hold names that an upload could not bring
// in.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 12) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '$';
  });
}

// The length test keeps the indexes and cuts in range. The fields of f are written only when the
// whole date has passed.
bool ParseDate(const std::string& text, LibraryFile& f) {
  int64_t y = 0, m = 0, d = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!ParseDecimal(text.substr(0, 4), 2099, y) || !ParseDecimal(text.substr(5, 2), 12, m) ||
      !ParseDecimal(text.substr(8, 2), 31, d))
    return false;
  if (y < 1980 || m < 1 || d < 1) return false;
  f.year = static_cast<int>(y);
  f.month = static_cast<int>(m);
  f.day = static_cast<int>(d);
  return true;
}

// Bytes that are the same for the same name and size in every run.
std::string Generated(const std::string& name, int64_t n) {
  // The name is hashed to a seed by FNV-1a, and a linear congruential generator runs on from it
  // with 32-bit wraparound. The size stays out of the seed, so a shorter file equals the beginning
  // of a longer one of the same name.
  uint32_t seed = 2166136261u;
  for (char c : name) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
  std::string s;
  s.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Taken from the higher bits, because the lowest bits of such a generator repeat after few
    // steps.
    s += static_cast<char>(seed >> 16);
  }
  return s;
}

class LibraryParser : public FixtureParser {
 public:
  LibraryParser(const std::string& dir, LibraryFixture& fx, std::string& error)
      : FixtureParser(dir + "libraries.txt", error), dir_(dir), fx_(fx) {}

  bool Run() { return Walk(); }

 private:
  bool Line(const std::string& t) override {
    if (t[0] == '[') {
      if (t.back() != ']' || t.size() < 3) return Fail("a forum begins with [ID]");
      forum_ = Upper(TrimSpace(t.substr(1, t.size() - 2)));
      return true;
    }
    std::vector<std::string> w;
    if (!SplitQuotedWords(t, w) || w.empty()) return Fail("malformed quoted text");
    const std::string kind = Upper(w[0]);
    // The kinds of line are tested before the search for "=", since a file line may hold one in
    // size=N.
    if (kind == "FILE") return File(w);
    if (kind == "DESC" || kind == "TEXT") {
      if (!file_) return Fail(kind == "DESC" ? "a desc line before the first file" : "a text line before the first file");
      if (w.size() != 2) return Fail(Upper(w[0]) + " takes one quoted text");
      // DESC adds a line, while TEXT replaces all the bytes, those from size= or bytes= included.
      if (kind == "DESC") file_->description.push_back(w[1]);
      else file_->bytes = w[1];
      return true;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) return Fail("expected key = value, or a file, desc or text line");
    std::string key = TrimSpace(t.substr(0, eq));
    std::string value = TrimSpace(t.substr(eq + 1));
    if (key == "pad_errors") {
      int64_t n = 0;
      if (!ParseDecimal(value, 1000, n)) return Fail("pad_errors is a number from 0 to 1000");
      fx_.padErrors = static_cast<int>(n);
      return true;
    }
    if (key == "transfers") {
      std::string v = Upper(value);
      if (v != "ON" && v != "OFF") return Fail("transfers is on or off");
      fx_.transfers = v == "ON";
      return true;
    }
    return Fail("unknown setting " + key);
  }

  // file LIB NAME TYPE YYYY-MM-DD [size=N] [bytes=PATH] [user=ID]
  bool File(const std::vector<std::string>& w) {
    if (forum_.empty()) return Fail("a file before the first [FORUM]");
    if (w.size() < 5) return Fail("file LIBRARY NAME TYPE DATE [size=N] [bytes=PATH] [user=ID]");
    LibraryFile f;
    f.forum = forum_;
    int64_t lib = 0;
    if (!ParseDecimal(w[1], 999, lib)) return Fail("a library is a number from 0 to 999");
    f.library = static_cast<int>(lib);
    f.name = Upper(w[2]);
    if (!ValidName(f.name)) return Fail("a file name is 1 to 12 letters, digits, \".\", \"_\", \"-\" or \"$\"");
    f.type = w[3];
    if (!ParseDate(w[4], f)) return Fail("a date is written YYYY-MM-DD");
    for (size_t i = 5; i < w.size(); ++i) {
      size_t eq = w[i].find('=');
      std::string key = w[i].substr(0, eq), value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
      if (key == "size") {
        int64_t n = 0;
        if (!ParseDecimal(value, kMaxGeneratedBytes, n)) return Fail("size is a number of bytes up to 1 MB");
        f.bytes = Generated(f.name, n);
      } else if (key == "bytes") {
        if (!ReadBytes(value, f.bytes)) return false;
      } else if (key == "user") {
        f.user = value;
      } else {
        return Fail("unknown file setting " + w[i]);
      }
    }
    fx_.files.push_back(f);
    // Taken afresh after each push_back, since growth of the vector can move its elements and
    // leave an older pointer dangling.
    file_ = &fx_.files.back();
    return true;
  }

  bool ReadBytes(const std::string& name, std::string& out) {
    const std::string path = dir_ + name;
    std::error_code ec;
    // The error_code form gives false on a failed lookup instead of throwing.
    if (name.empty() || !std::filesystem::is_regular_file(path, ec)) return Fail("bytes=" + name + " is not a file");
    switch (ReadFixtureFile(path, out)) {
      case FixtureFileRead::Read: return true;
      case FixtureFileRead::TooLarge: return Fail("bytes=" + name + " is larger than 1 MB");
      case FixtureFileRead::Unreadable: break;
    }
    return Fail("bytes=" + name + " cannot be read");
  }

  std::string dir_;
  LibraryFixture& fx_;
  std::string forum_;
  LibraryFile* file_ = nullptr;
};

}  // namespace

int64_t DayNumber(int year, int month, int day) {
  // Days from civil (proleptic Gregorian).
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  // Years start in March here, which puts the leap day last. March is month 0, and 153/5 spreads
  // the months of 31 and 30 days: 1 April gives (153 + 2) / 5 = 31.
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1 January 1970, year is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

bool LoadLibraryFixture(const std::string& dir, LibraryFixture& libraries, std::string& error) {
  // The parser simply appends file names to the folder, so the slash must be there.
  std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  return LibraryParser(base, libraries, error).Run();
}

}  // namespace kv::hostsim
