#include "frontend/printing/print_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "frontend/printing/fake_output.h"
#include "frontend/printing/printer.h"
#include "platform/dos/files.h"
#include "platform/screen/headless.h"
#include "platform/screen/keyboard.h"
#include "shared/config/config.h"
#include "shared/swap/env_guard.h"
#include "shared/ui/messages.h"
#include "testutil/stand_in_spooler.h"
#include "testutil/temp_dir.h"
#include "testutil/ui_rig.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testutil::FakePrinterOutput;
using testutil::TempDir;
using testutil::UiRig;

const std::string kSetup = "\x1B@";
// Two literals, because E is a hex digit: written as one, the escape would run on to 1BEh, too
// large for a char.
const std::string kReset = "\x1B" "E";
// 82h and CCh lie outside ASCII, so a character set conversion on the way to the printer would
// show up in the comparisons.
const std::string kText = "From: Someone\r\nCaf\x82 \xCC line\r\n";
const std::string kFF = "\x0C";

// One print job: a headless screen with keys, the configuration of the
// destination, a scratch folder as the current directory, the texts shown
// logged, the environment put back afterwards.
class PrintTextTest : public ::testing::Test {
 protected:
  PrintTextTest() : oldCwd_(fs::current_path()) {
    Config() = ConfigRecord();
    Config().SetFormFeedAfter(true);
    Config().SetPrinterCheck(2);
    Config().SetPrinterSetup(kSetup);
    Config().SetPrinterReset(kReset);
    fs::current_path(dir.path());
    SetScreenLogPath(dir / "shown.log");
    // A printer variable set in the tester's own shell would otherwise redirect the jobs.
    for (const char* name : {"KVPRN", "KVLPT1", "KVLPT2", "KVLPT3"}) env.Unset(name);
  }
  // The body runs before the members are destroyed, so the process has left dir and logging there
  // has stopped by the time dir goes.
  ~PrintTextTest() override {
    SetScreenLogPath("");
    fs::current_path(oldCwd_);
  }

  // Keys must hold an answer for each prompt and message the job brings up. However the job ends,
  // both kinds of box must be closed again.
  void Print(uint8_t destination, const std::string& keys = "") {
    Config().SetPrinterPort(destination);
    if (!keys.empty()) rig.Keys(keys);
    PrintText(kText);
    EXPECT_FALSE(ProgressBoxOpen());
    EXPECT_FALSE(MessageBoxOpen());
  }
  // The texts shown in message boxes, one a line.
  std::string Shown() const { return dir.Read("shown.log"); }
  // A stand-in spooler named name first on PATH.
  std::string StandIn(const std::string& name, const std::string& body = "exit 0") {
    env.Set("PATH", dir.path() + ":" + GetEnv("PATH"));
    return testutil::WriteStandInSpooler(dir, name, body);
  }

  UiRig rig;
  TempDir dir;
  testing::EnvGuard env;

 private:
  fs::path oldCwd_;
};

TEST_F(PrintTextTest, DiskFileHoldsTheTextAndFormFeedWithoutSetupOrReset) {
  // The old content is longer than the job: text and form feed make 29 bytes, so a file that was
  // not truncated would keep 471 of these.
  dir.Write("out.prn", std::string(500, 'o'));  // overwritten, not appended to
  bool prompted = false;
  // The key test runs while the prompt waits for input, which makes it the place to look at the
  // screen with the prompt still up. It passes on the real keyboard state so that the queued keys
  // are still taken.
  SetDefaultKeyTest([&] {
    if (rig.Row(12).find("PRN File: PRN") != std::string::npos) prompted = true;
    return TheKeyboard().KeyPressed();
  });
  // Typing replaces the name PRN offered in the field, so the path needs no clearing keys before
  // it.
  Print(kPrinterDiskFile, dir / "out.prn<Enter>");
  // The lambda refers to the local prompted and must not stay installed after the test returns.
  SetDefaultKeyTest(nullptr);
  EXPECT_TRUE(prompted);
  EXPECT_EQ(dir.Read("out.prn"), kText + kFF);
  EXPECT_EQ(Shown(), "");

  Config().SetFormFeedAfter(false);
  Print(kPrinterDiskFile, dir / "out.prn<Enter>");
  EXPECT_EQ(dir.Read("out.prn"), kText);
}

TEST_F(PrintTextTest, DiskFileWithoutANamePrintsNothing) {
  // Esc leaves the prompt; the blank replaces the offered PRN, so Enter then confirms a name with
  // nothing in it.
  for (const char* keys : {"<Esc>", " <Enter>"}) {
    FakePrinterOutput out;
    Print(kPrinterDiskFile, keys);
    EXPECT_EQ(out->opens, 0) << keys;
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(fs::is_empty(".")) << keys;
  }
}

TEST_F(PrintTextTest, DosDeviceNamesReachTheDevicesAndNeverBecomeFiles) {
  std::string spool = StandIn("spool");
  env.Set("KVPRN", spool + " -P office");
  // Content already in the device file must survive, because a device is written on from its end,
  // unlike a disk file, which is overwritten.
  dir.Write("lpt2.dev", "before|");
  env.Set("KVLPT2", dir / "lpt2.dev");
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {{"prn", ""}, {"LPT2:", ""}, {"Nul", ""}, {"CON", "Error 5 initializing printer\n"}};
  for (const auto& c : cases) {
    std::string keys = std::string(c.name) + "<Enter>";
    // Cases that show an error need a second Enter to close the message box.
    if (*c.shown) keys += "<Enter>";
    Print(kPrinterDiskFile, keys);
    EXPECT_EQ(Shown(), c.shown) << c.name;
    fs::remove(dir / "shown.log");
    EXPECT_FALSE(fs::exists(c.name)) << c.name;
  }
  // A disk file named after a device still gets neither set-up nor reset.
  EXPECT_EQ(dir.Read("spool.args"), "-P\noffice\n");
  EXPECT_EQ(dir.Read("spool.input"), kText + kFF);
  EXPECT_EQ(dir.Read("lpt2.dev"), "before|" + kText + kFF);
}

TEST_F(PrintTextTest, FailuresAreShownAndNeverClaimAPrintedJob) {
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {"/dev/full", "Error outputting to printer"},  // the disk is full
      {dir / "no/such/dir/out.prn", "Error 3 initializing printer"},
      {dir.path(), "Error 5 initializing printer"},
  };
  for (const auto& c : cases) {
    Print(kPrinterDiskFile, c.name + "<Enter><Enter>");
    EXPECT_EQ(Shown(), c.shown + "\n") << c.name;
    fs::remove(dir / "shown.log");
  }
  FakePrinterOutput out;
  // The message gives 2 for this code, so the 10000 is taken off before the number is shown.
  out->openError = 10002;
  Print(kPrinterDiskFile, "x<Enter><Enter>");
  EXPECT_EQ(Shown(), "Error 2 initializing printer\n");
}

TEST_F(PrintTextTest, ErrorPartWayStopsTheJob) {
  // The disk fills in the middle of the text: the form feed is not tried.
  FakePrinterOutput out;
  // Ten bytes are "From: Some". The output must still be closed once after the failure.
  out->acceptLimit = 10;
  Print(kPrinterDiskFile, "x<Enter><Enter>");
  EXPECT_EQ(out->bytes, kText.substr(0, 10));
  EXPECT_EQ(Shown(), "Error outputting to printer\n");
  EXPECT_EQ(out->closes, 1);
}

TEST_F(PrintTextTest, PrnIsTheSpoolerWithItsFixedArguments) {
  StandIn("lp");
  Print(kPrinterPrn);
  EXPECT_EQ(dir.Read("lp.args"), "-t\nKivra\n");
  EXPECT_EQ(dir.Read("lp.input"), kSetup + kText + kFF + kReset);
  EXPECT_EQ(Shown(), "");

  // The spooler refused the job: its exit status says so at the close.
  StandIn("lp", "exit 1");
  Print(kPrinterPrn, "<Enter>");
  EXPECT_EQ(Shown(), "Error outputting to printer\n");
}

TEST_F(PrintTextTest, PrnWithoutASpoolerCannotStart) {
  // With the scratch folder as the whole PATH, a real lp on the machine cannot be found.
  env.Set("PATH", dir.path());
  Print(kPrinterPrn, "<Enter>");
  EXPECT_EQ(Shown(), "Error 2 initializing printer\n");
}

TEST_F(PrintTextTest, UserDefinedIsKvprnOrElseThePrnSpooler) {
  StandIn("lp");
  Print(kPrinterUserDefined);
  EXPECT_EQ(dir.Read("lp.args"), "-t\nKivra\n");
  EXPECT_EQ(dir.Read("lp.input"), kSetup + kText + kFF + kReset);

  StandIn("spool");
  // Runs of blanks separate the words and add no empty arguments: the spooler gets exactly -d and
  // office.
  env.Set("KVPRN", "  spool   -d  office ");
  Print(kPrinterUserDefined);
  EXPECT_EQ(dir.Read("spool.args"), "-d\noffice\n");
  EXPECT_EQ(dir.Read("spool.input"), kSetup + kText + kFF + kReset);
  EXPECT_EQ(Shown(), "");

  struct Case {
    const char* kvprn;
    const char* shown;
  } cases[] = {{"/dev/full", "Error outputting to printer\n"},
               {"/dev/kivra-no-such-printer", "Error 2 initializing printer\n"}};
  for (const auto& c : cases) {
    // A device path is opened and written, not run as a command: /dev/full opens and then fails on
    // the first output, while the missing device fails at the open.
    env.Set("KVPRN", c.kvprn);
    Print(kPrinterUserDefined, "<Enter>");
    EXPECT_EQ(Shown(), c.shown) << c.kvprn;
    fs::remove(dir / "shown.log");
  }
}

TEST_F(PrintTextTest, LptDeviceWithoutStatusLinesIsReady) {
  dir.Write("lp0", "earlier job|");
  env.Set("KVLPT1", dir / "lp0");
  Print(kPrinterLpt1);
  EXPECT_EQ(dir.Read("lp0"), "earlier job|" + kSetup + kText + kFF + kReset);
  EXPECT_EQ(Shown(), "");

  // Nothing exists at this path. A port's device must be there already and is not created, where a
  // disk file would be.
  env.Set("KVLPT3", dir / "lp2");
  Print(kPrinterLpt3, "<Enter>");
  EXPECT_EQ(Shown(), "Error 2 initializing printer\n");
  EXPECT_FALSE(fs::exists(dir / "lp2"));
}

// Statuses are used up one per question to the port. In the second case 10h brings the question, x
// tries again, 10h brings it again, the click tries again, and 90h lets the job run, so the
// question is logged twice.
TEST_F(PrintTextTest, NotReadyPortAsksUntilReadyOrEsc) {
  const std::string question = std::string(kPrinterNotReady) + "\n";
  const std::string job = kSetup + kText + kFF + kReset;
  struct Case {
    uint8_t mode;
    std::vector<uint8_t> statuses;
    std::string keys;
    std::string shown;
    std::string printed;
  } cases[] = {
      {1, {0x10, 0x90}, "<Enter>", question, job},                    // selected but busy
      {1, {0x10, 0x10, 0x90}, "x<Click 5 5>", question + question, job},  // any key or a click tries again
      {1, {0x10}, "<Esc>", question, ""},
      {0, {0x10}, "", "", job},                                       // mode 0 never asks
      {2, {0x10}, "", "", job},                                       // busy is ready in mode 2
      {3, {0xB0, 0x90}, "<Enter>", question, job},                    // out of paper
      {4, {0x00}, "", "", job},                                       // the mask is 0: all is ready
  };
  for (const auto& c : cases) {
    FakePrinterOutput out;
    out->statuses = c.statuses;
    Config().SetPrinterCheck(c.mode);
    Print(kPrinterLpt1, c.keys);
    EXPECT_EQ(Shown(), c.shown) << int(c.mode) << " " << c.keys;
    EXPECT_EQ(out->bytes, c.printed) << int(c.mode) << " " << c.keys;
    // Holds for Esc too: the port is opened before the user is asked, so giving up still has to
    // close it.
    EXPECT_EQ(out->closes, 1);
    fs::remove(dir / "shown.log");
  }
}

TEST_F(PrintTextTest, PortThatStopsBeingReadySkipsTheRest) {
  FakePrinterOutput out;
  // Paper runs out after 2 set-up bytes and 5 of text, "From:". Once the job has begun, the user
  // gets an error and no offer to try again, and form feed and reset are dropped as well.
  out->paperOutAfter = kSetup.size() + 5;
  Print(kPrinterLpt2, "<Enter>");
  EXPECT_EQ(out->bytes, kSetup + kText.substr(0, 5));
  EXPECT_EQ(Shown(), "Error outputting to printer\n");
}

TEST_F(PrintTextTest, ProgressBoxStandsWhileThePrinterIsWritten) {
  FakePrinterOutput out;
  int writes = 0;
  // Called from inside the job, the one moment when the progress box can be seen; after Print
  // returns, row 10 must be blank again.
  out->onWrite = [&] {
    ++writes;
    EXPECT_TRUE(ProgressBoxOpen());
    EXPECT_NE(rig.Row(10).find(kPrintingProgress), std::string::npos);
  };
  Print(kPrinterPrn);
  EXPECT_EQ(writes, 4);  // set-up, text, form feed, reset
  EXPECT_EQ(rig.Row(10), "");
}

}  // namespace
}  // namespace kv
