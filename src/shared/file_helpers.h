#pragma once
// File routines that both programs share: the base name of a forum's work
// files, the directory test, the ^Z cut before appending, the age
// comparison of two files and the quiet delete. File errors become their
// results.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// Base name of a forum's work files: the first 8 characters of the id with
// control characters and blanks trimmed from both ends (inner ones stay).
// A "/" becomes "_", and "." or ".." becomes "_" or "__", so the name always
// stays inside the forum's directory.
std::string ForumFileBase(std::string_view id);

// The name of a work file: base + "." + ext, except that when the forum-id
// part of base holds a "." (its last "." has no "/" after it), the text from
// that "." on becomes "." + ext (IBM.NET's requests are IBM.GET, IBM.REP).
// Both programs and the pending-work test name the files through this.
std::string WorkFileName(std::string_view base, std::string_view ext);
// Paths are at most 79 characters. A name that would be longer is not
// composed at all (never cut), so no work file can wait under one.
inline constexpr size_t kMaxPathLength = 79;

// False only when the path is not there as a directory; an empty name is the
// current directory (true).
bool DirExists(std::string_view dir);

// Cuts the 1Ah bytes off the end of a file, so appended text follows the real
// data. A file of nothing but 1Ah bytes is left alone. The DOS error of the
// open, the cut or the close, 0 for success.
int StripCtrlZ(std::string_view fileName);

// True when the first file's DOS date and time stamp is earlier than the
// second's. A missing first file counts as older; a missing second file
// (with the first there) gives false.
bool IsFileOlder(std::string_view first, std::string_view second);

// Deletes a file; every error is ignored.
void EraseFile(std::string_view name);

}  // namespace kv
