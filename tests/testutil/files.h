#pragma once
// Whole-file reads and writes for tests, and a file's modification stamp set
// to a chosen local time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace kv::testutil {

// A file of the source tree, rel from its root, which ctest hands the tests
// in KV_TEST_SRC. Unset, the test fails here rather than on a missing file.
inline std::string SourcePath(const std::string& rel) {
  const char* src = std::getenv("KV_TEST_SRC");
  if (src == nullptr) ADD_FAILURE() << "KV_TEST_SRC is not set: run the tests through ctest";
  return std::string(src ? src : ".") + "/" + rel;
}

// The file's bytes, "" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes bytes exactly as given, replacing what was there.
inline void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The lines, each with CR LF after it, as the programs write text files.
inline std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// Bytes of every value, the same for the same seed in every run.
inline std::string PseudoRandomBytes(size_t n, uint32_t seed) {
  std::string s;
  s.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s += static_cast<char>(seed >> 16);
  }
  return s;
}

// Sets the access and modification times to a local date and time.
inline void SetFileTime(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::mktime(&tm);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace kv::testutil
