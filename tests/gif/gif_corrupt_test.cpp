// Streams no sound encoder writes: each fault ends its image (or the
// picture) with the result in the table, within the memory it owns; where
// the decoder can go on, the picture's next image still decodes.
#include <gtest/gtest.h>

#include "gif/gif_decoder.h"
#include "gif/gif_writer.h"
#include "gif/recording_sink.h"

namespace kv::giftest {
namespace {

using Rows2 = std::vector<std::vector<uint8_t>>;

// The image after the faulty one: 3 x 2, every pixel 2.
const ImageSpec kNext = [] {
  ImageSpec s = Spec(1, 1, 3, 2, std::vector<uint8_t>(6, 2));
  s.lzw.minCodeSize = 2;
  return s;
}();

// A 4 x 4 picture of 4 colours whose first image is the descriptor and data
// given, followed by kNext.
std::vector<uint8_t> Picture(const std::vector<uint8_t>& data, int width = 4, int height = 4) {
  return GifWriter()
      .Header(8, 8, SomeColours(4, 1))
      .Descriptor(0, 0, width, height, 0)
      .Raw(data)
      .Image(kNext)
      .Trailer()
      .bytes();
}

std::vector<uint8_t> Data(std::initializer_list<int> codes) { return ImageData(2, CodesAsRead(2, codes)); }

TEST(GifCorrupt, EachFault) {
  // Codes at minimum code size 2: clear 4, end 5, first free entry 6.
  struct Case {
    const char* fault;
    std::vector<uint8_t> bytes;
    GifResult result;
    Rows2 rows;        // the first image's rows handed over
    bool nextDecodes;  // the picture goes on to kNext and the trailer
  } cases[] = {
      {"minimum code size 1", Picture(ImageData(1, CodesAsRead(1, {2, 1, 3}))), GifResult::kBadCodeSize, {}, false},
      {"minimum code size 0", Picture(ImageData(0, {})), GifResult::kBadCodeSize, {}, false},
      {"minimum code size 9", Picture(ImageData(9, CodesAsRead(9, {512, 1, 513}))), GifResult::kBadCodeSize, {},
       false},
      {"a code above the next free one", Picture(Data({4, 1, 2, 3, 0, 10})), GifResult::kCorrupt, {{1, 2, 3, 0}},
       false},
      // Entries 6-8 were made before the clear; after it 7 may not follow 1.
      {"an entry left from before a clear", Picture(Data({4, 1, 2, 3, 0, 4, 1, 7})), GifResult::kCorrupt,
       {{1, 2, 3, 0}}, false},
      {"a table code right after a clear", Picture(Data({4, 1, 2, 3, 0, 4, 6})), GifResult::kCorrupt,
       {{1, 2, 3, 0}}, false},
      {"a table code with no clear first", Picture(Data({6, 1, 2})), GifResult::kCorrupt, {}, false},
      // With no clear first the first code adds nothing: 6 is then "1 2".
      {"literals with no clear first", Picture(Data({1, 2, 3, 0, 6, 7, 8, 1, 2, 5})), GifResult::kOk,
       {{1, 2, 3, 0}, {1, 2, 2, 3}, {3, 0, 1, 2}}, true},
      {"the end code right after a clear", Picture(Data({4, 1, 2, 3, 0, 4, 5})), GifResult::kOk, {{1, 2, 3, 0}},
       true},
      {"two clears in a row", Picture(Data({4, 4, 1, 2, 3, 0, 5})), GifResult::kOk, {{1, 2, 3, 0}}, true},
      {"the data ends before the end code", Picture(Data({4, 3, 3, 3, 3, 2, 2})), GifResult::kOk, {{3, 3, 3, 3}},
       true},
      {"an image of width 0 with data", Picture(Data({4, 1, 2, 3, 0, 1, 5}), 0, 4), GifResult::kOk, {}, true},
      {"an image of height 0 with data", Picture(Data({4, 1, 2, 3, 0, 1, 5}), 4, 0), GifResult::kOk, {}, true},
      {"more pixels than the image holds", Picture(Data({4, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 3, 3, 3, 3, 1, 1, 1,
                                                         1, 2, 2, 2, 2, 5}),
                                                   4, 3),
       GifResult::kOk, {{1, 1, 1, 1}, {2, 2, 2, 2}, {0, 0, 0, 0}}, true},
      {"the picture ends inside the image data",
       [] {
         // Header and table (25 bytes), descriptor (10), code size, sub-block
         // size and one byte of codes.
         std::vector<uint8_t> b = Picture(Data({4, 1, 2, 3, 0, 1, 2, 3, 0, 5}));
         b.resize(25 + 10 + 3);
         return b;
       }(),
       GifResult::kSourceEnded, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    RecordingSink sink;
    EXPECT_EQ(Decode(c.bytes, sink), c.result);
    EXPECT_EQ(sink.RowCount(0), c.rows.size());
    if (!c.rows.empty()) {
      Rows2 got = sink.Raster(0);
      got.resize(c.rows.size());
      EXPECT_EQ(got, c.rows);
    }
    EXPECT_EQ(sink.images.size(), c.nextDecodes ? 2u : 1u);
    if (c.nextDecodes && sink.images.size() == 2) {
      EXPECT_EQ(sink.Raster(1), Rows(kNext.pixels, 3, 2));
    }
  }
}

// After the end code the image's sub-blocks are skipped to the empty one:
// bytes that look like an image descriptor or a trailer in them are not
// taken for blocks.
TEST(GifCorrupt, StrayBytesAfterTheEndCode) {
  // One row, the end code, then bytes that look like blocks: in the rest of
  // that sub-block and in one more before the empty one.
  std::vector<uint8_t> data = ImageData(2, CodesAsRead(2, {4, 1, 2, 3, 0, 5}), 255, false);
  const std::vector<uint8_t> stray = {',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, ';'};
  data.insert(data.end(), stray.begin(), stray.end());
  data[1] = static_cast<uint8_t>(data.size() - 2);
  data.insert(data.end(), {3, ';', '!', ','});
  data.push_back(0);
  RecordingSink sink;
  ASSERT_EQ(Decode(Picture(data), sink), GifResult::kOk);
  ASSERT_EQ(sink.images.size(), 2u);
  EXPECT_EQ(sink.RowCount(0), 1u);
  EXPECT_EQ(sink.Raster(0).front(), (std::vector<uint8_t>{1, 2, 3, 0}));
  EXPECT_EQ(sink.Raster(1), Rows(kNext.pixels, 3, 2));
}

// Every cut of a picture ends with "data ended early", never beyond the
// bytes given (the sanitizers watch) and never as a complete picture.
TEST(GifCorrupt, EveryTruncation) {
  ImageSpec interlaced = Spec(0, 0, 5, 4, std::vector<uint8_t>(20, 5));
  interlaced.interlaced = true;
  interlaced.local = SomeColours(8, 3);
  interlaced.lzw.minCodeSize = 3;
  std::vector<uint8_t> full = GifWriter()
                                  .Header(8, 8, SomeColours(4, 2))
                                  .Extension(0xFE, {"a comment", "in two blocks"})
                                  .Image(interlaced)
                                  .Image(kNext)
                                  .Trailer()
                                  .bytes();
  RecordingSink whole;
  ASSERT_EQ(Decode(full, whole), GifResult::kOk);
  for (size_t n = 0; n < full.size(); ++n) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + n);
    RecordingSink sink;
    EXPECT_EQ(Decode(cut, sink), GifResult::kSourceEnded) << "cut at " << n << " of " << full.size();
  }
}

TEST(GifCorrupt, ImageWiderThanTheRowBuffer) {
  ImageSpec im = Spec(0, 0, 3000, 3, {});
  for (int i = 0; i < 9000; ++i) im.pixels.push_back(static_cast<uint8_t>(i * 7 % 256));
  RecordingSink sink;
  ASSERT_EQ(Decode(GifWriter().Header(3000, 3, SomeColours(256, 1)).Image(im).Trailer().bytes(), sink),
            GifResult::kOk);
  Rows2 rows = sink.Raster(0);
  ASSERT_EQ(rows.size(), 3u);
  for (int y = 0; y < 3; ++y) {
    ASSERT_EQ(rows[y].size(), 2048u);
    EXPECT_TRUE(std::equal(rows[y].begin(), rows[y].end(), im.pixels.begin() + y * 3000)) << "row " << y;
  }
}

// Bytes between blocks that introduce nothing are passed over, and
// extensions of any length are skipped whole.
TEST(GifCorrupt, UnknownBytesAndLongExtensions) {
  std::vector<std::string> blocks(300, std::string(255, ','));
  std::vector<uint8_t> bytes = GifWriter()
                                   .Header(8, 8, SomeColours(4, 1))
                                   .Raw({0x00, 0xFF, 0x2B})
                                   .Extension(0xFF, blocks)
                                   .Image(kNext)
                                   .Raw({0x01})
                                   .Extension(0xF9, {std::string(4, '\0')})
                                   .Image(kNext)
                                   .Trailer()
                                   .bytes();
  RecordingSink sink;
  ASSERT_EQ(Decode(bytes, sink), GifResult::kOk);
  ASSERT_EQ(sink.images.size(), 2u);
  EXPECT_EQ(sink.Raster(1), Rows(kNext.pixels, 3, 2));
}

}  // namespace
}  // namespace kv::giftest
