// The front end's start-up and shut-down in their order, on a headless
// screen with the test clock and a pinned free-memory figure.

#include "frontend/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/config_start.h"
#include "platform/dos/files.h"
#include "platform/kit/window.h"
#include "platform/screen/headless.h"
#include "shared/config/config.h"
#include "shared/swap/env_guard.h"
#include "shared/ui/furniture.h"
#include "shared/ui/statusclock.h"
#include "session/scratch_dir.h"
#include "frontend/help_text.h"
#include "testutil/temp_dir.h"
#include "testutil/ui_rig.h"

namespace kv {
namespace {

using testutil::ReadFile;
using testutil::WriteFile;

// Sorted, because a directory iterator returns names in no fixed order.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The record's raw bytes, for comparing a configuration file byte for byte or for writing one that
// a start will read.
std::string RecordBytes(const ConfigRecord& rec) {
  return std::string(reinterpret_cast<const char*>(rec.Data()), ConfigRecord::kSize);
}

// The home directory, the start directory and the log's folder are three separate places, so a
// test can tell where a configuration file was found or made, and the log does not show up in a
// listing. A test may start more than once, but runs the exit procedures in between.
class FrontEndStart : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("KVCPATH", home_.path());
    SetScreenLogPath(outside_ / "screen.log");
  }
  // The exit procedures undo the start and print a banner, so they run with the output captured.
  // The globals they may leave changed are reset after them, the configuration path back to the
  // bare file name.
  void TearDown() override {
    ::testing::internal::CaptureStdout();
    RunExitProcs();
    exitOutput_ = ::testing::internal::GetCapturedStdout();
    SetScreenLogPath("");
    SetMonochrome(false);
    SetConfigPath(std::string(kConfigFileName));
  }

  // The callback stands in for opening the screen: it reports success and counts its calls, so a
  // test can tell whether a start got that far.
  StartOutcome Start(const std::vector<std::string>& args = {}) {
    return FrontEndStartup(args, [this] {
      ++screensOpened_;
      return true;
    });
  }
  std::string Log() { return ReadFile(outside_ / "screen.log"); }
  std::string Work(const std::string& name) const { return work_.Path() + "/" + name; }

  testutil::UiRig rig_;
  test::ScratchDir work_;
  testutil::TempDir home_, outside_;
  testing::EnvGuard env_;
  int screensOpened_ = 0;
  std::string exitOutput_;
};

TEST_F(FrontEndStart, FirstStartCreatesTheFileInTheStartDirectoryAndRunsOn) {
  ASSERT_EQ(Start(), StartOutcome::kRun);
  EXPECT_EQ(screensOpened_, 1);
  EXPECT_TRUE(FrontEnd().firstRun);
  EXPECT_EQ(FrontEnd().createdConfig, Work("KIVRA.CFG"));
  EXPECT_EQ(ConfigPath(), Work("KIVRA.CFG"));
  EXPECT_TRUE(Listing(home_.path()).empty()) << "not in the home directory";
  // The expected file is built from the defaults for the start directory plus the new session log
  // flag, which the start turns on before it writes. Comparing raw bytes catches a change in any
  // other field.
  ConfigRecord expected = DefaultConfigRecord(work_.Path());
  expected.SetNewSessionLog(true);
  EXPECT_EQ(ReadFile(Work("KIVRA.CFG")), RecordBytes(expected));
  EXPECT_EQ(Log(), "") << "nothing to say";
}

// Two effects are kept apart here. Corrections reach the file: the buffer size of 40000 comes back
// as 16000, while the unassigned byte survives. The command-line options reach only the record in
// memory, so the file must not show them.
TEST_F(FrontEndStart, AnExistingFileIsReadClampedAndWrittenBackWithoutTheOptions) {
  ConfigRecord stored = DefaultConfigRecord("/data");
  stored.SetEditBufferSize(40000);
  stored.Data()[300] = 0x5A;  // unassigned, kept
  WriteFile(home_ / "KIVRA.CFG", RecordBytes(stored));

  ASSERT_EQ(Start({"/M", "/vc", "/43"}), StartOutcome::kRun);
  EXPECT_FALSE(FrontEnd().firstRun);
  EXPECT_TRUE(FrontEnd().createdConfig.empty());
  EXPECT_EQ(ConfigPath(), home_ / "KIVRA.CFG") << "the home directory's file, as none is in the start directory";
  EXPECT_TRUE(Listing(work_.Path()).empty());

  ConfigRecord written = stored;
  written.SetEditBufferSize(16000);
  written.SetNewSessionLog(true);
  EXPECT_EQ(ReadFile(home_ / "KIVRA.CFG"), RecordBytes(written)) << "the options are not in the file";

  EXPECT_TRUE(Config().MonoDisplay());
  EXPECT_TRUE(IsMonochrome());
  EXPECT_EQ(Config().VideoAdapter(), 2);
  EXPECT_TRUE(Config().ExtendedLines());
  EXPECT_EQ(TheScreen().Rows(), 50) << "a display without a limit has room for 50 rows";
}

// The unreadable file is renamed, not overwritten. As KIVRA.CFG.BAD is taken, the next name is
// KIVRA.CFG.BAD2, and the older copy keeps its contents. After that the start goes on like a first
// one.
TEST_F(FrontEndStart, AnUnreadableFileIsKeptAsideBeforeANewOneIsMade) {
  // 100 bytes are too few for a record, which takes 512 in the file written at the end.
  const std::string broken(100, '\x11');
  WriteFile(Work("KIVRA.CFG"), broken);
  WriteFile(Work("KIVRA.CFG.BAD"), "an older one");

  ASSERT_EQ(Start(), StartOutcome::kRun);
  EXPECT_EQ(ReadFile(Work("KIVRA.CFG.BAD2")), broken);
  EXPECT_EQ(ReadFile(Work("KIVRA.CFG.BAD")), "an older one");
  EXPECT_EQ(FrontEnd().keptConfig, Work("KIVRA.CFG.BAD2"));
  EXPECT_EQ(Log(), "KIVRA.CFG could not be read; it was kept as KIVRA.CFG.BAD2\n");
  EXPECT_TRUE(FrontEnd().firstRun);
  EXPECT_EQ(ReadFile(Work("KIVRA.CFG")).size(), 512u);
}

TEST_F(FrontEndStart, AConfigurationThatCannotBeMadeEndsTheStart) {
  // A directory of the same name can be neither read nor replaced by a file, so saving fails and
  // the start ends with both messages.
  ASSERT_EQ(MakeDirectory(Work("KIVRA.CFG")), 0);  // in the way of the file
  EXPECT_EQ(Start(), StartOutcome::kEnd);
  EXPECT_EQ(Log(), "Error 5 saving configuration file\nFATAL: Invalid or corrupted configuration file\n");
}

TEST_F(FrontEndStart, AnUnreadableCurrentDirectoryEndsTheStart) {
  const std::string gone = Work("gone");
  ASSERT_EQ(MakeDirectory(gone), 0);
  ASSERT_EQ(ChangeDirectory(gone), 0);
  // The process still stands in the directory when it is removed, so asking for the current path
  // fails. Without that path the start has no place for its files and ends.
  ASSERT_EQ(::rmdir(gone.c_str()), 0);
  EXPECT_EQ(Start(), StartOutcome::kEnd);
  EXPECT_EQ(Log(), "FATAL: DOS error determining current path\n");
}

// The question mark counts with a slash, with a dash, with no switch sign and with text after it,
// and also when another option comes first. Help must leave no trace: no screen opened, no file in
// either directory.
TEST_F(FrontEndStart, TheOptionHelpComesBeforeTheScreenAndMakesNoFile) {
  for (const char* arg : {"/?", "-?", "?x", "/?x"}) {
    SCOPED_TRACE(arg);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Start({"/1", arg}), StartOutcome::kEnd);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), testutil::ExpectedOptionsHelp());
    EXPECT_EQ(screensOpened_, 0);
    EXPECT_TRUE(Listing(work_.Path()).empty());
    EXPECT_TRUE(Listing(home_.path()).empty());
  }
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Start({"/h"}), StartOutcome::kRun);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "/h is no help";
}

// The limits are 64 KB and 128 KB, tested on both sides. 65535 bytes end the start and 65536 only
// bring a warning; 131071 still warn and 131072 are enough to say nothing.
TEST_F(FrontEndStart, MemoryThresholdsAtTheirEdges) {
  struct Case {
    uint64_t freeBytes;
    StartOutcome outcome;
    const char* shown;
  };
  const Case cases[] = {
      {65535, StartOutcome::kEnd, "FATAL: Not enough memory for safe program operation\n"},
      {65536, StartOutcome::kRun, "WARNING: Low available memory (65536 bytes)\n"},
      {131071, StartOutcome::kRun, "WARNING: Low available memory (131071 bytes)\n"},
      {131072, StartOutcome::kRun, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freeBytes);
    WriteFile(outside_ / "screen.log", "");
    rig_.freeMemory = c.freeBytes;
    EXPECT_EQ(Start(), c.outcome);
    EXPECT_EQ(Log(), c.shown);
    ::testing::internal::CaptureStdout();
    // Undoes this start before the next case begins another; the banner it prints is captured and
    // dropped.
    RunExitProcs();
    ::testing::internal::GetCapturedStdout();
  }
}

TEST_F(FrontEndStart, TheInitializingScreenTheMailIndicatorAndTheClock) {
  ASSERT_EQ(Start(), StartOutcome::kRun);
  // The text has 21 characters, so 59 blanks fill the row to 80.
  EXPECT_EQ(rig_.Chars(1, 1, 80), "Initializing Kivra..." + std::string(59, ' '));
  EXPECT_EQ(rig_.Attr(1, 1), 0x1B) << "set 2, pair 0";
  EXPECT_EQ(rig_.Attr(1, 80), 0x1B);
  for (int row = 2; row <= 24; ++row) {
    // Byte 0xB0 is the light shade of code page 437; the screen cells hold such bytes, not UTF-8.
    EXPECT_EQ(rig_.Chars(row, 1, 80), std::string(80, '\xB0')) << row;
    EXPECT_EQ(rig_.Attr(row, 40), 0x70) << row;
  }
  EXPECT_NE(rig_.Row(25).find("Kivra"), std::string::npos) << "the banner";

  Window* mail = MailIndicatorWindow();
  ASSERT_NE(mail, nullptr);
  // The mail indicator is made at start-up but stays hidden: only its place, seven columns wide on
  // row 22, is settled here.
  EXPECT_FALSE(mail->IsShown());
  EXPECT_EQ(mail->Interior().left, 71);
  EXPECT_EQ(mail->Interior().right, 77);
  EXPECT_EQ(mail->Interior().top, 22);

  EXPECT_TRUE(TheStatusClock().placed);
  EXPECT_EQ(TheStatusClock().picture, "Hh:mmt");
  EXPECT_EQ(TheStatusClock().row, 1);
  EXPECT_EQ(TheStatusClock().column, 74);
}

// The options are not in the file, so a reread would lose them if they were not applied again on
// top of the record. The mail flag, set only in the rewritten file, proves that the values came
// from a real read.
TEST_F(FrontEndStart, TheDisplayOptionsComeBackAfterEveryReread) {
  ASSERT_EQ(Start({"/m", "/vc", "/50"}), StartOutcome::kRun);
  // An online run rewrote the file from what it read: none of the options.
  ConfigRecord afterRun = DefaultConfigRecord(work_.Path());
  afterRun.SetMailReceived(true);
  WriteFile(Work("KIVRA.CFG"), RecordBytes(afterRun));

  ASSERT_TRUE(RereadConfig());
  EXPECT_TRUE(Config().MailReceived()) << "the file was read";
  EXPECT_TRUE(Config().MonoDisplay());
  EXPECT_TRUE(Config().ExtendedLines());
  EXPECT_EQ(Config().VideoAdapter(), 2);

  // Five bytes cannot be a record: the reread fails and leaves the values of the last good read in
  // place.
  WriteFile(Work("KIVRA.CFG"), "short");
  EXPECT_FALSE(RereadConfig());
  EXPECT_TRUE(Config().MailReceived()) << "a file that cannot be read leaves the record alone";
}

TEST_F(FrontEndStart, GivingUpTheFirstConfigurationDeletesOnlyTheFileThisRunMade) {
  ASSERT_EQ(Start(), StartOutcome::kRun);
  CancelFirstConfiguration();
  EXPECT_FALSE(FileExists(Work("KIVRA.CFG")));

  // A start that read an existing file made none to give up.
  ::testing::internal::CaptureStdout();
  RunExitProcs();
  ::testing::internal::GetCapturedStdout();
  // The first file is gone by now, so this start finds none in its own directory and takes the one
  // from the home directory. Giving up must leave that file alone, because the start did not
  // create it.
  WriteFile(home_ / "KIVRA.CFG", RecordBytes(DefaultConfigRecord("/data")));
  ASSERT_EQ(Start(), StartOutcome::kRun);
  CancelFirstConfiguration();
  EXPECT_TRUE(FileExists(home_ / "KIVRA.CFG"));
}

TEST_F(FrontEndStart, ThePictureViewerIsLookedForInTheHomeDirectoryOnly) {
  // A viewer in the start directory is a decoy: the first start must not find it. Only after one
  // is put in the home directory does the second start report it.
  WriteFile(Work("kvgif"), "#!/bin/sh\n");
  ASSERT_EQ(Start(), StartOutcome::kRun);
  EXPECT_FALSE(FrontEnd().gifViewerFound) << "the current directory does not count";

  ::testing::internal::CaptureStdout();
  RunExitProcs();
  ::testing::internal::GetCapturedStdout();
  WriteFile(home_ / "kvgif", "#!/bin/sh\n");
  ASSERT_EQ(Start(), StartOutcome::kRun);
  EXPECT_TRUE(FrontEnd().gifViewerFound);
  EXPECT_EQ(HomeProgram(kGifViewerName), home_ / "kvgif");
}

// The relative name is resolved against the start directory, so programs are still found under the
// same folder after the current directory changes.
TEST_F(FrontEndStart, ARelativeHomeDirectoryMeansTheFolderItNamedAtStart) {
  ASSERT_EQ(MakeDirectory(Work("home")), 0);
  env_.Set("KVCPATH", "home");
  ASSERT_EQ(Start(), StartOutcome::kRun);
  EXPECT_EQ(HomeDir(), Work("home"));
  EXPECT_EQ(HomeProgram(kMessageManagerName), Work("home/kvmsgmgr"));
}

TEST_F(FrontEndStart, TheExitBannerComesLastWithTheStartDirectoryCurrentAgain) {
  ASSERT_EQ(Start(), StartOutcome::kRun);
  // The test leaves the start directory and keeps a window open, so the exit procedures have both
  // to put right. The output must equal the banner exactly, with nothing else printed around it.
  ASSERT_EQ(MakeDirectory(Work("host")), 0);
  ASSERT_EQ(ChangeDirectory(Work("host")), 0);
  Window box({10, 10, 20, 12}, ColourPairs(), kDefaultWindowOptions);
  ASSERT_TRUE(box.Draw());

  ::testing::internal::CaptureStdout();
  RunExitProcs();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, testutil::ExpectedBanner());
  EXPECT_EQ(TheWindowStack().Size(), 0u) << "every window taken off";
  EXPECT_EQ(CurrentDirectory(), work_.Path());
}

}  // namespace
}  // namespace kv
