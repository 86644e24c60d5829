// The graphics layer against the simulated adapter models: which chip is
// found, which mode a picture gets, and where each row writer's pixels
// land on the screen a person would see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif/graphics_modes.h"
#include "gif/svga_detect.h"
#include "platform/video/scanout.h"
#include "platform/video/sim_adapter.h"

namespace kv {
namespace {

using video::ModeKind;
using video::RgbImage;
using video::ScanOut;
using video::SimAdapter;
using video::SimModel;
using video::SimOptions;
using Rgb = std::array<uint8_t, 3>;

// The VESA list and granularity are set in the options for every model, so a table of mixed models
// can pass them without a special case.
SimAdapter Model(SimModel model, std::vector<uint16_t> vesaModes = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105},
                 uint16_t granularityKb = 64) {
  SimOptions o;
  o.model = model;
  o.vesaModes = std::move(vesaModes);
  o.vesaGranularityKb = granularityKb;
  return SimAdapter(o);
}

Rgb At(const RgbImage& img, int x, int y) {
  const uint8_t* p = img.At(x, y);
  return {p[0], p[1], p[2]};
}

// A layer on a model, with the chip found by detection.
struct Rig {
  // The detector works on the member a, not on the parameter, which has been moved from by then.
  explicit Rig(SimAdapter adapter) : a(std::move(adapter)), layer(a) {
    SvgaDetector d(a);
    const int chip = d.DetectSvgaChip();
    // The mode list is read after DetectSvgaChip has run, the same order as in the test of the
    // listed modes.
    layer.SetChip(chip, d.VesaModes());
  }
  // Declared before layer because members are initialised in declaration order and layer is
  // constructed from a.
  SimAdapter a;
  GraphicsLayer layer;
};

// Several models share one result: both Ahead variants give kChipAhead, and the Everex board with
// a Trident chip counts as a Trident. Adapters with no known SVGA chip, the XGA among them, must
// give kChipNone rather than a false match.
TEST(SvgaDetectTest, EachModelIsFoundAsItsChip) {
  struct Case {
    SimModel model;
    int chip;
  };
  const Case cases[] = {
      {SimModel::kVesa, kChipVesa},         {SimModel::kVga, kChipNone},
      {SimModel::kEga, kChipNone},          {SimModel::kCga, kChipNone},
      {SimModel::kHercules, kChipNone},     {SimModel::kEt3000, kChipEt3000},
      {SimModel::kEt4000, kChipEt4000},     {SimModel::kTrident, kChipTrident},
      {SimModel::kParadise, kChipParadise}, {SimModel::kVideo7, kChipVideo7},
      {SimModel::kAti, kChipAti},           {SimModel::kChipsTech, kChipChipsTech},
      {SimModel::kAheadA, kChipAhead},      {SimModel::kAheadB, kChipAhead},
      {SimModel::kEverex, kChipEverex},     {SimModel::kEverexTrident, kChipTrident},
      {SimModel::kXga, kChipNone},
  };
  for (const Case& c : cases) {
    SimAdapter a = Model(c.model);
    SvgaDetector d(a);
    EXPECT_EQ(d.DetectSvgaChip(), c.chip) << video::SimModelName(c.model);
  }
}

// Both halves use an ET4000, which plain detection would find. A VESA BIOS takes precedence over
// it, and a hooked interrupt 7Fh makes the answer kChipNone even though the chip is there.
TEST(SvgaDetectTest, VesaWinsAndAHookedVectorStopsTheChipTests) {
  SimOptions o;
  o.model = SimModel::kEt4000;
  o.vesaBios = true;
  SimAdapter withVesa(o);
  EXPECT_EQ(SvgaDetector(withVesa).DetectSvgaChip(), kChipVesa);

  o.vesaBios = false;
  o.int7fHooked = true;
  SimAdapter hooked(o);
  EXPECT_EQ(SvgaDetector(hooked).DetectSvgaChip(), kChipNone);
}

TEST(SvgaDetectTest, StartUpDetectionKeepsTheVideoModeAndOnlyRunsOnAVga) {
  SimAdapter et4000 = Model(SimModel::kEt4000);
  EXPECT_EQ(SelectVideoAdapter(et4000, 0), kChipEt4000);
  // Mode 3 is the text mode; the probes must leave it in place.
  EXPECT_EQ(et4000.CurrentMode(), 0x03);
  SimAdapter ega = Model(SimModel::kEga);
  // On an EGA the value passed in comes back unchanged. It is 7 here so that a default of 0 could
  // not pass for it.
  EXPECT_EQ(SelectVideoAdapter(ega, 7), 7);
}

TEST(SvgaDetectTest, TheListedVesaModesAreNoted) {
  SimAdapter a = Model(SimModel::kVesa, {0x101, 0x103});
  SvgaDetector d(a);
  ASSERT_EQ(d.DetectSvgaChip(), kChipVesa);
  // Slot i stands for mode 0x100 + i, so 0x101 and 0x103 set the second and fourth entries.
  EXPECT_EQ(d.VesaModes(), (VesaModeSet{false, true, false, true, false, false}));
}

// Counts what the probes do to the hardware.
class CountingAdapter : public video::Adapter {
 public:
  // Keeps a reference, so the wrapped adapter must outlive this one. Calls are passed on
  // unchanged, which lets detection give the same answer as without the counter.
  explicit CountingAdapter(video::Adapter& inner) : inner_(inner) {}
  video::DisplayType Display() const override { return inner_.Display(); }
  uint8_t In(uint16_t port) override { return inner_.In(port); }
  void Out(uint16_t port, uint8_t value) override {
    if (port == 0x3CD) ++tsengWrites;
    // Only writes are counted. A probe that reads port 0x3CD leaves tsengWrites alone, and
    // gcIndex0F rises when index 0Fh is selected, not when its data port is used.
    if (port == 0x3CE && value == 0x0F) ++gcIndex0F;
    inner_.Out(port, value);
  }
  uint8_t Read(uint16_t s, uint16_t o) override { return inner_.Read(s, o); }
  void Write(uint16_t s, uint16_t o, uint8_t v) override { inner_.Write(s, o, v); }
  void VideoBios(video::Regs& r, std::span<uint8_t> b) override {
    if (r.ax == 0x7000) ++everexCalls;
    inner_.VideoBios(r, b);
  }
  void SystemBios(video::Regs& r) override { inner_.SystemBios(r); }
  uint32_t InterruptVector(uint8_t n) const override { return inner_.InterruptVector(n); }
  int tsengWrites = 0, gcIndex0F = 0, everexCalls = 0;

 private:
  video::Adapter& inner_;
};

// A chip found last is used so that the earlier probes have run and failed by then; a chip found
// early would leave some counts at zero.
TEST(SvgaDetectTest, TheSharedProbesTouchTheHardwareOnce) {
  SimAdapter chips = Model(SimModel::kChipsTech);  // the last test in the order
  CountingAdapter a(chips);
  SvgaDetector d(a);
  EXPECT_EQ(d.DetectSvgaChip(), kChipChipsTech);
  EXPECT_EQ(a.everexCalls, 1);
  EXPECT_EQ(a.tsengWrites, 1);  // AAh does not hold, so 55h is never tried
  EXPECT_EQ(a.gcIndex0F, 2);    // the Ahead probe's write and read (the Paradise unlock comes later)
  // Asking again uses what was found.
  EXPECT_EQ(d.ProbeTseng(), 0);
  EXPECT_EQ(d.ProbeEverexTrident(), SvgaDetector::EverexKind::kNone);
  // Unchanged counts show that the repeated calls answered from the stored result, including a
  // stored "not found".
  EXPECT_EQ(a.tsengWrites, 1);
  EXPECT_EQ(a.everexCalls, 1);
}

// Each case gives the picture's size and colour count, then the mode, screen and row writer
// expected for it. The 378x240 pair shows the option at work: doubled it is 756x480 in mode 12h,
// undoubled it goes to 640x350. Where a chip lacks a large mode the choice falls back, as on the
// Paradise at 800x600, which drops to 16 colours.
TEST(GraphicsModesTest, ChooseGraphicsModeEdgeCases) {
  struct Case {
    std::string name;
    SimModel model;
    std::vector<uint16_t> vesa;
    bool option;
    int w, h, tableColours;
    uint8_t mode;
    int colours, width, height;
    RowWriterKind writer;
  };
  const std::vector<uint16_t> all = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105};
  const Case cases[] = {
      {"ET4000 640x480", SimModel::kEt4000, all, false, 640, 480, 256, kModeF2, 256, 640, 480, RowWriterKind::kBanked},
      {"Paradise 640x480", SimModel::kParadise, all, false, 640, 480, 256, kModeF2, 256, 640, 480, RowWriterKind::kBanked},
      {"Paradise 800x600 falls back", SimModel::kParadise, all, false, 800, 600, 256, kModeF3, 16, 800, 600, RowWriterKind::kBiosPixel},
      {"VGA 320x200", SimModel::kVga, all, false, 320, 200, 256, 0x13, 256, 320, 200, RowWriterKind::kLinear},
      {"EGA 320x200", SimModel::kEga, all, false, 320, 200, 16, 0x0D, 16, 320, 200, RowWriterKind::kPlanar},
      {"VGA 2 colours 640x200", SimModel::kVga, all, false, 640, 200, 2, 0x06, 16, 640, 200, RowWriterKind::kCga2},
      {"EGA 2 colours 640x200", SimModel::kEga, all, false, 640, 200, 2, 0x06, 16, 640, 200, RowWriterKind::kCga2},
      {"EGA 640x400", SimModel::kEga, all, false, 640, 400, 16, 0x12, 16, 640, 480, RowWriterKind::kPlanar},
      {"doubled on", SimModel::kVga, all, true, 378, 240, 16, 0x12, 16, 756, 480, RowWriterKind::kDoubled},
      {"doubled option off", SimModel::kVga, all, false, 378, 240, 16, 0x10, 16, 640, 350, RowWriterKind::kPlanar},
      {"VESA 101/103 only, 1024x768", SimModel::kVesa, {0x101, 0x103}, false, 1024, 768, 256, kModeF4, 256, 800, 600, RowWriterKind::kBanked},
      {"VESA 1024x768", SimModel::kVesa, all, false, 1024, 768, 256, kModeF6, 256, 1024, 768, RowWriterKind::kBanked},
      {"VESA none listed", SimModel::kVesa, {}, false, 640, 480, 256, 0x12, 16, 640, 480, RowWriterKind::kPlanar},
      {"ET3000 F1 is 640x350", SimModel::kEt3000, all, false, 640, 300, 256, kModeF1, 256, 640, 350, RowWriterKind::kBanked},
      {"ET3000 1024x768", SimModel::kEt3000, all, false, 1024, 768, 256, kModeF5, 16, 1024, 768, RowWriterKind::kBiosPixel},
      {"chip 640x200", SimModel::kTrident, all, false, 640, 200, 256, kModeF1, 256, 640, 400, RowWriterKind::kBanked},
      {"chip 320x200", SimModel::kTrident, all, false, 320, 200, 256, 0x13, 256, 320, 200, RowWriterKind::kLinear},
      {"CGA 640x200", SimModel::kCga, all, false, 640, 200, 16, 0x06, 16, 640, 200, RowWriterKind::kCga2},
      {"CGA 320x200", SimModel::kCga, all, false, 320, 200, 16, 0x05, 16, 320, 200, RowWriterKind::kCga4},
      {"Hercules", SimModel::kHercules, all, false, 640, 480, 16, kModeHercules, 16, 720, 350, RowWriterKind::kHercules},
  };
  for (const Case& c : cases) {
    // A new rig per case, so no mode or option carries over from the one before.
    Rig rig(Model(c.model, c.vesa));
    // Has to come before the choice, which depends on it.
    rig.layer.SetDisplayOption(c.option);
    EXPECT_EQ(rig.layer.ChooseGraphicsMode(c.w, c.h, c.tableColours), c.mode) << c.name;
    EXPECT_EQ(rig.layer.Colours(), c.colours) << c.name;
    EXPECT_EQ(rig.layer.ScreenWidth(), c.width) << c.name;
    EXPECT_EQ(rig.layer.ScreenHeight(), c.height) << c.name;
    // Size, colours and writer are known from the choice alone; no mode has been set at this
    // point.
    EXPECT_EQ(rig.layer.Writer(), c.writer) << c.name;
  }
}

// Sets the chosen mode for a picture and writes one row.
RgbImage DrawRow(Rig& rig, int w, int h, int y, int left, const std::vector<uint8_t>& row, int colours = 256) {
  const uint8_t mode = rig.layer.ChooseGraphicsMode(w, h, colours);
  // EXPECT rather than ASSERT, because the fatal macros return without a value and this function
  // returns an image.
  EXPECT_TRUE(rig.layer.SetGraphicsMode(mode));
  rig.layer.WriteRow(y, left, row.data(), static_cast<int>(row.size()));
  return ScanOut(rig.a);
}

TEST(RowWritersTest, PlanarRowLandsAtLeftAndY) {
  Rig rig(Model(SimModel::kVga));
  // Column 5 is not on a byte boundary: pixels 5 to 7 share one byte of each plane and pixel 8
  // falls in the next. The values 1, 2 and 4 light a single plane each, and 0x0C adds intensity to
  // red. The black neighbours at 4 and 9 show that the rest of both bytes was left alone.
  RgbImage img = DrawRow(rig, 640, 480, 3, 5, {1, 2, 4, 0x0C}, 16);
  EXPECT_EQ(At(img, 4, 3), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(img, 5, 3), (Rgb{0, 0, 170}));
  EXPECT_EQ(At(img, 6, 3), (Rgb{0, 170, 0}));
  EXPECT_EQ(At(img, 7, 3), (Rgb{170, 0, 0}));
  EXPECT_EQ(At(img, 8, 3), (Rgb{255, 85, 85}));
  EXPECT_EQ(At(img, 9, 3), (Rgb{0, 0, 0}));
}

TEST(RowWritersTest, DoubledRowFillsTwoRowsClippedAt640) {
  Rig rig(Model(SimModel::kVga));
  rig.layer.SetDisplayOption(true);
  // 378 source pixels become 756 columns, of which 640 fit. The first pixel differs from the
  // others to show the doubling: it covers columns 0 and 1, and column 2 already belongs to the
  // second.
  std::vector<uint8_t> row(378, 1);
  row[0] = 4;
  RgbImage img = DrawRow(rig, 378, 240, 10, 0, row, 16);
  // The row passed in is a screen row, so 10 fills 10 and 11, not 20 and 21.
  for (int y : {10, 11}) {
    EXPECT_EQ(At(img, 0, y), (Rgb{170, 0, 0})) << y;
    EXPECT_EQ(At(img, 1, y), (Rgb{170, 0, 0})) << y;
    EXPECT_EQ(At(img, 2, y), (Rgb{0, 0, 170})) << y;
    EXPECT_EQ(At(img, 639, y), (Rgb{0, 0, 170})) << y;
  }
  // The 116 columns beyond the screen did not wrap into the next rows.
  EXPECT_EQ(At(img, 0, 12), (Rgb{0, 0, 0}));
  // Column 5 lies within the 116 that would show here if row 11 ran on.
  EXPECT_EQ(At(img, 5, 12), (Rgb{0, 0, 0}));
}

TEST(RowWritersTest, LinearRowIsClippedToTheScreen) {
  Rig rig(Model(SimModel::kVga));
  // 80 pixels wider than the screen; unclipped they would cover the start of row 51.
  std::vector<uint8_t> row(400, 15);
  RgbImage img = DrawRow(rig, 320, 200, 50, 0, row);
  EXPECT_EQ(At(img, 319, 50), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(img, 0, 51), (Rgb{0, 0, 0}));  // not wrapped
  // Only 20 of the 40 pixels fit. The last lands at 199 * 320 + 319 = 63999, the final byte of the
  // picture, so an unclipped row would write beyond it.
  RgbImage offset = DrawRow(rig, 320, 200, 199, 300, std::vector<uint8_t>(40, 15));
  EXPECT_EQ(At(offset, 300, 199), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(offset, 319, 199), (Rgb{255, 255, 255}));
}

TEST(RowWritersTest, BankedRowAcross64KWithOneBankChange) {
  for (auto [name, model, gran] : {std::tuple{"ET4000", SimModel::kEt4000, 64}, std::tuple{"Trident", SimModel::kTrident, 64},
                                  std::tuple{"Paradise", SimModel::kParadise, 64}, std::tuple{"AheadB", SimModel::kAheadB, 64},
                                  std::tuple{"VESA 64K", SimModel::kVesa, 64}, std::tuple{"VESA 4K", SimModel::kVesa, 4}}) {
    // With 4 KB granularity, moving the window by 64 KB means a step of 16 units, yet it must
    // still count as one bank change.
    Rig rig(Model(model, {0x100, 0x101, 0x102, 0x103, 0x104, 0x105}, static_cast<uint16_t>(gran)));
    const uint8_t mode = rig.layer.ChooseGraphicsMode(640, 480, 256);
    ASSERT_TRUE(rig.layer.SetGraphicsMode(mode)) << name;
    ASSERT_EQ(rig.layer.Writer(), RowWriterKind::kBanked) << name;
    // Row 102 runs from 65280 to 65920: across the first 64 KB.
    std::vector<uint8_t> row(640);
    // Values run from 1 to 15 and are never 0, so a pixel that was not written cannot be mistaken
    // for a written one.
    for (int i = 0; i < 640; ++i) row[i] = static_cast<uint8_t>(i % 15 + 1);
    rig.layer.WriteRow(101, 0, row.data(), 640);  // bank 0 selected once
    // Row 101 ends at 65279, still inside bank 0. Counting from here leaves just the change within
    // row 102, after its first 256 pixels.
    const int before = rig.a.BankChanges();
    rig.layer.WriteRow(102, 0, row.data(), 640);
    const int changes = rig.a.BankChanges() - before;
    RgbImage img = ScanOut(rig.a);
    bool same = true;
    // Compares card memory by linear address, apart from any palette or scan-out, and folds 640
    // checks into one result per model.
    for (int x = 0; x < 640; ++x) same = same && rig.a.Linear(102 * 640u + x) == row[x];
    EXPECT_TRUE(same) << name;
    EXPECT_EQ(changes, 1) << name;
    // Without the bank change, pixel 256, of value 2, would have landed here.
    EXPECT_EQ(rig.a.Linear(0), 0) << name;  // nothing wrapped to the first bank's start
    EXPECT_EQ(At(img, 1, 102), (Rgb{0, 170, 0})) << name;  // colour 2
    EXPECT_EQ(At(img, 639, 102), At(img, 639, 101)) << name;
  }
}

TEST(RowWritersTest, AModeSetForgetsTheBank) {
  Rig rig(Model(SimModel::kEt4000));
  ASSERT_TRUE(rig.layer.SetGraphicsMode(rig.layer.ChooseGraphicsMode(640, 480, 256)));
  std::vector<uint8_t> row(10, 7);
  // Row 200 starts at 128000, which is offset 62464 in bank 1.
  rig.layer.WriteRow(200, 0, row.data(), 10);  // bank 1
  EXPECT_EQ(rig.layer.CurrentBank(), 1);
  ASSERT_TRUE(rig.layer.SetGraphicsMode(rig.layer.ChooseGraphicsMode(640, 480, 256)));  // the chip is back at bank 0
  // -1 matches no real bank, so the next write has to select one. Had the layer still believed in
  // bank 1, it would have skipped the selection and written into bank 0.
  EXPECT_EQ(rig.layer.CurrentBank(), -1);
  rig.layer.WriteRow(200, 0, row.data(), 10);
  EXPECT_EQ(rig.a.Linear(200 * 640u), 7);
  // Address 62464, where the row would land with bank 0 still selected.
  EXPECT_EQ(rig.a.Linear(200 * 640u - 65536), 0);
}

TEST(RowWritersTest, BiosPixelsForTheChipsWrittenThroughTheBios) {
  for (SimModel model : {SimModel::kVideo7, SimModel::kAti, SimModel::kChipsTech, SimModel::kEverex}) {
    Rig rig(Model(model));
    // The last row of the screen, with 10 of 20 pixels fitting, tests the far corner and the
    // clipping in one go.
    RgbImage img = DrawRow(rig, 640, 480, 479, 630, std::vector<uint8_t>(20, 15));
    // These four report kBanked at 640x480 in 256 colours; kBiosPixel is the answer for the
    // 16-colour Paradise mode below.
    ASSERT_EQ(rig.layer.Writer(), RowWriterKind::kBanked) << video::SimModelName(model);
    EXPECT_EQ(At(img, 639, 479), (Rgb{255, 255, 255})) << video::SimModelName(model);
    EXPECT_EQ(At(img, 629, 479), (Rgb{0, 0, 0})) << video::SimModelName(model);
  }
  Rig paradise(Model(SimModel::kParadise));
  RgbImage img = DrawRow(paradise, 800, 600, 599, 0, {4, 2}, 16);
  EXPECT_EQ(paradise.layer.Writer(), RowWriterKind::kBiosPixel);
  EXPECT_EQ(At(img, 0, 599), (Rgb{170, 0, 0}));
  EXPECT_EQ(At(img, 1, 599), (Rgb{0, 170, 0}));
}

TEST(RowWritersTest, CgaAndHerculesRows) {
  Rig cga(Model(SimModel::kCga));
  // An odd row, which CGA memory keeps in a separate half from the even ones. Values 1 to 3 appear
  // as cyan, magenta and light grey.
  RgbImage img = DrawRow(cga, 320, 200, 7, 4, {1, 2, 3, 0}, 4);
  EXPECT_EQ(At(img, 3, 7), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(img, 4, 7), (Rgb{0, 170, 170}));
  EXPECT_EQ(At(img, 5, 7), (Rgb{170, 0, 170}));
  EXPECT_EQ(At(img, 6, 7), (Rgb{170, 170, 170}));

  Rig mono(Model(SimModel::kVga));
  // The 0 between two ones shows that pixels are set one by one within the byte, not as a solid
  // run.
  img = DrawRow(mono, 640, 200, 9, 8, {1, 0, 1}, 2);
  EXPECT_EQ(At(img, 8, 9), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(img, 9, 9), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(img, 10, 9), (Rgb{255, 255, 255}));

  Rig herc(Model(SimModel::kHercules));
  // The layer reports this screen as 350 rows high, so 349 is the last. Four of the six pixels
  // fit, in columns 716 to 719.
  img = DrawRow(herc, 720, 348, 349, 716, {1, 1, 1, 1, 1, 1}, 2);
  // Fatal, since the reads below need column 719 to exist.
  ASSERT_EQ(img.width, 720);
  EXPECT_EQ(At(img, 719, 349), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(img, 715, 349), (Rgb{0, 0, 0}));
  herc.layer.RestoreTextMode();
  EXPECT_FALSE(herc.a.Graphics());
}

TEST(GraphicsModesTest, ARefusedModeIsNoUsableMode) {
  Rig ega(Model(SimModel::kEga));
  const uint8_t mode = ega.layer.ChooseGraphicsMode(640, 400, 16);
  ASSERT_EQ(mode, 0x12);
  // Choosing does not promise that the adapter has the mode: 12h is chosen for this picture, but
  // an EGA does not offer it. Callers must test the result, and after a refusal both the layer and
  // the adapter stay out of graphics.
  EXPECT_FALSE(ega.layer.SetGraphicsMode(mode));
  EXPECT_FALSE(ega.layer.GraphicsOn());
  EXPECT_FALSE(ega.a.Graphics());
}

TEST(GraphicsModesTest, PaletteLoadsAndTextModeComesBack) {
  Rig vga(Model(SimModel::kEt4000));
  const uint8_t mode = vga.layer.ChooseGraphicsMode(640, 480, 256);
  ASSERT_TRUE(vga.layer.SetGraphicsMode(mode));
  GifPalette p;
  p.colours = 256;
  p.vgaCount = 2;
  // Three bytes per colour, so 3 to 5 are the red, green and blue of entry 1, the last one that a
  // vgaCount of 2 covers.
  p.vga[3] = 10;
  p.vga[4] = 20;
  p.vga[5] = 30;
  // Loaded after the mode is set, because a BIOS mode set brings in its own default colours.
  vga.layer.SetGraphicsPalette(mode, p);
  EXPECT_EQ(vga.a.Dac()[3], 10);
  EXPECT_EQ(vga.a.Dac()[5], 30);
  vga.layer.RestoreTextMode();
  EXPECT_EQ(vga.a.CurrentMode(), 0x03);
  EXPECT_FALSE(vga.layer.GraphicsOn());

  Rig ega(Model(SimModel::kEga));
  const uint8_t m16 = ega.layer.ChooseGraphicsMode(640, 350, 16);
  ASSERT_TRUE(ega.layer.SetGraphicsMode(m16));
  GifPalette e;
  // The first entry is 0x3F where the default register holds 0, so the check below cannot pass on
  // an untouched palette.
  e.ega = {0x3F, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0};
  ega.layer.SetGraphicsPalette(m16, e);
  EXPECT_EQ(ega.a.AttributePalette()[0], 0x3F);
}

}  // namespace
}  // namespace kv
