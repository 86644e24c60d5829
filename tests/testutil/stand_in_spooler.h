#pragma once
// A stand-in spooler for tests: a shell script that records its arguments
// (one a line) and its standard input in files beside it, then ends as told.

#include <sys/stat.h>

#include <string>

#include "testutil/temp_dir.h"

namespace kv::testutil {

// dir/name records into dir/name.args and dir/name.input; body runs after
// the input was read (an exit status, a kill).
inline std::string WriteStandInSpooler(const TempDir& dir, const std::string& name,
                                       const std::string& body = "exit 0") {
  std::string path = dir / name;
  WriteFile(path,
            "#!/bin/sh\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
            "cat > \"$0.input\"\n" +
                body + "\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

}  // namespace kv::testutil
