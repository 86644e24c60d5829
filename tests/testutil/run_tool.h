#pragma once
// Runs one of the command-line tools (kvtool, kvfmt) to its end through the
// tests' launcher: its standard input from a text, its standard output
// returned, its standard error kept in the scratch folder's ".stderr".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv::testutil {

struct ToolResult {
  int rc = -1;
  std::string out;
  std::string err;
};

// inScratch: the tool runs with the scratch folder current, so the names it
// prints are the bare ones given.
inline ToolResult RunTool(const std::string& program, const std::vector<std::string>& args, const TempDir& scratch,
                          const std::string& input = "", bool inScratch = false) {
  ProcessSpec spec;
  spec.argv = {program};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.stdinText = input;
  spec.stderrPath = scratch / ".stderr";
  if (inScratch) spec.cwd = scratch.path();
  ProcessResult run = RunToEnd(spec);
  EXPECT_TRUE(run.ran) << run.error;
  ToolResult r;
  if (run.ran) r.rc = run.exitCode;
  r.out = run.output;
  r.err = scratch.Read(".stderr");
  return r;
}

}  // namespace kv::testutil
