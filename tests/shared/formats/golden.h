#pragma once
// The golden byte files of the formats, in tests/shared/formats/golden/.

#include <string>

#include "testutil/files.h"

namespace kv::test {

inline std::string GoldenPath(const std::string& name) {
  return testutil::SourcePath("tests/shared/formats/golden/" + name);
}

inline std::string Golden(const std::string& name) { return testutil::ReadFile(GoldenPath(name)); }

}  // namespace kv::test
