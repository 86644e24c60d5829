/*
 * Makes a uniquely named directory under the system's temporary folder, hands out paths inside it,
 * and deletes the whole tree when the object goes.
 */
#pragma once
// A scratch directory for one test, removed with everything in it afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testutil/files.h"

namespace kv::testutil {

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "kvtest.XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside templ itself, hence the writable buffer.
    if (char* made = ::mkdtemp(templ.data())) path_ = made;
    EXPECT_FALSE(path_.empty()) << "cannot make a scratch directory";
  }
  ~TempDir() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the directory while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes bytes exactly as given.
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(*this / name, bytes); }
  std::string Read(const std::string& name) const { return ReadFile(*this / name); }

 private:
  std::string path_;
};

}  // namespace kv::testutil
