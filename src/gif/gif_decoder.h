#pragma once
// The GIF decoder (GIF87a and GIF89a): it pulls the picture's bytes from a
// source and hands colour-mapped rows, the palette to load and the image
// rectangles to a sink. It does no input or output of its own, so the same
// decoder serves the online viewer, files and tests.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "gif/gif_colours.h"
#include "gif/gif_rows.h"

namespace kv {

// Gives up to `max` bytes of the picture into `buf` and returns how many; 0
// means that no more will come (the link failed, the data ended). It may
// block while it waits for bytes.
using GifByteSource = std::function<size_t(uint8_t* buf, size_t max)>;

// A source over bytes in memory, which must outlive it.
GifByteSource GifMemorySource(const uint8_t* data, size_t size);

struct GifScreenInfo {
  int width = 0;
  int height = 0;
  int flags = 0;
  int background = 0;
  int aspect = 0;
};

struct GifImageInfo {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  bool localTable = false;
};

// The display a picture is drawn on, chosen by the sink for its screen size.
struct GifDisplay {
  int colours = 256;      // 16 or 256; 0: no usable display, the picture stops
  int screenHeight = 0;   // rows the display has; 0: no limit
  bool doubled = false;   // every row and pixel shown twice (rows numbered doubled)
};

class GifSink {
 public:
  virtual ~GifSink() = default;
  // The logical screen has been read (and its global table, if any).
  virtual GifDisplay Screen(const GifScreenInfo& screen) = 0;
  // A colour table has come into force: the global one before the first
  // image, an image's own before that image, the global one again for an
  // image that follows one with its own. With no table at all nothing is
  // loaded and the display keeps its own colours.
  virtual void Palette(const GifPalette& palette) = 0;
  virtual void StartImage(const GifImageInfo& image) = 0;
  // One finished row at screen row y: `count` pixels (at most 2048) from the
  // image's left column on, each a colour index of the display.
  virtual void Row(int y, const uint8_t* pixels, int count) = 0;
};

enum class GifResult : int {
  kOk = 0,            // the image's data or the picture's trailer was reached
  kBadCodeSize = -1,  // an LZW minimum code size outside 2 to 8
  kCorrupt = -2,      // a code that no sound encoder writes
  kSourceEnded = -3,  // the bytes stopped before the picture's end
  kBadSignature = -4,
  kNoDisplay = -5,    // the sink found no display for the screen size
};

// "GIF", two digits and a lower-case letter, as GIF87a and GIF89a.
bool IsGifSignature(const std::string& signature);

class GifDecoder {
 public:
  static constexpr int kRowPixels = 2048;  // pixels of a row that are kept
  static constexpr int kMaxCodes = 4096;

  GifDecoder(GifByteSource source, GifSink& sink);

  // A whole picture: signature, screen, images and extensions to the trailer.
  GifResult DecodeStream();
  // The same once the signature has been read (through ReadSignature, or by
  // the caller from the line before the picture's bytes began).
  GifResult DecodePicture();
  bool ReadSignature(std::string* signature);

 private:
  // The next byte of the picture, -1 once the source has ended.
  int NextByte() { return pos_ < end_ ? *pos_++ : Refill(); }
  int Refill();
  int ReadGifWord();  // low byte first; -1 when the source ended
  bool ReadColourTable(int flags, GifColourTable* table);
  bool ReadScreenDescriptor();
  bool ReadImageDescriptor();
  bool SkipGifExtension();
  bool SkipBytes(int n);
  bool SkipSubBlocks();
  void LoadPaletteFor(const GifImageInfo& image);
  GifResult DecodeGifImage();
  bool FinishRow();

  GifByteSource source_;
  GifSink& sink_;
  uint8_t buffer_[4096];
  const uint8_t* pos_ = buffer_;
  const uint8_t* end_ = buffer_;
  bool ended_ = false;

  GifScreenInfo screen_;
  GifImageInfo image_;
  GifDisplay display_;
  GifColourTable globalTable_;
  GifColourTable localTable_;
  GifPalette globalPalette_;
  GifPalette localPalette_;
  GifColourMap globalMap_{};
  GifColourMap localMap_{};
  bool localInForce_ = false;  // the last image's own table is what the display holds

  GifRowStepper rows_;
  int rowsLeft_ = 0;
  uint16_t prefix_[kMaxCodes];
  uint8_t suffix_[kMaxCodes];
  uint8_t stack_[kMaxCodes];
  uint8_t row_[kRowPixels];
};

}  // namespace kv
