#pragma once
// A scratch directory made current for one test (the logs and captures are
// written by bare name in the current directory), and small file helpers.

#include <filesystem>
#include <string>

#include "testutil/files.h"
#include "testutil/temp_dir.h"

namespace kv::test {

class ScratchDir {
 public:
  ScratchDir() : old_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  const std::string& Path() const { return dir_.path(); }

 private:
  std::filesystem::path old_;
  testutil::TempDir dir_;  // removed after the current directory is restored
};

using testutil::ReadFile;
using testutil::WriteFile;

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace kv::test
