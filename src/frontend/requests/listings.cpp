/*
 * Finds a forum's library listings on disk, picks file names out of their lines and merges tagged
 * files into the forum's requests. Listings are recognised by the forum's work file stem and an
 * extension made of a kind letter and a library number. Tagging loads the existing requests, adds
 * those not yet there and writes the whole set back, so the checks and the pending bit are left to
 * the request writers.
 */
#include "frontend/requests/listings.h"

#include <algorithm>
#include <filesystem>

#include "passes/work_files.h"
#include "shared/formats/text.h"

namespace kv {

namespace {

bool NameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_$!#%&'()@^`{}~-").find(c) != std::string_view::npos;
}

// "12-Mar-94": the date lines of a listing are no file names.
bool LooksLikeDate(std::string_view w) {
  const size_t a = w.find('-'), b = w.rfind('-');
  // In "12-Mar-94" the dashes stand at 2 and 6, four apart, with digits before and after. A word
  // with one dash or none fails at once, since both searches then give the same position.
  return a != b && a >= 1 && a <= 2 && AllDigits(w.substr(0, a)) && b - a == 4 && AllDigits(w.substr(b + 1));
}

}  // namespace

std::vector<ListingFile> ListingFiles(const ForumRecord& forum, std::string_view kinds) {
  std::vector<ListingFile> out;
  const std::string base = WorkFileBase(forum);
  const std::string stem(BareName(base));
  // What precedes the stem is the directory with its slash, or nothing when the base has none; the
  // search then uses ".".
  std::string dir = base.substr(0, base.size() - stem.size());
  std::error_code ec;
  // With the error code given, a directory that cannot be opened yields no entries, and the result
  // is empty.
  for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (!SameTextIgnoringCase(StemOf(name), stem)) continue;
    const std::string ext = UpperAscii(ExtensionOf(name));
    // For kinds "S", "S12" is taken as library "12", while "SAV" is dropped because "AV" is not a
    // number. The sort below relies on this, as it converts the library to a number.
    if (ext.size() < 2 || kinds.find(ext[0]) == std::string_view::npos || !AllDigits(ext.substr(1))) continue;
    out.push_back({dir + name, ext[0], ext.substr(1)});
  }
  std::sort(out.begin(), out.end(), [](const ListingFile& a, const ListingFile& b) {
    // Comparing numbers puts library 2 before 10, which text order would not. Within a library the
    // kind letters sort as L, S, U.
    const long la = std::stol(a.library), lb = std::stol(b.library);
    return la != lb ? la < lb : a.kind < b.kind;
  });
  return out;
}

std::string ListedFileName(std::string_view line) {
  const std::string text = TrimText(line);
  std::string_view word(text);
  const size_t end = word.find_first_of(" \t/");
  // A name holds its "." or is followed by its type ("README/Asc"), so a
  // heading's first word ("Library 3") is none.
  const bool typed = end != std::string_view::npos && word[end] == '/';
  // When no separator was found, end is npos and the whole text remains the word.
  word = word.substr(0, end);
  if (!typed && word.find('.') == std::string_view::npos) return "";
  // Twelve characters are the length of a full DOS name, eight, a dot and three, as in
  // "PROGRAM1.ZIP".
  if (word.empty() || word.size() > 12 || word[0] == '.') return "";
  if (std::count(word.begin(), word.end(), '.') > 1) return "";
  bool letter = false;
  for (char c : word) {
    if (c != '.' && !NameChar(c)) return "";
    letter = letter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }
  // A word without a letter, such as "1.25", is taken for a number and not a name.
  return letter && !LooksLikeDate(word) ? std::string(word) : "";
}

RequestWrite TagDownloads(ForumNode& forum, std::string_view library, const std::vector<std::string>& files) {
  std::vector<DownloadRequest> all;
  std::string message;
  if (!LoadDownloadRequests(forum, all, message)) return {false, message};
  // Requests are written without leading zeros, so library "007" has to become "7" before it is
  // compared with them.
  const std::string lib = WithoutLeadingZeros(library);
  for (const std::string& f : files) {
    // The search covers files added earlier in this loop too, so a name given twice, even in
    // different case, is added once.
    const bool there = std::any_of(all.begin(), all.end(), [&](const DownloadRequest& r) {
      return r.library == lib && SameTextIgnoringCase(r.serviceFile, f);
    });
    if (!there) all.push_back({lib, f, ""});
  }
  // What the reader filled in for an empty local name is written empty again.
  for (DownloadRequest& r : all) {
    if (r.localFile == r.serviceFile) r.localFile.clear();
  }
  return WriteDownloadRequests(forum, all);
}

RequestWrite TagAbstracts(ForumNode& forum, std::string_view library, const std::vector<std::string>& files) {
  std::vector<AbstractRequest> all;
  std::string message;
  // Existing requests that cannot be loaded stop the tagging before anything is written, so the
  // file is not replaced by the new tags alone.
  if (!LoadAbstractRequests(forum, all, message)) return {false, message};
  const std::string lib = WithoutLeadingZeros(library);
  for (const std::string& f : files) {
    const bool there = std::any_of(all.begin(), all.end(), [&](const AbstractRequest& r) {
      return r.library == lib && SameTextIgnoringCase(r.file, f);
    });
    if (!there) all.push_back({lib, f});
  }
  return WriteAbstractRequests(forum, all);
}

}  // namespace kv
