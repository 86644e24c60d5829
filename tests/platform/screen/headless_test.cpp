/*
 * Checks running without a terminal: the screen is dumped to a text file, shown texts go to a log,
 * and keys come from a script file. The first test puts a backend into the fixture's screen, while
 * the later ones let OpenScreen build everything from environment variables. Those variables and
 * the log path are shared by the whole process, so each test clears what it set before it ends.
 */
#include "platform/screen/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/screen/key_script.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/open_screen.h"
#include "screen_fixture.h"
#include "testutil/files.h"

namespace kv {
namespace {

using testutil::ReadFile;

// The process id keeps test processes that run side by side from using the same file. Within one
// process the same name gives the same path.
std::string TempPath(const char* name) {
  return (::testing::TempDir() + "kv_" + std::to_string(::getpid()) + "_") + name;
}

using Headless = ScreenTest;

TEST_F(Headless, DumpIsWrittenWhenTheScreenChangedAndAtClose) {
  std::string path = TempPath("dump.txt");
  std::remove(path.c_str());
  auto backend = std::make_unique<HeadlessBackend>(path);
  // The screen takes ownership in the next line, so the plain pointer is kept to read the count.
  // It is used even after Close, which must therefore leave the backend alive.
  HeadlessBackend* hb = backend.get();
  S().SetBackend(std::move(backend));
  S().WriteText(1, 1, "\xDA\xC4\xBF first", 0x07);
  TheKeyboard().KeyPressed();  // a key wait brings the dump up to date
  TheKeyboard().KeyPressed();  // nothing changed: no second copy
  EXPECT_EQ(hb->Snapshots(), 1);
  S().WriteText(2, 3, "second", 0x07);
  S().Close();
  S().Close();
  EXPECT_EQ(hb->Snapshots(), 2);
  // Each copy has all 25 rows, empty ones included, and ends with a form feed on its own line: one
  // written row and 24 empty ones here, two and 23 in the next.
  std::string first = "┌─┐ first\n" + std::string(24, '\n') + "\f\n";
  std::string second = "┌─┐ first\n  second\n" + std::string(23, '\n') + "\f\n";
  EXPECT_EQ(ReadFile(path), first + second);
  std::remove(path.c_str());
}

TEST(ScreenLogTest, AppendsShownTextsWithoutSwitchCharacters) {
  std::string path = TempPath("log.txt");
  std::remove(path.c_str());
  SetScreenLogPath(path);
  ScreenLog("Error 2. Press any key:");
  // The literal is split because F, 1 and 0 are hex digits and would be taken into the \x01
  // escape. Code page byte 0x82 comes out as é in UTF-8.
  ScreenLog("\x01" "F10\x01-Menu \x82");
  SetScreenLogPath("");
  ScreenLog("not logged");
  EXPECT_EQ(ReadFile(path), "Error 2. Press any key:\nF10-Menu é\n");
  std::remove(path.c_str());
}

TEST(OpenScreenTest, HeadlessFromTheEnvironment) {
  std::string dump = TempPath("env_dump.txt"), keys = TempPath("keys.txt");
  std::remove(dump.c_str());
  std::ofstream(keys) << "q<Alt-X>";
  setenv("KV_SCREEN", "headless", 1);
  setenv("KV_SCREEN_DUMP", dump.c_str(), 1);
  setenv("KV_KEYS", keys.c_str(), 1);
  {
    auto screen = OpenScreen(43);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(&TheScreen(), screen.get());
    EXPECT_EQ(screen->Rows(), 43);
    screen->WriteText(43, 1, "bottom", 0x07);
    // The high byte is the scan code of the Q key, 0x10, and the low byte is the character 'q',
    // 0x71.
    EXPECT_EQ(TheKeyboard().ReadKey(), 0x1071);
    EXPECT_EQ(TheKeyboard().ReadKey(), kKeyAltX);
    EXPECT_TRUE(TheKeyboard().Exhausted());
  }
  EXPECT_NE(&TheScreen(), nullptr);
  unsetenv("KV_SCREEN");
  unsetenv("KV_SCREEN_DUMP");
  unsetenv("KV_KEYS");
  std::string text = ReadFile(dump);
  // The screen has gone out of scope by now. Reading two keys and closing left just one copy,
  // since nothing was written after "bottom".
  EXPECT_EQ(text, std::string(42, '\n') + "bottom\n\f\n");
  std::remove(dump.c_str());
  std::remove(keys.c_str());
}

// A key script that is no file (a device that never ends, a folder) or is
// larger than a script can be is never read: the run has no keys.
TEST(OpenScreenTest, AKeyScriptThatIsNoFileGivesNoKeys) {
  std::string dir = TempPath("keys_dir"), big = TempPath("big_keys.txt");
  std::filesystem::create_directories(dir);
  // One byte over the limit, the smallest size that is refused.
  std::ofstream(big) << std::string(kMaxKeyScriptBytes + 1, 'x');
  setenv("KV_SCREEN", "headless", 1);
  struct Case {
    std::string path, said;
  } cases[] = {
      {"/dev/zero", "KV_KEYS: /dev/zero is a character device, not a file; no keys are played\n"},
      {dir, "KV_KEYS: " + dir + " is a directory, not a file; no keys are played\n"},
      {big, "KV_KEYS: " + big + " holds 1048577 bytes, more than the 1048576 it can hold; no keys are played\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    setenv("KV_KEYS", c.path.c_str(), 1);
    ::testing::internal::CaptureStderr();
    {
      // A refused script does not stop the screen from opening; the keyboard just starts out
      // exhausted.
      auto screen = OpenScreen(25);
      ASSERT_NE(screen, nullptr);
      EXPECT_TRUE(TheKeyboard().Exhausted());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
  }
  unsetenv("KV_SCREEN");
  unsetenv("KV_KEYS");
  std::filesystem::remove_all(dir);
  std::remove(big.c_str());
}

}  // namespace
}  // namespace kv
