// DOS wildcard matching and find-first/find-next over a directory.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/dos/files_internal.h"

namespace kv {

namespace {

// Splits a name at its last dot into the base and the extension, as DOS
// splits an 8.3 name; a name without a dot has an empty extension.
void SplitName(std::string_view name, std::string_view& base, std::string_view& ext) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) {
    base = name;
    ext = {};
  } else {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
}

// One field of the name against one field of the pattern: "*" matches the
// rest of the field, "?" one character or the end of the field (DOS pads
// names with blanks, and "?" matches a blank).
bool MatchField(std::string_view pattern, std::string_view field) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (p == '?') continue;
    if (i >= field.size() || detail::AsciiLower(p) != detail::AsciiLower(field[i])) return false;
  }
  return i >= field.size();
}

FoundFile Describe(const std::string& name, const struct stat& st) {
  FoundFile f;
  f.name = name;
  f.size = static_cast<int64_t>(st.st_size);
  f.directory = S_ISDIR(st.st_mode);
  std::time_t secs = st.st_mtime;
  std::tm local{};
  localtime_r(&secs, &local);
  f.date = PackDosDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  f.time = PackDosTime(local.tm_hour, local.tm_min, local.tm_sec);
  return f;
}

}  // namespace

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  std::string_view pBase, pExt, nBase, nExt;
  SplitName(pattern, pBase, pExt);
  SplitName(name, nBase, nExt);
  return MatchField(pBase, nBase) && MatchField(pExt, nExt);
}

int FileFinder::First(std::string_view pathPattern, bool withDirectories) {
  matches_.clear();
  next_ = 0;
  found_ = FoundFile{};

  std::string whole(pathPattern);
  size_t slash = whole.find_last_of('/');
  std::string dirName = slash == std::string::npos ? "." : (slash == 0 ? "/" : whole.substr(0, slash));
  std::string pattern = slash == std::string::npos ? whole : whole.substr(slash + 1);
  if (slash != std::string::npos) dirName = ResolveDosName(dirName);
  if (pattern.empty()) return kDosNoMoreFiles;

  DIR* dir = ::opendir(dirName.c_str());
  if (!dir) return errno == ENOENT || errno == ENOTDIR ? kDosPathNotFound : DosErrorFromErrno(errno);
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    // The current and parent directory entries are never wanted here.
    if (name == "." || name == "..") continue;
    if (!DosWildcardMatch(pattern, name)) continue;
    struct stat st;
    if (::stat((AddDirSep(dirName) + name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode) ? !withDirectories : !S_ISREG(st.st_mode)) continue;
    matches_.push_back(Describe(name, st));
  }
  ::closedir(dir);
  std::sort(matches_.begin(), matches_.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return Next();
}

int FileFinder::Next() {
  if (next_ >= matches_.size()) return kDosNoMoreFiles;
  found_ = matches_[next_++];
  return 0;
}

}  // namespace kv
