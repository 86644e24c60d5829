// The picture display against the simulated service: VIEW sends a picture
// (the escape, a B+ picture session or its plain-signature form, CR at the
// end), the session's receive path starts the display through its part, and
// what the display drew, saved, beeped and sent is checked, on the simulated
// adapter models.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "gif/test_picture.h"
#include "platform/comms/dce_end.h"
#include "platform/dos/clock.h"
#include "platform/kit/window.h"
#include "platform/screen/screen.h"
#include "tools/hostsim/bplus_frame.h"
#include "gif/online_viewer.h"
#include "gif/svga_detect.h"
#include "platform/dos/files.h"
#include "platform/video/scanout.h"
#include "platform/video/sim_adapter.h"
#include "passes/service_steps.h"
#include "session/connection.h"
#include "session/online_rig.h"
#include "session/session_window.h"
#include "shared/config/config.h"

namespace kv {
namespace {

using video::RgbImage;
using video::SimAdapter;
using video::SimModel;

constexpr uint16_t kEnterKey = 0x1C0D;
constexpr uint16_t kEscKey = 0x011B;

using Picture = giftest::BlockPicture;

Picture MakePicture(int w, int h, bool interlaced = false, const std::string& signature = "GIF89a") {
  return giftest::MakeBlockPicture(w, h, interlaced, signature);
}

// What the monitor showed when the program went back to text.
class Monitor : public video::DisplayObserver {
 public:
  explicit Monitor(SimAdapter& a) : a_(a) { a_.SetObserver(this); }
  ~Monitor() override { a_.SetObserver(nullptr); }
  void GraphicsOn(const video::ModeInfo& mode) override {
    modes.push_back(a_.CurrentMode());
    colours = mode.colours;
  }
  void Changed() override {}
  void GraphicsOff() override { last = video::ScanOut(a_); }

  std::vector<uint8_t> modes;
  int colours = 0;
  RgbImage last;

 private:
  SimAdapter& a_;
};

struct Row {
  std::string name;
  SimModel model = SimModel::kVesa;
  std::string data;  // the picture the service has
  hostsim::PictureSpec::Form form = hostsim::PictureSpec::Form::Packets;
  std::string preset;                // gifSaveName
  std::optional<std::string> typed;  // the answer to the name question; none: Esc
  std::string gifDir;                // under the rig's folder; "": none set
  int escAtKeyTest = 0;              // Esc at the n-th key test of the link (0: never)
  std::string existing;              // a file (under the rig's folder) there before
  int weatherMap = 0;                // the weather map step for this map, in place of VIEW
  std::string pictureName = "WEATHER";

  Row Form(hostsim::PictureSpec::Form f) const { Row r = *this; r.form = f; return r; }
  Row Preset(std::string name) const { Row r = *this; r.preset = std::move(name); return r; }
  Row Typed(std::string text) const { Row r = *this; r.typed = std::move(text); return r; }
  Row In(std::string dir) const { Row r = *this; r.gifDir = std::move(dir); return r; }
  Row EscAt(int n) const { Row r = *this; r.escAtKeyTest = n; return r; }
  Row Over(std::string file) const { Row r = *this; r.existing = std::move(file); return r; }
  Row WeatherMap(int map, std::string picture) const {
    Row r = *this;
    r.weatherMap = map;
    r.pictureName = std::move(picture);
    return r;
  }
};

Row Pic(std::string name, SimModel model, std::string data) {
  Row r;
  r.name = std::move(name);
  r.model = model;
  r.data = std::move(data);
  return r;
}

struct Outcome {
  bool waitedForKey = false;
  bool asked = false;
  int beeps = 0;
  std::string transcript;
  std::vector<std::string> errors;
  std::string sent;
  Monitor* monitor = nullptr;
  std::vector<uint8_t> modes;
  int colours = 0;
  RgbImage image;
  std::vector<std::string> files;  // in the rig's folder and the picture folder
  std::string saveNameAfter;
  std::vector<std::string> shown;
  int64_t tookMs = 0;
};

std::vector<std::string> FilesUnder(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(e.path(), dir).string();
    if (name.ends_with(".GIF") || name.ends_with(".pic")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Outcome ShowPicture(const Row& r, const std::string& savedName = "", std::string* saved = nullptr) {
  Outcome out;
  test::OnlineRig rig;
  rig.fixture().pictures = {hostsim::PictureSpec{r.pictureName, r.data, r.form}};
  rig.Start();
  SimAdapter adapter(video::SimOptions{r.model});
  Monitor monitor(adapter);
  rig.session().parts.showPicture = ShowGifAndSave;
  rig.session().settings.graphicsChip = SelectVideoAdapter(adapter);
  rig.session().gifSaveName = r.preset;
  rig.ui().inputAnswer = r.typed;
  if (!r.gifDir.empty()) {
    std::filesystem::create_directories(rig.dir() + "/" + r.gifDir);
    Config().SetGifDir(rig.dir() + "/" + r.gifDir);
  }
  if (!r.existing.empty()) test::WriteFile(rig.dir() + "/" + r.existing, "an older picture");
  PictureDisplay& display = ThePictureDisplay();
  const PictureDisplay before = display;
  display.adapter = &adapter;
  int keyTests = 0;
  display.link = bplus::LinkHooks{};
  display.link.keyPressed = [&] { return r.escAtKeyTest > 0 && ++keyTests == r.escAtKeyTest; };
  display.link.readKey = [] { return kEscKey; };
  display.keyPressed = [&] {
    out.waitedForKey = true;
    return true;
  };
  display.readKey = [] { return kEnterKey; };
  display.beep = [&] { ++out.beeps; };

  SessionWindow& w = rig.window();
  int64_t started = 0;
  const int result = rig.Armed([&] {
    ASSERT_TRUE(ConnectHost(w));
    started = rig.Now();
    if (r.weatherMap > 0) {
      GoService(w, "WEATHER");
      GetWeatherMap(w, static_cast<int16_t>(r.weatherMap), 0);
    } else {
      w.SendLine("VIEW WEATHER");
      w.WaitForText("!");
    }
    out.tookMs = rig.Now() - started;
  });
  display = before;
  EXPECT_EQ(result, 0) << rig.Transcript() << "\nshown: " << testing::PrintToString(rig.ui().shown);
  for (const std::string& s : rig.ui().shown)
    if (s.rfind("input: ", 0) == 0) out.asked = true;
  out.shown = rig.ui().shown;
  out.transcript = rig.Transcript();
  out.errors = rig.TranscriptErrors();
  out.sent = rig.Sent();
  out.modes = monitor.modes;
  out.colours = monitor.colours;
  out.image = monitor.last;
  out.files = FilesUnder(rig.dir());
  out.saveNameAfter = rig.session().gifSaveName;
  if (saved && !savedName.empty()) {
    Bytes data;
    ReadWholeFile(rig.dir() + "/" + savedName, data);
    saved->assign(data.begin(), data.end());
  }
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(OnlinePicture, ShownAsDecodedAndSavedAsSent) {
  const Picture pic = MakePicture(640, 480, true);
  std::string saved;
  Outcome o = ShowPicture(Pic("typed", SimModel::kEt4000, pic.gif).Typed("MAP1").In("pics"), "pics/MAP1.GIF", &saved);
  // ET4000 at 640x480: its 256-colour mode (2Eh).
  EXPECT_EQ(o.modes, (std::vector<uint8_t>{0x2E}));
  EXPECT_EQ(o.colours, 256);
  ASSERT_EQ(o.image.width, 640);
  ASSERT_EQ(o.image.height, 480);
  EXPECT_EQ(giftest::WrongPixels(pic, o.image), 0);
  // The answer MAP1 became MAP1.GIF in the picture folder, byte for byte
  // what was sent, and no temporary copy is left.
  EXPECT_TRUE(o.waitedForKey);
  EXPECT_TRUE(o.asked);
  EXPECT_EQ(saved, pic.gif);
  EXPECT_EQ(o.files, (std::vector<std::string>{"pics/MAP1.GIF"}));
  EXPECT_EQ(o.beeps, 1);
  // The host was paused around the mode switch and got CR at the end.
  const size_t xoff = o.transcript.find("XOFF: output held");
  const size_t xon = o.transcript.find("XON: output goes on");
  ASSERT_NE(xoff, std::string::npos) << o.transcript;
  EXPECT_LT(xoff, xon);
  EXPECT_LT(xon, o.transcript.find("B+ done: file sent"));
  EXPECT_NE(o.transcript.find("picture WEATHER: CR after the picture"), std::string::npos);
  EXPECT_EQ(Count(o.transcript, "terminal failure"), 0);
  EXPECT_TRUE(o.errors.empty()) << o.transcript;
}

TEST(OnlinePicture, SaveNamesAndWhereTheyGo) {
  const Picture pic = MakePicture(320, 200);
  struct Case {
    Row row;
    std::vector<std::string> files;
    bool asked;
  };
  using Form = hostsim::PictureSpec::Form;
  const Case cases[] = {
      // Preset: saved without a question and without a key wait.
      {Pic("preset", SimModel::kVga, pic.gif).Preset("MAP3.GIF").In("maps"), {"maps/MAP3.GIF"}, false},
      // No picture folder: the current directory, never the root.
      {Pic("no folder", SimModel::kVga, pic.gif).Preset("MAP1"), {"MAP1.GIF"}, false},
      // Over a file that is there: a copy in its place.
      {Pic("over a file", SimModel::kVga, pic.gif).Typed("map1").Over("map1.GIF"), {"map1.GIF"}, true},
      // A name with its own extension keeps it.
      {Pic("extension", SimModel::kVga, pic.gif).Typed("sky.pic"), {"sky.pic"}, true},
      // Esc (or an empty answer) at the question: nothing saved.
      {Pic("not saved", SimModel::kVga, pic.gif), {}, true},
      // The signature as plain characters first: the copy still holds it.
      {Pic("raw start", SimModel::kVga, pic.gif).Form(Form::Raw).Preset("RAW.GIF"), {"RAW.GIF"}, false},
  };
  for (const Case& c : cases) {
    std::string saved;
    Outcome o = ShowPicture(c.row, c.files.empty() ? "" : c.files[0], &saved);
    EXPECT_EQ(o.files, c.files) << c.row.name;
    if (!c.files.empty()) {
      EXPECT_EQ(saved, pic.gif) << c.row.name;
    }
    EXPECT_EQ(o.asked, c.asked) << c.row.name;
    EXPECT_EQ(o.waitedForKey, c.row.preset.empty()) << c.row.name;
    EXPECT_EQ(o.saveNameAfter, "") << c.row.name;
    EXPECT_EQ(o.beeps, 1) << c.row.name;
    EXPECT_NE(o.transcript.find("CR after the picture"), std::string::npos) << c.row.name;
    EXPECT_TRUE(o.errors.empty()) << c.row.name << o.transcript;
  }
}

// The weather map step presets MAPn.GIF: map 1 is saved in the picture
// folder without a question or a key, and the step goes on to the map prompt.
TEST(OnlinePicture, TheWeatherMapStepSavesWithoutAsking) {
  const Picture pic = MakePicture(640, 480, true);
  for (int map : {1, 3}) {
    std::string saved;
    const std::string name = "MAP" + std::to_string(map);
    Outcome o = ShowPicture(Pic("weather", SimModel::kVesa, pic.gif).WeatherMap(map, name).In("maps"),
                            "maps/" + name + ".GIF", &saved);
    EXPECT_EQ(saved, pic.gif) << map;
    EXPECT_EQ(o.files, std::vector<std::string>{"maps/" + name + ".GIF"}) << map;
    EXPECT_FALSE(o.asked) << map;
    EXPECT_FALSE(o.waitedForKey) << map;
    EXPECT_EQ(o.saveNameAfter, "") << map;
    EXPECT_NE(o.transcript.find("picture " + name + ": CR after the picture"), std::string::npos) << o.transcript;
    EXPECT_TRUE(o.errors.empty()) << o.transcript;
  }
}

TEST(OnlinePicture, PicturesThatEndEarly) {
  const Picture pic = MakePicture(320, 200);
  const Picture upper = MakePicture(320, 200, false, "GIF87A");
  using Form = hostsim::PictureSpec::Form;
  struct Case {
    Row row;
    int beeps;
    int failures;  // failure packets the host got from the terminal
    bool atLeast30s;
  };
  const Case cases[] = {
      // An upper-case version letter is no GIF signature.
      {Pic("GIF87A", SimModel::kVga, upper.gif).Preset("MAP1"), 2, 1, false},
      // Nothing after the escape: after 30 s the picture is given up, quietly.
      {Pic("silent", SimModel::kVga, pic.gif).Form(Form::Silent).Preset("MAP1"), 0, 0, true},
      // Esc while packets are awaited: the link's one failure packet.
      {Pic("Esc", SimModel::kVga, pic.gif).Preset("MAP1").EscAt(3), 2, 1, false},
      // The host ends the picture before its trailer: cut short at once, and
      // the host's own end owes it no failure packet.
      {Pic("truncated", SimModel::kVga, pic.gif.substr(0, pic.gif.size() / 2)).Preset("MAP1"), 2, 0, false},
  };
  for (const Case& c : cases) {
    Outcome o = ShowPicture(c.row);
    EXPECT_EQ(o.files, std::vector<std::string>{}) << c.row.name;
    EXPECT_EQ(o.beeps, c.beeps) << c.row.name;
    EXPECT_EQ(Count(o.transcript, "terminal failure: \"AAborted by user\""), c.failures) << c.row.name << o.transcript;
    EXPECT_EQ(o.tookMs >= 30000, c.atLeast30s) << c.row.name << " took " << o.tookMs;
    EXPECT_FALSE(o.waitedForKey) << c.row.name;
    EXPECT_EQ(o.saveNameAfter, "") << c.row.name;
    EXPECT_NE(o.transcript.find("CR after the picture"), std::string::npos) << c.row.name << o.transcript;
    EXPECT_TRUE(o.errors.empty()) << c.row.name << o.transcript;
  }
}

TEST(OnlinePicture, TheModeEachAdapterGives) {
  struct Case {
    SimModel model;
    int w, h;
    uint8_t mode;
    int maxColours;
  };
  const Case cases[] = {
      // The BIOS modes: Paradise's 800x600 is its 16-colour 58h.
      {SimModel::kParadise, 800, 600, 0x58, 16},
      {SimModel::kEga, 320, 200, 0x0D, 16},
      {SimModel::kEt4000, 640, 480, 0x2E, 256},
  };
  for (const Case& c : cases) {
    const Picture pic = MakePicture(c.w, c.h);
    Outcome o = ShowPicture(Pic("mode", c.model, pic.gif).Preset("MODE.GIF"));
    const std::string name(video::SimModelName(c.model));
    EXPECT_EQ(o.modes, (std::vector<uint8_t>{c.mode})) << name;
    std::set<std::array<uint8_t, 3>> seen;
    for (int y = 0; y < o.image.height; ++y)
      for (int x = 0; x < o.image.width; ++x) {
        const uint8_t* p = o.image.At(x, y);
        seen.insert({p[0], p[1], p[2]});
      }
    EXPECT_LE(static_cast<int>(seen.size()), c.maxColours) << name;
    EXPECT_GT(seen.size(), 4u) << name;
    EXPECT_EQ(o.files, std::vector<std::string>{"MODE.GIF"}) << name;
  }
}

// A far end that says everything at once: two ENQs, the signature as plain
// characters, Classic B packets (one of them empty), the end. The display
// answers both ENQs, takes no ENQ for a signature character, fetches again
// after the empty packet and keeps the signature in its copy.
TEST(OnlinePicture, ScriptedPlainStart) {
  TestClock clock(1000000);
  SetClock(&clock);
  Screen screen(25, 80);
  SetScreen(&screen);
  {
    const Picture pic = MakePicture(320, 200);
    InProcessLine line = MakeInProcessLine(0);
    line.dce->SetCarrier(true);
    hostsim::bp::Framer framer;  // Classic B: the checksum
    std::string wire = "\x05\x05" + pic.gif.substr(0, 6);
    int seq = 1;
    for (size_t at = 6; at < pic.gif.size(); at += 500) {
      wire += framer.Frame(static_cast<char>('0' + seq % 10), "N" + pic.gif.substr(at, 500));
      ++seq;
      if (at == 6) wire += framer.Frame(static_cast<char>('0' + seq++ % 10), "N");
    }
    wire += framer.Frame(static_cast<char>('0' + seq % 10), "TC");
    line.dce->Write(wire);

    SimAdapter adapter(video::SimOptions{SimModel::kVga});
    Monitor monitor(adapter);
    PictureDisplay& display = ThePictureDisplay();
    const PictureDisplay before = display;
    display.adapter = &adapter;
    display.link = bplus::LinkHooks{};
    int beeps = 0;
    display.beep = [&] { ++beeps; };
    Window window(Rect{1, 1, 80, 25}, ColourPairs{}, kWinClear);
    const bool ok = ShowGifOnline(*line.dte, false, window);
    display = before;

    EXPECT_TRUE(ok);
    EXPECT_EQ(beeps, 1);
    // Mode 13h shows every pixel as decoded.
    ASSERT_EQ(monitor.last.width, 320);
    EXPECT_EQ(giftest::WrongPixels(pic, monitor.last), 0);
    Bytes copy;
    EXPECT_EQ(ReadWholeFile(kTempGifName, copy), 0);
    EXPECT_EQ(std::string(copy.begin(), copy.end()), pic.gif);
    DeleteTempGif();
    // Both ENQs answered (DLE + + DLE 0 each), then XOFF, XON and one
    // acknowledgement for every packet.
    std::string sent;
    DteEvent ev;
    while (line.dce->NextEvent(ev))
      if (ev.kind == DteEvent::Kind::Data) sent += ev.data;
    const std::string answer = "\x10++\x10" "0";
    ASSERT_GE(sent.size(), 2 * answer.size());
    EXPECT_EQ(sent.substr(0, 2 * answer.size()), answer + answer);
    EXPECT_NE(sent.find("\x13"), std::string::npos);
    EXPECT_LT(sent.find("\x13"), sent.find("\x11"));
    EXPECT_EQ(Count(sent, "\x10"), 4 + seq);
  }
  SetScreen(nullptr);
  SetClock(nullptr);
}

TEST(OnlinePicture, TargetNames) {
  EXPECT_EQ(GifTargetName("MAP1", ""), "MAP1.GIF");
  EXPECT_EQ(GifTargetName("MAP1", "/pics"), "/pics/MAP1.GIF");
  EXPECT_EQ(GifTargetName("MAP1", "/pics/"), "/pics/MAP1.GIF");
  EXPECT_EQ(GifTargetName("sub/MAP1", "/pics"), "sub/MAP1.GIF");
  EXPECT_EQ(GifTargetName("a.b/MAP1", ""), "a.b/MAP1.GIF");
  // A path that does not fit is refused, not cut to another name.
  const std::string dir(70, 'd');
  EXPECT_EQ(GifTargetName("MAP1", "/" + dir), "");
  EXPECT_EQ(GifTargetName("MAP", "/" + std::string(70, 'd')).size(), 79u);
}

}  // namespace
}  // namespace kv
