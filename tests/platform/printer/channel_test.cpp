#include "platform/printer/channel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/files.h"
#include "testutil/stand_in_spooler.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::TempDir;

int WriteText(PrinterChannel& out, const std::string& text, size_t& written) {
  return out.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), written);
}

TEST(PrinterChannel, PortStatusRegisterBecomesTheBiosByte) {
  struct Case {
    int port;  // busy (inverted), ack, paper out, select, error (active low), 3 low bits unused
    uint8_t bios;
  } cases[] = {
      {0xD8, 0x90},  // idle and on line
      {0xDF, 0x90},  // the unused bits do not come through
      {0x58, 0x10},  // busy
      {0xF0, 0xB8},  // out of paper, error line down
      {0x90, 0xD8},  // acknowledging, with the error line down
      {0x48, 0x00},  // busy, off line
  };
  for (const auto& c : cases) EXPECT_EQ(BiosStatusFromPort(c.port), c.bios) << std::hex << c.port;
}

TEST(PrinterChannel, FileIsCreatedAnewAndDevicesAreOnlyOpened) {
  TempDir dir;
  dir.Write("JOB.PRN", "an older and longer job");
  std::unique_ptr<PrinterChannel> out;
  // The existing file in another letter case is the one emptied and written.
  ASSERT_EQ(CreatePrinterFile(dir / "job.prn", out), 0);
  size_t written = 0;
  EXPECT_EQ(WriteText(*out, "new\x0C", written), 0);
  EXPECT_EQ(written, 4u);
  EXPECT_FALSE(out->PortStatus());
  EXPECT_EQ(out->Flush(), 0);
  EXPECT_EQ(out->Close(), 0);
  EXPECT_EQ(out->Close(), 0);
  EXPECT_EQ(dir.Read("JOB.PRN"), "new\x0C");
  EXPECT_FALSE(std::filesystem::exists(dir / "job.prn"));

  // A device (or a file standing in for one) gets each job appended and is never created.
  ASSERT_EQ(OpenPrinterDevice(dir / "JOB.PRN", out), 0);
  EXPECT_EQ(WriteText(*out, "more", written), 0);
  out->Close();
  EXPECT_EQ(dir.Read("JOB.PRN"), "new\x0Cmore");
  EXPECT_EQ(OpenPrinterDevice(dir / "lp9", out), kDosFileNotFound);
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir / "lp9"));

  EXPECT_EQ(CreatePrinterFile(dir / "no/such/dir/x", out), kDosPathNotFound);
  EXPECT_EQ(CreatePrinterFile(dir.path(), out), kDosAccessDenied);
  EXPECT_EQ(OpenPrinterDevice(dir.path(), out), kDosAccessDenied);
}

TEST(PrinterChannel, CharacterDeviceWithoutPortLinesIsReady) {
  std::unique_ptr<PrinterChannel> out;
  ASSERT_EQ(OpenPrinterDevice("/dev/null", out), 0);
  EXPECT_FALSE(out->PortStatus());  // the status ioctl is refused
  EXPECT_EQ(out->Reset(), 0);
  size_t written = 0;
  EXPECT_EQ(WriteText(*out, "gone", written), 0);
}

TEST(PrinterChannel, FullDiskIsAWriteError) {
  std::unique_ptr<PrinterChannel> out;
  ASSERT_EQ(CreatePrinterFile("/dev/full", out), 0);
  size_t written = 99;
  EXPECT_EQ(WriteText(*out, "text", written), kDosWriteFailed);
  EXPECT_EQ(written, 0u);
}

TEST(PrinterChannel, SpoolerGetsItsArgumentsAndInputWithoutAShell) {
  TempDir dir;
  std::string lp = testutil::WriteStandInSpooler(
      dir, "lp", "o=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$o\" > \"$0.out\"");
  std::unique_ptr<PrinterChannel> out;
  // Blanks, quotes and a semicolon stay inside their arguments.
  ASSERT_EQ(StartPrinterSpooler({lp, "-t", "a b", "'x'; touch pwned"}, out), 0);
  EXPECT_FALSE(out->PortStatus());
  size_t written = 0;
  EXPECT_EQ(WriteText(*out, std::string("line 1\r\n\xCC\x0C", 10), written), 0);
  EXPECT_EQ(out->Close(), 0);
  EXPECT_EQ(dir.Read("lp.args"), "-t\na b\n'x'; touch pwned\n");
  EXPECT_EQ(dir.Read("lp.input"), std::string("line 1\r\n\xCC\x0C", 10));
  EXPECT_EQ(dir.Read("lp.out"), "/dev/null\n/dev/null\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(PrinterChannel, SpoolerExitStatusIsTheCloseResult) {
  struct Case {
    const char* body;
    int close;
  } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -TERM $$", 128 + 15}};
  for (const auto& c : cases) {
    TempDir dir;
    std::unique_ptr<PrinterChannel> out;
    ASSERT_EQ(StartPrinterSpooler({testutil::WriteStandInSpooler(dir, "lp", c.body)}, out), 0);
    size_t written = 0;
    EXPECT_EQ(WriteText(*out, "job", written), 0);
    EXPECT_EQ(out->Close(), c.close) << c.body;
  }
}

TEST(PrinterChannel, SpoolerThatStopsReadingIsABrokenPipeNotASignal) {
  TempDir dir;
  std::string quitter = dir / "quitter";
  testutil::WriteFile(quitter, "#!/bin/sh\nexit 4\n");
  ::chmod(quitter.c_str(), 0755);
  std::unique_ptr<PrinterChannel> out;
  ASSERT_EQ(StartPrinterSpooler({quitter}, out), 0);
  // More than a pipe holds: the write outlives the reader.
  std::string big(4 << 20, 'x');
  size_t written = 0;
  EXPECT_EQ(WriteText(*out, big, written), kDosWriteFailed);
  EXPECT_LT(written, big.size());
  EXPECT_EQ(out->Close(), 4);
  // No SIGPIPE is left pending for the program.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(PrinterChannel, SpoolerThatCannotStartIsFileNotFound) {
  TempDir dir;
  std::unique_ptr<PrinterChannel> out;
  EXPECT_EQ(StartPrinterSpooler({dir / "no-such-lp"}, out), kDosFileNotFound);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(StartPrinterSpooler({}, out), kDosFileNotFound);
}

}  // namespace
}  // namespace kv
