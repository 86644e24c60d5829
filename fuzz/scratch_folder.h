#pragma once
// A folder of the fuzz target's own for the files it writes each run: in
// memory where there is such a folder (a disk makes every run wait),
// removed at exit.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kv::fuzz {

inline const std::string& ScratchFolder() {
  static char path[64];
  static const std::string dir = [] {
    std::snprintf(path, sizeof path, "/dev/shm/kv-fuzz.XXXXXX");
    if (!mkdtemp(path)) {
      std::snprintf(path, sizeof path, "/tmp/kv-fuzz.XXXXXX");
      if (!mkdtemp(path)) __builtin_trap();
    }
    std::atexit([] { std::filesystem::remove_all(path); });
    return std::string(path);
  }();
  return dir;
}

}  // namespace kv::fuzz
