#include "gif/gif_colours.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

GifColourTable Table(const std::vector<std::array<uint8_t, 3>>& entries) {
  GifColourTable t;
  t.present = true;
  t.bits = 1;
  while ((1u << t.bits) < entries.size()) ++t.bits;
  t.highest = (1 << t.bits) - 1;
  for (size_t i = 0; i < entries.size(); ++i) {
    for (int c = 0; c < 3; ++c) t.rgb[i * 3 + c] = entries[i][c];
  }
  return t;
}

std::vector<uint8_t> Registers(const GifPalette& p) { return {p.ega.begin(), p.ega.begin() + 16}; }

TEST(GifColours, EgaColourOfEachComponentAlone) {
  struct Case {
    uint8_t r, g, b;
    uint8_t ega;
  } cases[] = {
      {0, 0, 0, 0x00},       {63, 63, 63, 0x00},    {64, 0, 0, 0x20},      {127, 0, 0, 0x20},
      {128, 0, 0, 0x04},     {192, 0, 0, 0x04},     {193, 0, 0, 0x24},     {255, 255, 255, 0x3F},
      {0, 64, 0, 0x10},      {0, 128, 0, 0x02},     {0, 200, 0, 0x12},     {0, 0, 100, 0x08},
      {0, 0, 150, 0x01},     {0, 0, 255, 0x09},     {200, 100, 150, 0x35},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EgaColourOf(c.r, c.g, c.b), c.ega) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  using Rgb = std::array<uint8_t, 3>;
  EXPECT_EQ(EgaRgb(0x3F), (Rgb{255, 255, 255}));
  EXPECT_EQ(EgaRgb(0x04), (Rgb{170, 0, 0}));
  EXPECT_EQ(EgaRgb(0x20), (Rgb{85, 0, 0}));
  EXPECT_EQ(EgaRgb(0x12), (Rgb{0, 255, 0}));
  EXPECT_EQ(EgaRgb(0x0B), (Rgb{0, 170, 255}));
}

TEST(GifColours, TwoHundredFiftySixColoursLoadTheVgaValues) {
  GifColourTable t = Table({{255, 128, 3}, {4, 7, 252}, {0, 0, 0}, {100, 200, 50}});
  GifPalette p;
  GifColourMap map;
  MapGifColours(t, 256, &p, &map);
  EXPECT_EQ(p.colours, 256);
  EXPECT_EQ(p.vgaCount, 4);
  EXPECT_EQ(std::vector<uint8_t>(p.vga.begin(), p.vga.begin() + 12),
            (std::vector<uint8_t>{63, 32, 0, 1, 1, 63, 0, 0, 0, 25, 50, 12}));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(map[i], i);
  EXPECT_EQ(p.ega, kDefaultEgaPalette);
}

TEST(GifColours, SixteenOrFewerEntriesTakeOneRegisterEach) {
  EXPECT_EQ(std::vector<uint8_t>(kDefaultEgaPalette.begin(), kDefaultEgaPalette.end()),
            (std::vector<uint8_t>{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C,
                                  0x3D, 0x3E, 0x3F, 0x00}));
  GifPalette p;
  GifColourMap map;
  // Eight entries: registers 0-7 from the table, 8-15 as the default.
  MapGifColours(Table({{255, 0, 0},
                       {0, 255, 0},
                       {0, 0, 255},
                       {255, 255, 255},
                       {0, 0, 0},
                       {100, 100, 100},
                       {150, 150, 150},
                       {200, 100, 30}}),
                16, &p, &map);
  EXPECT_EQ(Registers(p), (std::vector<uint8_t>{0x24, 0x12, 0x09, 0x3F, 0x00, 0x38, 0x07, 0x34, 0x38, 0x39, 0x3A,
                                                0x3B, 0x3C, 0x3D, 0x3E, 0x3F}));
  EXPECT_EQ(p.ega[16], 0x00) << "overscan";
  for (int i = 0; i < 256; ++i) ASSERT_EQ(map[i], i);

  // Four entries, two of them the same EGA colour: both keep a register.
  MapGifColours(Table({{250, 0, 0}, {200, 10, 10}, {0, 0, 0}, {255, 255, 255}}), 16, &p, &map);
  EXPECT_EQ(Registers(p), (std::vector<uint8_t>{0x24, 0x24, 0x00, 0x3F, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
                                                0x3B, 0x3C, 0x3D, 0x3E, 0x3F}));
  EXPECT_EQ(map[0], 0);
  EXPECT_EQ(map[1], 1);
}

// The reduction, worked by hand: colour counts 10 (red), 6 and 6 (blue and
// green, blue first: it lies earlier in the list), 3 (dark grey), then seven
// colours once each. Their order comes from the list as the earlier swaps
// left it (05h, 06h, 07h, 01h, then 00h from where 24h was, 03h from where
// 38h was, 3Fh), and the free positions take 0Bh-0Fh.
TEST(GifColours, ThirtyTwoEntriesReducedBySelectionWithSwaps) {
  std::vector<std::array<uint8_t, 3>> entries;
  for (int i = 0; i < 10; ++i) entries.push_back({255, 0, 0});
  for (int i = 0; i < 6; ++i) entries.push_back({0, 0, 255});
  for (int i = 0; i < 6; ++i) entries.push_back({0, 255, 0});
  for (int i = 0; i < 3; ++i) entries.push_back({100, 100, 100});
  for (auto e : std::vector<std::array<uint8_t, 3>>{
           {150, 0, 150}, {150, 150, 0}, {150, 150, 150}, {0, 0, 150}, {0, 0, 0}, {0, 150, 150}, {255, 255, 255}}) {
    entries.push_back(e);
  }
  ASSERT_EQ(entries.size(), 32u);
  GifPalette p;
  GifColourMap map;
  MapGifColours(Table(entries), 16, &p, &map);
  EXPECT_EQ(Registers(p), (std::vector<uint8_t>{0x24, 0x09, 0x12, 0x38, 0x05, 0x06, 0x07, 0x01, 0x00, 0x03, 0x3F,
                                                0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
  std::vector<uint8_t> expected;
  for (int i = 0; i < 10; ++i) expected.push_back(0);
  for (int i = 0; i < 6; ++i) expected.push_back(1);
  for (int i = 0; i < 6; ++i) expected.push_back(2);
  for (int i = 0; i < 3; ++i) expected.push_back(3);
  for (uint8_t v : {4, 5, 6, 7, 8, 9, 10}) expected.push_back(v);
  EXPECT_EQ(std::vector<uint8_t>(map.begin(), map.begin() + 32), expected);
}

// A 256-entry grey ramp: counts 65 (light grey 07h), 64 and 64 (black before
// dark grey), 63 (white). The first swap moved 00h to list position 7, the
// second took it from there and left 01h in its place, so the unused
// positions read 04h 05h 06h 01h 08h-0Fh. Each grey is drawn with the
// nearest of black, dark grey, light grey and white.
TEST(GifColours, GreyRampOnSixteenColours) {
  std::vector<std::array<uint8_t, 3>> ramp;
  for (int i = 0; i < 256; ++i) ramp.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  GifPalette p;
  GifColourMap map;
  MapGifColours(Table(ramp), 16, &p, &map);
  EXPECT_EQ(Registers(p), (std::vector<uint8_t>{0x07, 0x00, 0x38, 0x3F, 0x04, 0x05, 0x06, 0x01, 0x08, 0x09, 0x0A,
                                                0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
  for (int i = 0; i < 256; ++i) {
    int want = i <= 42 ? 1 : i <= 127 ? 2 : i <= 212 ? 0 : 3;
    ASSERT_EQ(map[i], want) << "grey " << i;
  }
}

}  // namespace
}  // namespace kv
