/*
 * Runs LoadOnlineSettings() on real files and checks the string it returns, which is empty on
 * success, and then the global configuration, paths and session settings. The fixture makes a
 * scratch directory current and points KVCPATH at a home folder inside it, so a test decides what
 * is found by where it writes KIVRA.CFG. The environment and the configuration path outlast a
 * test, so TearDown() resets both.
 */
#include "session/session_context.h"
#include "session/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "session/scratch_dir.h"
#include "shared/config/config.h"

namespace kv {
namespace {

using test::ReadFile;
using test::WriteFile;

std::string ConfigBytes(uint8_t marker) {
  // The printer port carries the marker, which tells a test whose file was read. The scrollback is
  // on in the file so that its clearing at start can be seen.
  ConfigRecord rec = DefaultConfigRecord("/data");
  rec.SetScrollbackOn(true);
  rec.SetPrinterPort(marker);
  return std::string(reinterpret_cast<const char*>(rec.Data()), 512);
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // dir_ is already the current directory here, so the folder lands inside it.
    std::filesystem::create_directory("home");
    home_ = dir_.Path() + "/home";
    setenv("KVCPATH", home_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KVCPATH");
    SetConfigPath(std::string(kConfigFileName));
  }
  size_t FileCount() {
    size_t n = 0;
    // Folders are walked but not counted, so 0 means that no file was created although the home
    // folder exists.
    for (auto it = std::filesystem::recursive_directory_iterator(dir_.Path());
         it != std::filesystem::recursive_directory_iterator(); ++it)
      n += it->is_regular_file();
    return n;
  }

  test::ScratchDir dir_;
  std::string home_;
};

TEST_F(StartupTest, WithoutAReadableConfigurationItIsFatalAndCreatesNothing) {
  // The text says where it looked.
  EXPECT_EQ(LoadOnlineSettings({"/P1"}),
            std::string(kFatalConfig) + "\nNo KIVRA.CFG in " + dir_.Path() + "\nnor in " + home_);
  EXPECT_EQ(FileCount(), 0u);

  WriteFile("KIVRA.CFG", std::string(511, '\0'));  // one byte short of a record
  EXPECT_EQ(LoadOnlineSettings({"/P1"}),
            std::string(kFatalConfig) + "\n" + dir_.Path() + "/KIVRA.CFG could not be read whole");
  // The short file is left as it was, neither completed nor replaced.
  EXPECT_EQ(FileCount(), 1u);
  EXPECT_EQ(std::filesystem::file_size("KIVRA.CFG"), 511u);
}

TEST_F(StartupTest, TheCurrentDirectorysConfigurationWinsOverTheHomeDirectorys) {
  WriteFile("home/KIVRA.CFG", ConfigBytes(4));
  ASSERT_EQ(LoadOnlineSettings({}), "");
  EXPECT_EQ(HomeDir(), home_);
  EXPECT_EQ(StartDir(), dir_.Path());
  EXPECT_EQ(ConfigPath(), home_ + "/KIVRA.CFG");
  EXPECT_EQ(Config().PrinterPort(), 4);

  // The home file with marker 4 is still there, so reading 3 shows which one wins.
  WriteFile("KIVRA.CFG", ConfigBytes(3));
  ASSERT_EQ(LoadOnlineSettings({}), "");
  EXPECT_EQ(ConfigPath(), dir_.Path() + "/KIVRA.CFG");
  EXPECT_EQ(Config().PrinterPort(), 3);
}

TEST_F(StartupTest, SwitchesReachTheStateAndTheRecordInMemoryOnly) {
  WriteFile("KIVRA.CFG", ConfigBytes(0));
  WriteFile("night.scr", "");
  ASSERT_EQ(LoadOnlineSettings({"/PC", "/FNIGHT.SCR", "/N", "/S", "/4", "/M", "/5", "/VZ"}), "");
  EXPECT_EQ(TheSession().settings.passMode, PassMode::Custom);
  // Under /PC the /F name arrives in the spelling of the file written above; under /PS1 below it
  // arrives in upper case.
  EXPECT_EQ(TheSession().settings.passArgument, "night.scr");
  EXPECT_TRUE(TheSession().settings.noDialSwitch);
  EXPECT_TRUE(TheSession().settings.sessionLogSwitch);
  EXPECT_TRUE(TheSession().settings.option4Switch);
  EXPECT_TRUE(Config().MonoDisplay());
  EXPECT_TRUE(Config().ExtendedLines());
  EXPECT_EQ(Config().VideoAdapter(), 25);
  EXPECT_FALSE(Config().ScrollbackOn()) << "cleared at every start";
  EXPECT_EQ(TheSession().settings.bannerText, "Kivra  v1.0(1)  " + std::string(kNoticeText));
  EXPECT_EQ(ReadFile("KIVRA.CFG"), ConfigBytes(0)) << "nothing is written at start";

  // A second load in the same process: what the first call's switches set must not linger, so the
  // dial switch is off again and the adapter is back at the detect value.
  ASSERT_EQ(LoadOnlineSettings({"/PS1", "/Fibmnet"}), "");
  EXPECT_EQ(TheSession().settings.passMode, PassMode::SingleForum1);
  EXPECT_EQ(TheSession().settings.passArgument, "IBMNET");
  EXPECT_FALSE(TheSession().settings.noDialSwitch) << "the state starts afresh";
  EXPECT_EQ(Config().VideoAdapter(), kDetectVideoAdapter);
}

}  // namespace
}  // namespace kv
