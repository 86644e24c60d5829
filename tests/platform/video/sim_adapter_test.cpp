// The simulated adapter's memory, write paths and BIOS, seen through the
// scan-out as a person would see them.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/video/video_rig.h"

namespace kv::video {
namespace {

using testing::Make;
using testing::Pixel;
using testing::PlanarPixel;
using testing::Rgb;
using testing::SetMode;

// Function 0Fh answers with the mode in AL and the text columns in AH. A text mode scans out as an
// empty image, not as a picture of characters.
TEST(SimAdapterTest, StartsInTextModeWithNothingToScanOut) {
  SimAdapter a = Make(SimModel::kVga);
  Regs r;
  r.ax = 0x0F00;
  a.VideoBios(r);
  EXPECT_EQ(r.al(), 0x03);
  EXPECT_EQ(r.ah(), 80);
  EXPECT_TRUE(ScanOut(a).Empty());
}

// In write mode 2 the low four bits of the written byte go one to each plane, and the bit mask
// picks the pixels that take them. Pixels 3 and 4 share offset 80 with masks 10h and 08h, so the
// second write keeps pixel 3 only because PlanarPixel reads the byte first and reloads the
// latches.
TEST(SimAdapterTest, PlanarWriteModeTwoThroughTheLatchesAndBitMask) {
  SimAdapter a = Make(SimModel::kVga);
  SetMode(a, 0x12);
  ASSERT_EQ(a.Mode().width, 640);
  ASSERT_EQ(a.Mode().height, 480);
  PlanarPixel(a, 3, 1, 80, 0x0C);
  PlanarPixel(a, 4, 1, 80, 0x01);
  RgbImage img = ScanOut(a);
  ASSERT_EQ(img.width, 640);
  // Index 12's default palette register is 3Ch: red 2/3 + all three 1/3 bits.
  EXPECT_EQ(Pixel(img, 3, 1), (Rgb{255, 85, 85}));
  EXPECT_EQ(Pixel(img, 4, 1), (Rgb{0, 0, 170}));
  // The neighbours in the same byte kept their latched (black) bits.
  EXPECT_EQ(Pixel(img, 2, 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(img, 5, 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(img, 3, 0), (Rgb{0, 0, 0}));
}

TEST(SimAdapterTest, PlanarXorFunctionCombinesWithWhatIsThere) {
  SimAdapter a = Make(SimModel::kEga);
  SetMode(a, 0x10);
  // 18h in register 3 selects XOR with the latches. Over black, 05h gives 05h; the second time 05h
  // XOR 05h gives 0, provided the read before the write fetched the current byte.
  PlanarPixel(a, 10, 10, 80, 0x05, 0x18);
  EXPECT_EQ(Pixel(ScanOut(a), 10, 10), (Rgb{170, 0, 170}));  // 05h magenta
  PlanarPixel(a, 10, 10, 80, 0x05, 0x18);                      // XOR again: gone
  EXPECT_EQ(Pixel(ScanOut(a), 10, 10), (Rgb{0, 0, 0}));
}

TEST(SimAdapterTest, PlanarWriteModeZeroHonoursTheMapMask) {
  SimAdapter a = Make(SimModel::kVga);
  SetMode(a, 0x0D);
  a.OutIndexed(0x3C4, 0x02, 0x04);  // plane 2 only
  // A row of mode 0Dh is 40 bytes, so offset 200 starts row 5, and F0h covers its left four
  // pixels. With plane 2 alone enabled they become colour 4, red. The test relies on the mode set
  // leaving write mode 0 and a full bit mask.
  a.Write(kGraphicsSegment, 40 * 5, 0xF0);
  RgbImage img = ScanOut(a);
  ASSERT_EQ(img.width, 320);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(Pixel(img, x, 5), x < 4 ? (Rgb{170, 0, 0}) : (Rgb{0, 0, 0})) << x;
  }
}

TEST(SimAdapterTest, PaletteRegistersAndDacChangeWhatIsShown) {
  SimAdapter a = Make(SimModel::kVga);
  SetMode(a, 0x12);
  PlanarPixel(a, 0, 0, 80, 0x02);
  // Entry 2 becomes 3Fh, so the pixel already drawn with colour 2 turns white without being
  // written again. The 17th byte is the border colour.
  std::vector<uint8_t> palette = {0x00, 0x01, 0x3F, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                  0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
  Regs r;
  r.ax = 0x1002;
  a.VideoBios(r, palette);
  EXPECT_EQ(Pixel(ScanOut(a), 0, 0), (Rgb{255, 255, 255}));

  SetMode(a, 0x13);
  a.Write(kGraphicsSegment, 320 * 7 + 9, 200);
  // BX is the first entry and CX the count, so these bytes fill entries 200 and 201. Six-bit
  // levels are widened to eight bits in the image: 63 becomes 255 and 32 becomes 130.
  std::vector<uint8_t> dac = {63, 0, 32, 1, 2, 3};
  r = {};
  r.ax = 0x1012;
  r.bx = 200;
  r.cx = 2;
  a.VideoBios(r, dac);
  RgbImage img = ScanOut(a);
  EXPECT_EQ(Pixel(img, 9, 7), (Rgb{255, 0, 130}));
  EXPECT_EQ(a.Dac()[201 * 3 + 2], 3);
  // The DAC's ports reach the same entries.
  a.Out(0x3C8, 200);
  a.Out(0x3C9, 0);
  a.Out(0x3C9, 63);
  a.Out(0x3C9, 0);
  EXPECT_EQ(Pixel(ScanOut(a), 9, 7), (Rgb{0, 255, 0}));
}

TEST(SimAdapterTest, LinearModeBlockWriteIsARow) {
  SimAdapter a = Make(SimModel::kVga);
  SetMode(a, 0x13);
  std::vector<uint8_t> row(320);
  for (int i = 0; i < 320; ++i) row[i] = static_cast<uint8_t>(i % 16);
  a.WriteBlock(kGraphicsSegment, 320 * 199, row);
  RgbImage img = ScanOut(a);
  Rgb blue{0, 0, 170}, white{255, 255, 255};
  EXPECT_EQ(Pixel(img, 1, 199), blue);     // the 16 standard colours come first
  EXPECT_EQ(Pixel(img, 319, 199), white);  // 319 % 16 = 15
  EXPECT_EQ(Pixel(img, 0, 198), (Rgb{0, 0, 0}));
}

TEST(SimAdapterTest, CgaModesInterleaveTheirRows) {
  SimAdapter a = Make(SimModel::kCga);
  SetMode(a, 0x06);
  ASSERT_EQ(a.Mode().kind, ModeKind::kCga2);
  a.Write(kColourTextSegment, 0x0000, 0x80);           // row 0, pixel 0
  // Even rows start at 0 and odd rows at 2000h, 80 bytes apart within each half. Row 3 is the
  // second odd row, hence 2000h + 80; row 2 is at 0000h + 80 and stays black.
  a.Write(kColourTextSegment, 0x2000 + 80 + 1, 0x01);  // row 3, pixel 15
  RgbImage img = ScanOut(a);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 200);
  EXPECT_EQ(Pixel(img, 0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(Pixel(img, 15, 3), (Rgb{255, 255, 255}));
  EXPECT_EQ(Pixel(img, 15, 2), (Rgb{0, 0, 0}));

  SetMode(a, 0x05);
  // Mode 05h packs four two-bit pixels in a byte, the leftmost in the high bits: 1Bh is 00 01 10
  // 11.
  a.Write(kColourTextSegment, 0x2000, 0x1B);  // row 1: pixels 0..3 = 0, 1, 2, 3
  img = ScanOut(a);
  EXPECT_EQ(Pixel(img, 0, 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(img, 1, 1), (Rgb{0, 170, 170}));
  EXPECT_EQ(Pixel(img, 2, 1), (Rgb{170, 0, 170}));
  EXPECT_EQ(Pixel(img, 3, 1), (Rgb{170, 170, 170}));
}

TEST(SimAdapterTest, HerculesGraphicsThroughItsPortsAndFourBanks) {
  SimAdapter a = Make(SimModel::kHercules);
  EXPECT_EQ(a.Display(), DisplayType::kMonochrome);
  SetHerculesGraphics(a, true);
  ASSERT_EQ(a.Mode().kind, ModeKind::kHercules);
  // A row's bank is y % 4 and its place in the bank is y / 4, at 90 bytes a row. Row 9 is
  // therefore bank 1, place 2: 2000h + 180.
  a.Write(kMonoSegment, 0x2000 * 1 + 90 * 2 + 0, 0x40);  // row 4*2+1 = 9, pixel 1
  RgbImage img = ScanOut(a);
  ASSERT_EQ(img.width, 720);
  ASSERT_EQ(img.height, 350);
  EXPECT_EQ(Pixel(img, 1, 9), (Rgb{255, 255, 255}));
  EXPECT_EQ(Pixel(img, 1, 8), (Rgb{0, 0, 0}));
  SetHerculesGraphics(a, false);
  EXPECT_TRUE(ScanOut(a).Empty());
}

// Each case draws one pixel with BIOS function 0Ch in the bottom row, where a wrong stride or
// height would show, and checks that its left neighbour stays black.
TEST(SimAdapterTest, BiosPixelsInEveryGraphicsKind) {
  struct Case {
    SimModel model;
    uint16_t al, bx;  // the mode call (AH 00h, or Video7's 6Fh 05h with BL)
    uint16_t ah;
    uint8_t colour;
    Rgb expect;
  };
  const Case cases[] = {
      {SimModel::kVga, 0x12, 0, 0x00, 0x04, {170, 0, 0}},
      {SimModel::kVga, 0x13, 0, 0x00, 0x02, {0, 170, 0}},
      {SimModel::kEt4000, 0x29, 0, 0x00, 0x0E, {255, 255, 85}},  // 800 x 600 x 16
      {SimModel::kVideo7, 0x05, 0x62, 0x6F, 0x01, {0, 0, 170}},  // 800 x 600 x 16 through 6F05h
      {SimModel::kCga, 0x05, 0, 0x00, 0x03, {170, 170, 170}},
  };
  for (const Case& c : cases) {
    SimAdapter a = Make(c.model);
    Regs r;
    // For Video7 this gives AX = 6F05h with the mode, 62h, in BL; for the others AH is 0 and AL is
    // the mode.
    r.ax = static_cast<uint16_t>(c.ah << 8 | c.al);
    r.bx = c.bx;
    a.VideoBios(r);
    ASSERT_TRUE(a.Graphics()) << SimModelName(c.model);
    r = {};
    r.ax = static_cast<uint16_t>(0x0C00 | c.colour);
    r.cx = 17;
    r.dx = static_cast<uint16_t>(a.Mode().height - 1);
    a.VideoBios(r);
    RgbImage img = ScanOut(a);
    EXPECT_EQ(Pixel(img, 17, a.Mode().height - 1), c.expect) << SimModelName(c.model);
    EXPECT_EQ(Pixel(img, 16, a.Mode().height - 1), (Rgb{0, 0, 0})) << SimModelName(c.model);
  }
}

TEST(SimAdapterTest, EachDisplayRefusesTheModesItDoesNotHave) {
  struct Case {
    SimModel model;
    uint8_t mode;
    bool accepted;
  };
  const Case cases[] = {
      {SimModel::kEga, 0x10, true},  {SimModel::kEga, 0x12, false}, {SimModel::kEga, 0x13, false},
      {SimModel::kCga, 0x06, true},  {SimModel::kCga, 0x0D, false}, {SimModel::kVga, 0x2E, false},
      {SimModel::kEt4000, 0x2E, true}, {SimModel::kEt3000, 0x38, false}, {SimModel::kParadise, 0x5F, true},
      {SimModel::kHercules, 0x06, false},
  };
  for (const Case& c : cases) {
    SimAdapter a = Make(c.model);
    // A refused mode must leave the adapter in the mode it had, so that mode is read before the
    // attempt.
    const uint8_t before = a.CurrentMode();
    SetMode(a, c.mode);
    EXPECT_EQ(a.CurrentMode(), c.accepted ? c.mode : before) << SimModelName(c.model) << " mode " << int(c.mode);
  }
}

TEST(SimAdapterTest, VesaBiosListsItsModesThroughTheFarPointer) {
  SimOptions o;
  o.vesaModes = {0x101, 0x103};
  SimAdapter a(o);
  // The EEh filler keeps bytes the BIOS did not write from passing as zeros.
  std::vector<uint8_t> info(256, 0xEE);
  Regs r;
  r.ax = 0x4F00;
  a.VideoBios(r, info);
  ASSERT_EQ(r.ax, 0x004F);
  EXPECT_EQ(std::string(info.begin(), info.begin() + 4), "VESA");
  const uint16_t off = static_cast<uint16_t>(info[0x0E] | info[0x0F] << 8);
  const uint16_t seg = static_cast<uint16_t>(info[0x10] | info[0x11] << 8);
  std::vector<uint16_t> listed;
  // The list ends with FFFFh; the bound stops the loop if that terminator is absent.
  for (int i = 0; i < 100; ++i) {
    const uint16_t m = static_cast<uint16_t>(a.Read(seg, static_cast<uint16_t>(off + 2 * i)) |
                                             a.Read(seg, static_cast<uint16_t>(off + 2 * i + 1)) << 8);
    if (m == 0xFFFF) break;
    listed.push_back(m);
  }
  EXPECT_EQ(listed, (std::vector<uint16_t>{0x101, 0x103}));

  r = {};
  r.ax = 0x4F02;
  r.bx = 0x105;  // not listed
  a.VideoBios(r);
  // AL = 4Fh says the function is known, and AH = 01h that the call failed.
  EXPECT_EQ(r.ax, 0x014F);
  EXPECT_FALSE(a.Graphics());
  r = {};
  r.ax = 0x4F02;
  r.bx = 0x103;
  a.VideoBios(r);
  EXPECT_EQ(r.ax, 0x004F);
  EXPECT_EQ(a.Mode().width, 800);
  EXPECT_EQ(a.Mode().colours, 256);

  std::vector<uint8_t> mode(256, 0);
  r = {};
  r.ax = 0x4F01;
  r.cx = 0x103;
  a.VideoBios(r, mode);
  EXPECT_EQ(r.ax, 0x004F);
  EXPECT_EQ(mode[0x04] | mode[0x05] << 8, 64);     // granularity
  EXPECT_EQ(mode[0x08] | mode[0x09] << 8, 0xA000);  // window A
  EXPECT_EQ(mode[0x12] | mode[0x13] << 8, 800);
}

TEST(SimAdapterTest, WithoutVesaTheCallComesBackUnchanged) {
  SimAdapter a = Make(SimModel::kEt4000);
  Regs r;
  r.ax = 0x4F00;
  std::vector<uint8_t> info(256, 0);
  a.VideoBios(r, info);
  // A caller recognises a VESA BIOS by AL coming back as 4Fh, so an unchanged AX means there is
  // none.
  EXPECT_EQ(r.ax, 0x4F00);
  EXPECT_EQ(info[0], 0);
}

TEST(SimAdapterTest, AModeSetPutsTheBankBackToZero) {
  SimAdapter a = Make(SimModel::kEt4000);
  SetMode(a, 0x2E);
  // Port 3CDh holds the write bank in its low four bits and the read bank in its high four, so 33h
  // sets both to 3.
  a.Out(0x3CD, 0x33);
  ASSERT_EQ(a.WriteWindowBase(), 3u * 65536);
  // Setting the same mode again shows that the reset does not depend on the mode changing. The
  // write at offset 0 then lands at linear address 0, not in bank 3.
  SetMode(a, 0x2E);
  EXPECT_EQ(a.WriteWindowBase(), 0u);
  a.Write(kGraphicsSegment, 0, 9);
  EXPECT_EQ(a.Linear(0), 9);
}

}  // namespace
}  // namespace kv::video
