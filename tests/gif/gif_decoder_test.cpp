// Pictures made by outside tools decode as giflib decodes them, pictures of
// our own writer decode to what was written, and the colours in force follow
// the tables image by image.
#include "gif/gif_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "gif/gif_writer.h"
#include "gif/recording_sink.h"

namespace kv::giftest {
namespace {

// Turns the dump's 8-bit table into the 6-bit values loaded for a VGA palette, so that it can be
// compared with VgaValues. The integer division drops the remainder: 255 gives 63, 128 gives 32
// and 3 gives 0.
std::vector<uint8_t> QuarterOf(const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> out;
  for (uint8_t c : rgb) out.push_back(c / 4);
  return out;
}

// Takes only the first vgaCount triples. Entries past them are left out, so the length of the
// result also shows how many colours were loaded.
std::vector<uint8_t> VgaValues(const GifPalette& p) {
  return std::vector<uint8_t>(p.vga.begin(), p.vga.begin() + p.vgaCount * 3);
}

// The table size is a power of two, so highest is the last index of that size and not of the
// colours given: with 5 bits it is 31, even for fewer than 32 colours.
GifColourTable TableOf(const std::vector<Rgb>& colours) {
  GifColourTable t;
  t.present = true;
  t.bits = TableBits(colours.size());
  t.highest = (1 << t.bits) - 1;
  for (size_t i = 0; i < colours.size(); ++i) {
    t.rgb[i * 3] = colours[i].r;
    t.rgb[i * 3 + 1] = colours[i].g;
    t.rgb[i * 3 + 2] = colours[i].b;
  }
  return t;
}

// Runs the real MapGifColours and drops the palette. Tests that use this map check that the
// decoder picks the right table for an image; the reduction itself is checked by hand-worked
// values in the GifColours tests.
GifColourMap MapOf(const std::vector<Rgb>& colours, int displayColours) {
  GifPalette p;
  GifColourMap map;
  MapGifColours(TableOf(colours), displayColours, &p, &map);
  return map;
}

// Works on a copy, with each pixel value used as an index into the map, so the expected rows
// passed in stay unmapped.
std::vector<std::vector<uint8_t>> Mapped(const std::vector<std::vector<uint8_t>>& rows, const GifColourMap& map) {
  std::vector<std::vector<uint8_t>> out = rows;
  for (auto& row : out) {
    for (uint8_t& px : row) px = map[px];
  }
  return out;
}

// The name is the stem of two files that must both exist, the picture as .gif and the expected
// dump as .txt. The description appears only in the trace of a failing check.
struct Fixture {
  const char* name;
  const char* what;
} const kFixtures[] = {
    {"bw87a", "2 colours, GIF87a, code size 3 at the start (ImageMagick)"},
    {"four", "4 colours with a minimum code size of 8 (Pillow)"},
    {"sixteen", "16 colours (ImageMagick)"},
    {"noise256", "256 colours, the table cleared as it fills (Pillow)"},
    {"noise256-giflib", "the same cleared one entry before it fills (giflib)"},
    {"interlaced", "interlaced, 64 colours, odd height (ImageMagick)"},
    {"interlaced-tiny3", "interlaced, 3 rows: passes that start below the bottom (giflib)"},
    {"interlaced-tiny5", "interlaced, 5 rows (giflib)"},
    {"frames-local", "three images, each later one with its own table (Pillow)"},
    {"frames-gifbuild", "global, local interlaced, global again, with extensions (giflib)"},
    {"offsets-im", "images at offsets with tables of 4 and 32 entries (ImageMagick)"},
    {"wide", "2100 pixels wide: rows keep their first 2048 (Pillow)"},
    {"full-noclear", "the table fills at 4096 and is used to the end with 12-bit codes"},
    {"deferred-clear", "the table full for 500 codes before each clear"},
};

TEST(GifDecoder, FixturesDecodeAsGiflibDoes) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(std::string(f.name) + ": " + f.what);
    Dump want = ReadDump(FixtureText(std::string(f.name) + ".txt"));
    // Without this, a dump read as empty would agree with a picture that decoded to no images.
    ASSERT_FALSE(want.images.empty());
    RecordingSink sink;
    ASSERT_EQ(Decode(FixtureBytes(std::string(f.name) + ".gif"), sink), GifResult::kOk);
    EXPECT_EQ(sink.screen.width, want.width);
    EXPECT_EQ(sink.screen.height, want.height);
    ASSERT_EQ(sink.images.size(), want.images.size());

    // The colours in force: the global table first, an image's own table for
    // that image, the global one again after it.
    std::vector<std::vector<uint8_t>> palettes;
    if (!want.global.empty()) palettes.push_back(QuarterOf(want.global));
    // True when the image before had its own table. The global table is expected again only then:
    // global, local, global gives three loads, but two images in a row on the global table add
    // none.
    bool local = false;
    for (size_t n = 0; n < want.images.size(); ++n) {
      const DumpImage& im = want.images[n];
      const GifImageInfo& got = sink.images[n];
      EXPECT_EQ(got.left, im.info.left) << "image " << n;
      EXPECT_EQ(got.top, im.info.top) << "image " << n;
      EXPECT_EQ(got.width, im.info.width) << "image " << n;
      EXPECT_EQ(got.height, im.info.height) << "image " << n;
      EXPECT_EQ(got.interlaced, im.info.interlaced) << "image " << n;
      EXPECT_EQ(got.localTable, im.info.localTable) << "image " << n;
      if (im.info.localTable) {
        palettes.push_back(QuarterOf(im.local));
      } else if (local && !want.global.empty()) {
        palettes.push_back(QuarterOf(want.global));
      }
      local = im.info.localTable;

      std::vector<std::vector<uint8_t>> rows = im.rows;
      // Cuts the dump's rows to what the decoder hands over. The min matters because resize alone
      // would pad narrower rows with zeros.
      for (auto& row : rows) row.resize(std::min<size_t>(row.size(), GifDecoder::kRowPixels));
      EXPECT_TRUE(sink.Raster(n) == rows) << "image " << n << " differs";
    }
    std::vector<std::vector<uint8_t>> gotPalettes;
    for (const GifPalette& p : sink.palettes) gotPalettes.push_back(VgaValues(p));
    // Comparing the whole list catches a missing, extra or misplaced load as well as wrong values.
    EXPECT_EQ(gotPalettes, palettes);
  }
}

// On a 16-colour display each image is drawn through the map of the table
// in force: the 32-entry table of the third image is reduced, the others
// are mapped one to one.
TEST(GifDecoder, SixteenColourDisplayMapsEachImagesTable) {
  Dump want = ReadDump(FixtureText("offsets-im.txt"));
  RecordingSink sink;
  sink.display.colours = 16;
  ASSERT_EQ(Decode(FixtureBytes("offsets-im.gif"), sink), GifResult::kOk);
  ASSERT_EQ(sink.images.size(), 3u);
  auto table = [](const std::vector<uint8_t>& rgb) {
    std::vector<Rgb> out;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) out.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
    return out;
  };
  // The third table must have more than 16 entries, or the display could show it without reduction
  // and the checks below would prove little.
  ASSERT_EQ(want.images[2].local.size(), 32u * 3);
  EXPECT_EQ(sink.Raster(0), Mapped(want.images[0].rows, MapOf(table(want.global), 16)));
  EXPECT_EQ(sink.Raster(1), Mapped(want.images[1].rows, MapOf(table(want.images[1].local), 16)));
  GifColourMap reduced = MapOf(table(want.images[2].local), 16);
  EXPECT_EQ(sink.Raster(2), Mapped(want.images[2].rows, reduced));
  // This bound does not rest on MapOf: whatever the map holds, a 16-colour display can show only
  // the values 0 to 15.
  for (const auto& row : sink.Raster(2)) {
    for (uint8_t px : row) ASSERT_LT(px, 16);
  }
  ASSERT_EQ(sink.palettes.size(), 3u);
  EXPECT_EQ(sink.palettes[2].colours, 16);
}

TEST(GifDecoder, RoundTripsOfOurWriter) {
  // The fixed seed makes the trials the same on every run. All draws share this one generator, so
  // adding, removing or reordering a draw changes every picture after it.
  std::mt19937 rnd(41);
  const ClearRule rules[] = {ClearRule::kWhenFull, ClearRule::kNever, ClearRule::kDeferred};
  const int colourCounts[] = {2, 3, 4, 7, 16, 100, 256};
  for (int trial = 0; trial < 60; ++trial) {
    int width = 1 + static_cast<int>(rnd() % 160);
    int height = 1 + static_cast<int>(rnd() % 70);
    int colours = colourCounts[rnd() % 7];
    ImageSpec im;
    im.left = static_cast<int>(rnd() % 5);
    im.top = static_cast<int>(rnd() % 5);
    im.width = width;
    im.height = height;
    im.interlaced = rnd() % 2;
    // The size is either what the colours need or one bit more, kept between 2 and 8 because the
    // decoder refuses sizes outside that range. Two colours give 2 or 3; 256 colours would give 8
    // or 9, and the cap makes both 8.
    im.lzw.minCodeSize = std::max(2, TableBits(colours)) + static_cast<int>(rnd() % 2);
    im.lzw.minCodeSize = std::min(im.lzw.minCodeSize, 8);
    im.lzw.clear = rules[rnd() % 3];
    im.lzw.deferredCodes = 1 + static_cast<int>(rnd() % 300);
    // About one trial in four starts without a clear code, which the decoder must accept as well.
    im.lzw.leadingClear = rnd() % 4 != 0;
    // A sub-block's length is a single byte and a length of 0 ends the data, so only 1 to 255 can
    // be used.
    im.blockSize = 1 + static_cast<int>(rnd() % 255);
    // Noise with runs, so that strings grow long and the table fills.
    int run = 1 + static_cast<int>(rnd() % 6);
    // Without noise a pixel is its run number modulo the colour count: with runs of 3 and 4
    // colours, pixel 7 is 2 and pixel 12 is 0 again. About one pixel in three has a random amount
    // added, and the modulo keeps each index inside the table.
    for (int i = 0; i < width * height; ++i) {
      im.pixels.push_back(static_cast<uint8_t>((i / run + (rnd() % 3 == 0 ? rnd() : 0)) % colours));
    }
    // The offsets are at most 4, so a screen 5 larger each way holds the whole image and no row is
    // lost below it.
    std::vector<uint8_t> bytes =
        GifWriter().Header(width + 5, height + 5, SomeColours(colours, trial)).Image(im).Trailer().bytes();
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << width << "x" << height << ", " << colours
                                    << " colours, code size " << im.lzw.minCodeSize << ", rule "
                                    << static_cast<int>(im.lzw.clear) << ", interlaced " << im.interlaced);
    RecordingSink sink;
    ASSERT_EQ(Decode(bytes, sink), GifResult::kOk);
    EXPECT_EQ(sink.Raster(0), Rows(im.pixels, width, height));
  }
}

// A long noisy picture keeps 12-bit codes once its table is full, with no
// clear: a decoder that widened past 12 bits or added entries past 4096
// would lose the rest of the picture.
TEST(GifDecoder, FullTableWithoutClearStaysAtTwelveBits) {
  std::mt19937 rnd(7);
  for (int minSize : {2, 5, 8}) {
    ImageSpec im;
    im.width = 300;
    im.height = 200;
    for (int i = 0; i < im.width * im.height; ++i) im.pixels.push_back(static_cast<uint8_t>(rnd() % (1 << minSize)));
    im.lzw.minCodeSize = minSize;
    im.lzw.clear = ClearRule::kNever;
    std::vector<Code> codes = LzwCodes(im.pixels, im.lzw);
    // A code adds at most one table entry, so with this many codes over 1000 are still to be read
    // once the table is full.
    ASSERT_GT(codes.size(), 4096u + 1000) << "the table must fill well before the end";
    EXPECT_EQ(codes[codes.size() - 2].bits, 12);
    std::vector<uint8_t> bytes = GifWriter().Header(300, 200, SomeColours(1 << minSize, 1)).Image(im).Trailer().bytes();
    RecordingSink sink;
    ASSERT_EQ(Decode(bytes, sink), GifResult::kOk) << "code size " << minSize;
    EXPECT_EQ(sink.Raster(0), Rows(im.pixels, 300, 200)) << "code size " << minSize;
  }
}

// A code equal to the next free entry is the previous string and its own
// first character: 1, then "1 1", then "1 1" again.
TEST(GifDecoder, CodeEqualToTheNextFreeEntry) {
  // Only the first 6 is the special case. It is read while 6 is still the next free entry and
  // creates it; the second 6 finds it in the table. The pixels add up as 1 + 2 + 2 = 5, the full
  // row.
  std::vector<uint8_t> bytes = GifWriter()
                                   .Header(5, 1, SomeColours(4, 1))
                                   .Descriptor(0, 0, 5, 1, 0)
                                   .Raw(ImageData(2, CodesAsRead(2, {4, 1, 6, 6, 5})))
                                   .Trailer()
                                   .bytes();
  RecordingSink sink;
  ASSERT_EQ(Decode(bytes, sink), GifResult::kOk);
  EXPECT_EQ(sink.Raster(0), (std::vector<std::vector<uint8_t>>{{1, 1, 1, 1, 1}}));
}

// The same seed gives the same pixels on each call. At most 256 colours may be asked for, as each
// index must fit in a byte.
std::vector<uint8_t> Pixels(int n, int colours, unsigned seed) {
  std::mt19937 rnd(seed);
  std::vector<uint8_t> out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(rnd() % colours));
  return out;
}

// Global colours, an image with its own, then one without: the global ones
// come back. With no table at all nothing is loaded and indices pass as they
// are.
TEST(GifDecoder, ColoursInForceImageByImage) {
  std::vector<Rgb> grey;
  for (int i = 0; i < 256; ++i) grey.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  std::vector<Rgb> local = SomeColours(32, 9);
  ImageSpec a = Spec(0, 0, 20, 6, Pixels(120, 32, 1));
  a.local = local;
  ImageSpec b = Spec(3, 2, 10, 4, Pixels(40, 256, 2));
  std::vector<uint8_t> bytes = GifWriter().Header(20, 6, grey).Image(a).Image(b).Trailer().bytes();
  RecordingSink sink;
  sink.display.colours = 16;
  ASSERT_EQ(Decode(bytes, sink), GifResult::kOk);
  // The global palette follows the screen at once, while a change of palette for an image comes
  // after that image is announced and before the next one.
  EXPECT_EQ(sink.events, (std::vector<std::string>{"screen", "palette", "image", "palette", "image", "palette"}));
  ASSERT_EQ(sink.palettes.size(), 3u);
  EXPECT_EQ(sink.palettes[0].ega, sink.palettes[2].ega);
  // The two palettes must differ, or the equality above could not show that the global colours had
  // been loaded again.
  EXPECT_NE(sink.palettes[0].ega, sink.palettes[1].ega);
  EXPECT_EQ(sink.Raster(0), Mapped(Rows(a.pixels, 20, 6), MapOf(local, 16)));
  EXPECT_EQ(sink.Raster(1), Mapped(Rows(b.pixels, 10, 4), MapOf(grey, 16)));

  // No global table: an image's own table is loaded for it; the image after
  // it has no table in force, so nothing is loaded and its indices pass.
  ImageSpec c = Spec(0, 0, 8, 2, Pixels(16, 256, 3));
  bytes = GifWriter().Header(20, 6).Image(c).Image(a).Image(c).Trailer().bytes();
  RecordingSink bare;
  bare.display.colours = 16;
  ASSERT_EQ(Decode(bytes, bare), GifResult::kOk);
  EXPECT_EQ(bare.events, (std::vector<std::string>{"screen", "image", "image", "palette", "image"}));
  EXPECT_EQ(bare.Raster(0), Rows(c.pixels, 8, 2));
  // The image before this one had a 32-entry table reduced to 16 colours. If its map stayed in
  // force, indices here would be changed, so equality with the written pixels shows that the map
  // was reset too.
  EXPECT_EQ(bare.Raster(2), Rows(c.pixels, 8, 2));
}

TEST(GifDecoder, RowsBelowTheDisplayAreNotHandedOver) {
  // Row r lies on display line r + 3, so with 8 lines only rows 0 to 4 are shown. Interlaced rows
  // arrive as 0, 8, 4, 2, 6, 1, 3 and so on, so hidden rows come between shown ones and the
  // decoder cannot stop at the first row that falls below.
  ImageSpec im = Spec(0, 3, 6, 10, Pixels(60, 4, 4));
  im.interlaced = true;
  std::vector<uint8_t> bytes = GifWriter().Header(6, 13, SomeColours(4, 1)).Image(im).Trailer().bytes();
  RecordingSink sink;
  sink.display.screenHeight = 8;
  ASSERT_EQ(Decode(bytes, sink), GifResult::kOk);
  ASSERT_EQ(sink.RowCount(0), 5u);
  std::vector<std::vector<uint8_t>> rows = sink.Raster(0);
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(rows[r].empty(), r + 3 >= 8) << "row " << r;
    if (!rows[r].empty()) {
      EXPECT_EQ(rows[r], Rows(im.pixels, 6, 10)[r]);
    }
  }
}

TEST(GifDecoder, Signatures) {
  struct Case {
    const char* signature;
    GifResult result;
  } cases[] = {
      {"GIF89a", GifResult::kOk},          {"GIF87a", GifResult::kOk},
      {"GIF87A", GifResult::kBadSignature}, {"GIF8xa", GifResult::kBadSignature},
      {"JFIF89", GifResult::kBadSignature},
  };
  // The same valid image is used for each case, so the signature alone decides the result. Letter
  // case counts: GIF87a is accepted and GIF87A is not.
  ImageSpec im = Spec(0, 0, 2, 2, {0, 1, 1, 0});
  for (const Case& c : cases) {
    RecordingSink sink;
    EXPECT_EQ(Decode(GifWriter().Header(2, 2, SomeColours(2, 1), c.signature).Image(im).Trailer().bytes(), sink),
              c.result)
        << c.signature;
  }
  // A display of 0 colours stands for none being available. The sink is still told of the screen,
  // but decoding ends before a palette or an image reaches it.
  RecordingSink none;
  none.display.colours = 0;
  EXPECT_EQ(Decode(GifWriter().Header(2, 2, SomeColours(2, 1)).Image(im).Trailer().bytes(), none),
            GifResult::kNoDisplay);
  EXPECT_EQ(none.events, std::vector<std::string>{"screen"});
}

}  // namespace
}  // namespace kv::giftest
