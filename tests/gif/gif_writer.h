#pragma once
// A small GIF writer for the decoder's tests: whole pictures for round trips,
// with the LZW clear rule, sub-block size and interlacing chosen, and raw
// code streams and blocks for streams no sound encoder writes.

#include <cstdint>
#include <string>
#include <vector>

namespace kv::giftest {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

enum class ClearRule {
  kWhenFull,  // a clear as soon as the string table is full
  kNever,     // the full table is used to the end, with 12-bit codes
  kDeferred,  // `deferredCodes` codes with the full table, then a clear
};

struct LzwOptions {
  int minCodeSize = 8;
  ClearRule clear = ClearRule::kWhenFull;
  int deferredCodes = 0;
  bool leadingClear = true;
};

struct Code {
  int value = 0;
  int bits = 0;
};

// The codes of an LZW stream of `pixels`, each with the width a decoder reads
// it at, ending with the end code.
std::vector<Code> LzwCodes(const std::vector<uint8_t>& pixels, const LzwOptions& options);

// Codes of the given widths (least significant bit first) as image data: the
// minimum code size byte, sub-blocks of at most `blockSize` bytes and, with
// `terminate`, the empty sub-block.
std::vector<uint8_t> ImageData(int minCodeSize, const std::vector<Code>& codes, int blockSize = 255,
                               bool terminate = true);

// Hand-made codes, each at the width a decoder reads it at (codes that a
// decoder would refuse still widen nothing).
std::vector<Code> CodesAsRead(int minCodeSize, std::initializer_list<int> values);

struct ImageSpec {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<Rgb> local;       // empty: no table of its own
  std::vector<uint8_t> pixels;  // row by row from the top, width x height
  LzwOptions lzw;
  int blockSize = 255;
};

// An image of the given rectangle and pixels, the rest as the defaults.
ImageSpec Spec(int left, int top, int width, int height, std::vector<uint8_t> pixels);

class GifWriter {
 public:
  // An empty table writes no global table.
  GifWriter& Header(int width, int height, const std::vector<Rgb>& global = {},
                    const std::string& signature = "GIF89a");
  GifWriter& Extension(uint8_t label, const std::vector<std::string>& blocks);
  // Descriptor, table and LZW data of one image.
  GifWriter& Image(const ImageSpec& image);
  // ',' and the image descriptor alone (the data follows through Raw).
  GifWriter& Descriptor(int left, int top, int width, int height, uint8_t flags);
  GifWriter& Raw(const std::vector<uint8_t>& bytes);
  GifWriter& Trailer();

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void Word(int v);
  void Table(const std::vector<Rgb>& table);

  std::vector<uint8_t> bytes_;
};

// Bits per entry of a table of n colours (at least 1).
int TableBits(size_t n);

// A table of n made-up colours, the same for the same seed.
std::vector<Rgb> SomeColours(int n, unsigned seed);

// The rows of an image in the order an interlaced picture stores them.
std::vector<uint8_t> InterlaceRows(const std::vector<uint8_t>& pixels, int width, int height);

}  // namespace kv::giftest
