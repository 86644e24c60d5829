// scripts/demo-run as a user without a terminal runs it: headless, on the
// programs of this build, with both programs' clocks sped up. Its summary
// must show the whole pass and what it brought.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testutil/files.h"
#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

TEST(Demo, RunsHeadlessAndShowsWhatArrived) {
  // The build's folder: kvtool lives in BUILD/tools/kvtool.
  const std::string build = std::filesystem::path(KV_KVTOOL).parent_path().parent_path().parent_path().string();
  testutil::ProcessSpec spec;
  spec.argv = {testutil::SourcePath("scripts/demo-run"), build};
  testutil::TempDir tmp;  // the demo's home folder goes in here
  spec.env = {{"KV_CLOCK_RATE", "20"}, {"KV_NOW", "1993-03-05 07:04:09"}, {"TMPDIR", tmp.path()}};
  testutil::ProcessResult r = testutil::RunToEnd(spec, 200000);
  ASSERT_TRUE(r.ran) << r.error << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string& out = r.output;
  for (const char* shown : {"--- what the session window showed (SESSION.LOG)", "$ON - (1) Demo - AUTO_1 05-Mar-93",
                            "#Present system is KVS-01", " CISMAIL ", "mail: sent to 70000,200 subject \"Lunch on Friday\"",
                            "CISMAIL.MES, block by block", "IBMNET.MES, block by block", "\"Sb: Keep this one\"",
                            "down/KVDEMO.BIN  ", "  the same bytes\n", "upload NOTES.TXT to library 2: 55 bytes",
                            "~Download KVDEMO.BIN Successful", " IBMNET   ", "!OFF - "})
    EXPECT_NE(out.find(shown), std::string::npos) << shown << "\n" << out;
  EXPECT_EQ(out.find("is not plugged into this program"), std::string::npos) << out;
}

}  // namespace
}  // namespace kv::e2e
