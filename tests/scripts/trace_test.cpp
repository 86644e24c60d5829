// kvscript --trace on the small scripts of traces/, each against its golden
// trace: the quoting and expansion rules, the flow rules (RUN appending a
// file, the mark-based return and its failures), a script inside a script,
// the in-forum gates, the error label, unknown words, numbers and sends.
// KV_UPDATE_GOLDEN=1 writes the traces anew instead of comparing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testutil/files.h"
#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path TracesDir() { return testutil::SourcePath("tests/scripts/traces"); }

// The scripts that have a golden trace (the others are RUN or started by
// them).
std::vector<std::string> Cases() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(TracesDir()))
    if (e.path().extension() == ".trace") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ScriptTrace, GoldenTraces) {
  const bool update = std::getenv("KV_UPDATE_GOLDEN") != nullptr;
  std::vector<std::string> cases = Cases();
  ASSERT_GE(cases.size(), 10u);
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    // Each run in a copy of the folder: commands write files (the activity
    // log among them).
    testutil::TempDir dir;
    fs::copy(TracesDir(), dir.path(), fs::copy_options::recursive);
    std::vector<std::string> argv = {KV_SCRIPT_PROGRAM, "--trace", name + ".scr"};
    if (fs::exists(dir / (name + ".far"))) {
      argv.push_back("--far");
      argv.push_back(name + ".far");
    }
    if (fs::exists(dir / (name + ".args"))) {
      std::istringstream words(ReadText(dir / (name + ".args")));
      for (std::string w; words >> w;) argv.push_back(w);
    }
    testutil::ProcessSpec spec;
    spec.argv = argv;
    spec.cwd = dir.path();
    testutil::ProcessResult r = testutil::RunToEnd(spec, 60000);
    ASSERT_TRUE(r.ran) << r.error;
    EXPECT_EQ(r.exitCode, 0);
    const fs::path golden = TracesDir() / (name + ".trace");
    if (update) {
      std::ofstream(golden, std::ios::binary) << r.output;
      continue;
    }
    EXPECT_EQ(r.output, ReadText(golden));
  }
}

}  // namespace
}  // namespace kv
