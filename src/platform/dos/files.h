#pragma once
// Files, names and directories as the system expects them from DOS, on Linux.
// Every failing call returns a DOS-style error number (0 for success); see
// DosErrorFromErrno for the mapping.

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/fields.h"

namespace kv {

inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpen = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;  // a file not open (for writing)
inline constexpr int kDosNoMemory = 8;
inline constexpr int kDosBadFormat = 11;
inline constexpr int kDosNoMoreFiles = 18;
inline constexpr int kDosShortRead = 100;   // a typed record read past the end
inline constexpr int kDosWriteFailed = 101; // disk full or a failed write

// ENOENT 2, ENOTDIR/ENAMETOOLONG 3, EMFILE/ENFILE 4, EACCES/EPERM/EROFS/EISDIR 5,
// ENOMEM 8, ENOEXEC 11, ENOSPC/EDQUOT/EIO/EFBIG 101; anything else 5.
// Opening a file in a directory that is not there gives 3, as on DOS.
int DosErrorFromErrno(int err);

// "dir" + "/" unless dir is empty or already ends in "/".
std::string AddDirSep(std::string_view dir);

// For opening an existing file: the exact name when it exists, else the path
// with each component matched case-insensitively when that match is unique;
// else the path unchanged (so the caller's open fails with its own error).
std::string ResolveDosName(std::string_view path);
// For creating or rewriting: an existing file of that name in any letter case
// (a unique match) when there is one, else the path with its directories
// resolved and its last name as given.
std::string ResolveDosNameForCreate(std::string_view path);

// Every routine below that takes a path resolves it as above: existing files
// through ResolveDosName, files being created through ResolveDosNameForCreate.

bool FileExists(std::string_view path);      // a file (not a directory) is there
bool IsDirectory(std::string_view path);
// Both names are there and are one file (a link or another spelling).
bool SameFile(std::string_view a, std::string_view b);
// What a path names: a directory, something else, nothing (it or a
// directory on the way is missing, or the name is too long or loops), or
// unknown (it could not be looked at, as under a directory we may not
// search).
enum class PathState { Directory, NotDirectory, Missing, Unknown };
PathState ProbePath(std::string_view path);
// A file (not a directory) that this process may start as a program.
bool IsExecutableFile(std::string_view path);
int RemoveFile(std::string_view path);        // DOS error of the delete
// As on DOS, renaming onto another existing file fails with 5.
int RenameFile(std::string_view from, std::string_view to);
int MakeDirectory(std::string_view path);
int ChangeDirectory(std::string_view path);
std::string CurrentDirectory();
int64_t FileSizeOf(std::string_view path);    // -1 when missing
// The last change of a file to the file system's full resolution, in
// nanoseconds since 1970; -1 when missing.
int64_t FileModifiedNs(std::string_view path);

std::string GetEnv(const char* name);          // empty when unset
// The full path of the running program; empty when it cannot be learnt.
std::string ProgramPath();

// Readers of local files take regular files only: a directory, a device, a
// pipe or a socket holds no file's bytes, and some never end. Every open
// below that only reads refuses them with kDosAccessDenied (5) before a byte
// is read, and never waits on a pipe.
//
// What is wrong with a file as input, in words ("is a directory, not a
// file", "holds N bytes, more than the M it can hold" when maxBytes >= 0);
// empty when nothing is (a missing file too: opening it says so).
std::string InputFileProblem(std::string_view path, int64_t maxBytes = -1);

// Reads a whole file into data; a file of more than maxBytes (when >= 0) is
// refused with kDosNoMemory (8), unread.
int ReadWholeFile(std::string_view path, Bytes& data, int64_t maxBytes = -1);
// Replaces a whole file atomically: writes a temporary file in the same
// directory, flushes it and renames it over the old one, keeping the old
// file's mode (createMode for a new file). On failure the old file is left as
// it was and the temporary file is removed. A symbolic link is followed, so
// the file it points to is replaced and the link stays.
int ReplaceFile(std::string_view path, const Bytes& data, mode_t createMode = 0644);
int ReplaceFile(std::string_view path, std::string_view data, mode_t createMode = 0644);

// A typed file of fixed-size records.
class RecordFile {
 public:
  explicit RecordFile(size_t recordSize) : recordSize_(recordSize) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  int Open(std::string_view path, bool forWriting);  // existing file
  int Create(std::string_view path, mode_t mode = 0644);
  int Read(int64_t index, uint8_t* record);           // kDosShortRead past the end
  int Write(int64_t index, const uint8_t* record);
  int64_t Count();                                    // whole records in the file
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  size_t recordSize_;
  int fd_ = -1;
};

// An untyped byte file with a position.
class ByteFile {
 public:
  ByteFile() = default;
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  int Open(std::string_view path, bool forWriting);
  int Create(std::string_view path, mode_t mode = 0644);
  int Seek(int64_t pos);
  int Read(void* buf, size_t n, size_t& got);
  int Write(const void* buf, size_t n);
  int64_t Size();
  int64_t Position();
  int Truncate(int64_t size);
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Reads text lines ending in CR LF, LF or a bare CR. A line longer than 255
// characters keeps its first 255; the rest up to the line end is skipped.
// Bytes 80h-FFh pass through. A 1Ah (^Z) ends the text, as DOS text files
// are read.
class TextReader {
 public:
  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  int Open(std::string_view path);
  bool ReadLine(std::string& line);  // false at the end of the file
  bool Eof();
  void Close();

 private:
  int Next();
  std::FILE* f_ = nullptr;
};

// Writes text with CR LF line ends.
class TextWriter {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  int Create(std::string_view path, mode_t mode = 0644);
  int Append(std::string_view path);  // creates the file when it is missing
  int Write(std::string_view text);
  int WriteLine(std::string_view text);
  int Close();                         // the first error met since opening
  bool IsOpen() const { return f_ != nullptr; }

 private:
  std::FILE* f_ = nullptr;
  int error_ = 0;
};

// DOS wildcard match of one name: "*" and "?" with DOS 8.3 semantics, case
// insensitive ("*.*" matches every name, "*." and "*" names without
// extension). A name's extension is what follows its last dot.
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

struct FoundFile {
  std::string name;   // bare name
  int64_t size = 0;
  uint16_t date = 0;  // DOS packed date of the last change
  uint16_t time = 0;  // DOS packed time
  bool directory = false;
};

// Find-first/find-next over "dir/pattern": regular files (and directories
// when asked), in name order, without "." and "..". A missing directory
// gives 3.
class FileFinder {
 public:
  // withDirectories: report directories too (DOS attribute 10h).
  int First(std::string_view pathPattern, bool withDirectories = false);  // 18 when nothing matches
  int Next();                                                             // 18 at the end
  const FoundFile& Found() const { return found_; }

 private:
  std::vector<FoundFile> matches_;
  size_t next_ = 0;
  FoundFile found_;
};

// The exit-procedure chain: procedures run once, newest first, at RunExitProcs
// (called by the programs at exit and from fatal-signal handling).
void AddExitProc(std::function<void()> proc);
void RunExitProcs();

}  // namespace kv
