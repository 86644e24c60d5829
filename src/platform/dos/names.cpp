// Error numbers, path names and the simple directory operations.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/files_internal.h"

namespace kv {

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kDosAccessDenied;
    case ENOMEM:
      return kDosNoMemory;
    case ENOEXEC:
      return kDosBadFormat;
    case ENOSPC:
    case EDQUOT:
    case EIO:
    case EFBIG:
      return kDosWriteFailed;
    default:
      return kDosAccessDenied;
  }
}

// An empty dir stays empty, so a name added to it is relative to the current directory and does
// not land under the root.
std::string AddDirSep(std::string_view dir) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

namespace detail {

// "a/b/c.txt" gives "a/b", and "/c.txt" gives "/" because cutting at the slash would leave
// nothing.
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BareName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link whose target is gone still counts, so ResolveDosName keeps its exact name.
bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The caller's errno comes in by value, so the stat made here cannot disturb it.
int OpenErrorFor(const std::string& path, int err) {
  // DOS tells a missing directory (3) from a missing file (2).
  if (err == ENOENT) {
    struct stat st;
    std::string parent = ParentOf(path);
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
  }
  return DosErrorFromErrno(err);
}

// Only A-Z fold; bytes from 80h up must be equal.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace detail

// Walks the path from the left, correcting one component at a time, so each directory is listed
// under its real spelling. With DATA/Readme.txt on disk, "data/README.TXT" first becomes "DATA"
// and then "DATA/Readme.txt".
std::string ResolveDosName(std::string_view path) {
  std::string original(path);
  if (original.empty() || detail::PathExists(original)) return original;

  std::vector<std::string> parts;
  size_t start = 0;
  // A leading slash yields an empty first part: "/usr/x" splits into "", "usr" and "x", and
  // joining them with slashes restores the root.
  while (true) {
    size_t slash = original.find('/', start);
    parts.push_back(original.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }

  std::string resolved;
  bool absolute = original[0] == '/';
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string prefix = resolved;
    if (i > 0) prefix += '/';
    // An exact name wins even when other spellings of it exist beside it.
    if (part.empty() || part == "." || part == ".." || detail::PathExists(prefix + part)) {
      resolved = prefix + part;
      continue;
    }
    // After the empty first part of an absolute path, resolved is still empty, and the directory
    // to list is the root.
    std::string dirName = i == 0 ? "." : (resolved.empty() && absolute ? "/" : resolved);
    DIR* dir = ::opendir(dirName.c_str());
    if (!dir) return original;
    std::string match;
    int matches = 0;
    while (struct dirent* entry = ::readdir(dir)) {
      if (detail::SameLetters(entry->d_name, part)) {
        match = entry->d_name;
        ++matches;
      }
    }
    ::closedir(dir);
    // With both "Readme" and "README" present, "readme" is ambiguous. The whole path goes back as
    // given, without the components corrected so far.
    if (matches != 1) return original;  // missing or ambiguous
    resolved = prefix + match;
  }
  return resolved;
}

namespace {
// The directories resolved, the last name as given.
std::string ResolveParent(const std::string& path) {
  // With no slash, or only a leading one, there is no directory part whose spelling could differ.
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return path;
  return ResolveDosName(path.substr(0, slash)) + path.substr(slash);
}
}  // namespace

std::string ResolveDosNameForCreate(std::string_view path) {
  std::string whole = ResolveDosName(path);
  // ResolveDosName returns its input when it finds no match, so existence has to be tested again.
  // For a new "data/new.txt" under DATA the result is "DATA/new.txt".
  if (detail::PathExists(whole)) return whole;
  return ResolveParent(std::string(path));
}

bool FileExists(std::string_view path) {
  struct stat st;
  return ::stat(ResolveDosName(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool SameFile(std::string_view a, std::string_view b) {
  struct stat sa, sb;
  // Inode numbers are unique only within one file system, so the device has to agree too.
  return ::stat(ResolveDosName(a).c_str(), &sa) == 0 && ::stat(ResolveDosName(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsDirectory(std::string_view path) {
  struct stat st;
  return ::stat(ResolveDosName(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

PathState ProbePath(std::string_view path) {
  struct stat st;
  if (::stat(ResolveDosName(path).c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? PathState::Directory : PathState::NotDirectory;
  if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP) return PathState::Missing;
  return PathState::Unknown;
}

bool IsExecutableFile(std::string_view path) {
  std::string name = ResolveDosName(path);
  struct stat st;
  // Directories are excluded first, since X_OK on a directory means it may be searched. access
  // judges by the real user id.
  return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(name.c_str(), X_OK) == 0;
}

int RemoveFile(std::string_view path) {
  std::string name = ResolveDosName(path);
  // This test follows links, so a link to a directory is refused, while unlink below removes a
  // link to a file and leaves its target.
  if (IsDirectory(name)) return kDosAccessDenied;
  if (::unlink(name.c_str()) != 0) return detail::OpenErrorFor(name, errno);
  return 0;
}

int RenameFile(std::string_view from, std::string_view to) {
  std::string source = ResolveDosName(from);
  // The target keeps its last name as typed, which lets "readme.txt" become "README.TXT": existing
  // then resolves to the source itself and passes the same-inode test below.
  std::string target = ResolveParent(std::string(to));
  std::string existing = ResolveDosName(to);
  struct stat s1, s2;
  if (::lstat(source.c_str(), &s1) != 0) return detail::OpenErrorFor(source, errno);
  // DOS refuses to rename onto an existing name; a change of letter case of
  // the same file is allowed.
  if (::lstat(existing.c_str(), &s2) == 0 && !(s1.st_dev == s2.st_dev && s1.st_ino == s2.st_ino))
    return kDosAccessDenied;
  // The source was found above, so a missing name here is judged by the target's directory.
  if (::rename(source.c_str(), target.c_str()) != 0) return detail::OpenErrorFor(target, errno);
  return 0;
}

int MakeDirectory(std::string_view path) {
  // With DATA present, making "data" resolves to DATA and fails with 5 rather than creating a
  // second spelling.
  std::string name = ResolveDosNameForCreate(path);
  if (::mkdir(name.c_str(), 0755) != 0) return detail::OpenErrorFor(name, errno);
  return 0;
}

int ChangeDirectory(std::string_view path) {
  std::string name = ResolveDosName(path);
  // A missing last component is also a path error here, so ENOENT gives 3 and not 2.
  if (::chdir(name.c_str()) != 0) return errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno);
  return 0;
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    // Only a buffer that is too small is worth a retry; other failures give an empty string.
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}

int64_t FileSizeOf(std::string_view path) {
  struct stat st;
  if (::stat(ResolveDosName(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t FileModifiedNs(std::string_view path) {
  struct stat st;
  if (::stat(ResolveDosName(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  // Widened before multiplying; 1 s and 500000000 ns give 1500000000.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string GetEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string ProgramPath() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return std::string();
    // readlink adds no terminator and cuts silently, so a completely filled buffer may hold a
    // shortened path and is doubled for another try.
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace kv
