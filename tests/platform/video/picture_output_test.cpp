// What a person gets to see: PNG files of finished pictures, the picture
// window's life and keys, and the settings that choose the adapter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/screen/keyboard.h"
#include "platform/video/picture_output.h"
#include "testutil/temp_dir.h"
#include "tests/platform/video/video_rig.h"

namespace kv::video {
namespace {

using testing::Make;
using testing::SetMode;

// Holds what the fake window saw and the keys it will hand out. It lives outside the window
// because PictureOutput owns that one; the test declares the log first so that it outlives both.
struct FakeWindowLog {
  std::vector<std::string> calls;
  std::vector<KeyEvent> keys;
  RgbImage lastShown;
};

class FakeWindow : public PictureWindow {
 public:
  explicit FakeWindow(FakeWindowLog& log) : log_(log) {}
  bool Open(uint16_t w, uint16_t h) override {
    log_.calls.push_back("open " + std::to_string(w) + "x" + std::to_string(h));
    return true;
  }
  void Show(const RgbImage& image) override { log_.lastShown = image; }
  // Hands out the queued keys from the front, one per call, and leaves the key untouched when none
  // are left.
  bool PollKey(KeyEvent& key) override {
    if (log_.keys.empty()) return false;
    key = log_.keys.front();
    log_.keys.erase(log_.keys.begin());
    return true;
  }
  void Close() override { log_.calls.push_back("close"); }

 private:
  FakeWindowLog& log_;
};

void DrawDiagonal(SimAdapter& a) {
  // Mode 13h has one byte per pixel and 320 per row, so pixel (50, 50) is at 50 * 320 + 50 =
  // 16050. The last offset, 199 * 321 = 63879, still fits in 16 bits.
  for (uint16_t i = 0; i < 200; ++i) a.Write(kGraphicsSegment, static_cast<uint16_t>(i * 320 + i), 15);
}

TEST(PictureOutputTest, APngOfTheFinishedPictureReadsBackAsTheScanOut) {
  testutil::TempDir dir;
  SimAdapter a = Make(SimModel::kVga);
  // The output must be attached before the mode is set, since it follows the adapter's mode
  // changes to learn when a picture starts and ends.
  PictureOutput out(a, {dir / "map.png", false});
  SetMode(a, 0x13);
  DrawDiagonal(a);
  // Taken while the graphics mode is still on; the switch to text below ends the picture and
  // writes the file.
  const RgbImage expected = ScanOut(a);
  SetMode(a, 0x03);  // back to text: the picture is finished
  ASSERT_EQ(out.PicturesWritten(), 1) << out.LastError();
  RgbImage back;
  std::string error;
  ASSERT_TRUE(ReadPng(dir / "map.png", back, error)) << error;
  EXPECT_EQ(back, expected);
  EXPECT_EQ(back.width, 320);
  EXPECT_EQ(testing::Pixel(back, 50, 50), (testing::Rgb{255, 255, 255}));
}

TEST(PictureOutputTest, AFolderGetsOneNumberedFilePerPicture) {
  testutil::TempDir dir;
  SimAdapter a = Make(SimModel::kVga);
  // The slash at the end makes the path a folder, which gets numbered files instead of one named
  // file.
  PictureOutput out(a, {dir.path() + "/", false});
  for (uint8_t mode : {0x13, 0x12}) {
    SetMode(a, mode);
    SetMode(a, 0x03);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "picture-001.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "picture-002.png"));
  RgbImage second;
  std::string error;
  ASSERT_TRUE(ReadPng(dir / "picture-002.png", second, error)) << error;
  // The size of mode 12h shows that the second file holds the second picture and not the first one
  // again.
  EXPECT_EQ(second.width, 640);
  EXPECT_EQ(second.height, 480);
}

TEST(PictureOutputTest, APngThatCannotBeWrittenIsReportedNotClaimed) {
  testutil::TempDir dir;
  SimAdapter a = Make(SimModel::kVga);
  // The folders in this path do not exist, so the write fails; the count must stay 0 and the error
  // must name the path.
  PictureOutput out(a, {dir / "missing/dir/x.png", false});
  SetMode(a, 0x13);
  SetMode(a, 0x03);
  EXPECT_EQ(out.PicturesWritten(), 0);
  EXPECT_NE(out.LastError().find("missing/dir/x.png"), std::string::npos) << out.LastError();
}

TEST(PictureOutputTest, TheWindowOpensAtTheModeShowsTheRowsAndClosesAtText) {
  FakeWindowLog log;
  SimAdapter a = Make(SimModel::kEt4000);
  // An empty path with the flag set means a window and no PNG file.
  PictureOutput out(a, {"", true}, std::make_unique<FakeWindow>(log));
  SetMode(a, 0x2E);
  EXPECT_TRUE(out.WindowOpen());
  std::vector<uint8_t> row(640, 4);
  a.WriteBlock(kGraphicsSegment, 0, row);
  SetMode(a, 0x03);
  EXPECT_FALSE(out.WindowOpen());
  // One open and one close in all: drawing does not open the window again.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"open 640x480", "close"}));
  ASSERT_EQ(log.lastShown.width, 640);
  // The row was written after the window opened, so its last pixel shows that the final image
  // reached the window before it closed. Colour 4 of the standard palette is a red of 170.
  EXPECT_EQ(testing::Pixel(log.lastShown, 639, 0), (testing::Rgb{170, 0, 0}));
}

TEST(PictureOutputTest, WindowKeysComeBeforeTheKeyboardsOwnSource) {
  FakeWindowLog log;
  log.keys = {{kKeyEnter, 0, 0}, {kKeyMouseRelease, 3, 4}};
  SimAdapter a = Make(SimModel::kVga);
  PictureOutput out(a, {"", true}, std::make_unique<FakeWindow>(log));
  Keyboard keyboard;
  // Puts the window's keys into the keyboard's source, which the test then polls directly.
  FeedPictureKeys(keyboard, out);
  SetMode(a, 0x13);
  KeyEvent key;
  ASSERT_TRUE(keyboard.Source()->Poll(key));
  EXPECT_EQ(key.code, kKeyEnter);
  ASSERT_TRUE(keyboard.Source()->Poll(key));
  EXPECT_EQ(key.code, kKeyMouseRelease);
  EXPECT_EQ(key.col, 3);
  EXPECT_FALSE(keyboard.Source()->Poll(key));
  // No key waiting is not the end of input: more can come for as long as the window is open, and
  // closing it at the text mode ends the source.
  EXPECT_FALSE(keyboard.Source()->Ended());  // the window is still open
  SetMode(a, 0x03);
  EXPECT_TRUE(keyboard.Source()->Ended());
}

// Sets an environment variable for the length of a scope. The destructor puts the old value back,
// or removes the variable if there was none; had_ keeps "not set" apart from "set but empty". Only
// the name's pointer is kept, so the name must outlive the guard.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv(), which may overwrite or free the text getenv()
    // points to.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value, 1);
  }
  ~EnvGuard() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(PictureOutputTest, SettingsChooseTheModelModesAndGranularity) {
  {
    // The guards end with this block, so the bad values below are tried without these settings.
    // The model name is accepted in lower case.
    EnvGuard model("KVSIMVIDEO", "et4000");
    EnvGuard modes("KVSIMVIDEO_MODES", "101,103");
    EnvGuard gran("KVSIMVIDEO_GRAN", "4");
    EnvGuard vesa("KVSIMVIDEO_VESA", "1");
    std::string error;
    SimOptions o = SimOptionsFromEnvironment(error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(o.model, SimModel::kEt4000);
    // Mode numbers are read as hexadecimal, so "101" is 101h.
    EXPECT_EQ(o.vesaModes, (std::vector<uint16_t>{0x101, 0x103}));
    EXPECT_EQ(o.vesaGranularityKb, 4);
    EXPECT_TRUE(o.vesaBios);
  }
  struct Bad {
    const char* name;
    const char* value;
  };
  for (const Bad& b : {Bad{"KVSIMVIDEO", "S3"}, Bad{"KVSIMVIDEO_MODES", "101,10x"},
                       Bad{"KVSIMVIDEO_MODES", "99"}, Bad{"KVSIMVIDEO_GRAN", "3"},
                       Bad{"KVSIMVIDEO_GRAN", "128"}}) {
    // Set anew in each pass and undone at its end, so one bad value at a time is in force.
    EnvGuard g(b.name, b.value);
    std::string error;
    SimOptions o = SimOptionsFromEnvironment(error);
    // The message has to name the variable at fault, so that a user with several set knows which
    // to correct.
    EXPECT_NE(error.find(b.name), std::string::npos) << b.name << "=" << b.value;
    EXPECT_EQ(o.model, SimModel::kVesa) << b.name;  // the default stays
    EXPECT_EQ(o.vesaModes.size(), b.name == std::string("KVSIMVIDEO_MODES") ? 6u : 6u);
  }
}

}  // namespace
}  // namespace kv::video
