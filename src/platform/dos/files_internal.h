#pragma once
// Helpers shared by the file layer's sources; not for use outside it.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::detail {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool SameLetters(std::string_view a, std::string_view b);

std::string ParentOf(const std::string& path);  // "." for a bare name
std::string BareName(const std::string& path);
bool PathExists(const std::string& path);        // anything at all, links not followed

// The DOS error of a failed open or create: 3 when the directory is missing.
int OpenErrorFor(const std::string& path, int err);

// Opens a file as the readers and writers of this layer do: a directory is
// refused, and so is anything but a regular file when it is opened only to
// be read (without waiting on a pipe). The descriptor, or minus the DOS error.
int OpenChecked(const std::string& path, int flags, mode_t mode);

// Writes everything, retrying short writes; the DOS error (101 for a failed
// write, 6 for a handle not open for writing) or 0.
int WriteAll(int fd, const void* buf, size_t n);

}  // namespace kv::detail
