// The online program run as the front end runs it, headless.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testutil/files.h"
#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

struct RunResult {
  int exitCode = -1;
  std::string screenLog;
  std::string screenDump;
};

using testutil::ReadFile;

// Runs kvonline in `dir` with the arguments, headless, KVCPATH at `home`.
RunResult RunKvonline(const std::string& dir, const std::string& home, const std::vector<std::string>& args,
                const testutil::TempDir& outside) {
  std::string log = outside / "screen.log";
  std::string dump = outside / "screen.txt";
  std::filesystem::remove(log);
  std::filesystem::remove(dump);
  testutil::ProcessSpec spec;
  spec.argv = {KVONLINE_PATH};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.cwd = dir;
  spec.env = {{"KV_SCREEN", "headless"}, {"KV_SCREEN_LOG", log}, {"KVCPATH", home}, {"KV_SCREEN_DUMP", dump}};
  spec.unsetEnv = {"KV_KEYS"};
  testutil::ProcessResult r = testutil::RunToEnd(spec);
  EXPECT_TRUE(r.ran) << r.error;
  RunResult run;
  if (r.ran) run.exitCode = r.exitCode;
  run.screenLog = ReadFile(log);
  run.screenDump = ReadFile(dump);
  return run;
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) names.push_back(e.path().string());
  return names;
}

TEST(Kvonline, WithoutAConfigurationFileItStopsWithTheFatalMessage) {
  testutil::TempDir work, home, outside;
  RunResult run = RunKvonline(work.path(), home.path(), {"/P1"}, outside);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.screenLog.find("FATAL: Missing or corrupt configuration file\n"), std::string::npos) << run.screenLog;
  EXPECT_NE(run.screenDump.find("FATAL: Missing or corrupt configuration file"), std::string::npos)
      << run.screenDump;
  EXPECT_TRUE(Listing(work.path()).empty()) << "no file is created";
  EXPECT_TRUE(Listing(home.path()).empty());
}

TEST(Kvonline, AShortConfigurationFileIsCorrupt) {
  testutil::TempDir work, home, outside;
  work.Write("KIVRA.CFG", std::string(511, '\x01'));
  RunResult run = RunKvonline(work.path(), home.path(), {"/P1"}, outside);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.screenLog.find("FATAL: Missing or corrupt configuration file\n"), std::string::npos) << run.screenLog;
  EXPECT_EQ(Listing(work.path()), std::vector<std::string>{work / "KIVRA.CFG"});
  EXPECT_EQ(work.Read("KIVRA.CFG"), std::string(511, '\x01'));
  EXPECT_TRUE(Listing(home.path()).empty());
}

}  // namespace
}  // namespace kv
