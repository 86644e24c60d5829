/*
 * Runs a helper program through RunToEnd under its default limit and fails the test unless it ends
 * with code 0.
 */
#include <gtest/gtest.h>

#include "testutil/process.h"

namespace kv::testutil {

void Tool(std::vector<std::string> argv, const std::string& input) {
  ProcessSpec spec;
  spec.argv = std::move(argv);
  spec.stdinText = input;
  ProcessResult r = RunToEnd(spec);
  ASSERT_TRUE(r.ran) << r.error;
  ASSERT_EQ(r.exitCode, 0) << spec.argv[0] << " " << spec.argv[1] << ": " << r.output;
}

}  // namespace kv::testutil
