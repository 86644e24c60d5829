// Pictures arrive from the service: any bytes must end in a result, with
// every row inside the image and the display, and never a read or write
// outside the decoder's tables (the sanitizers watch).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gif/gif_decoder.h"

namespace {

struct CheckingSink : kv::GifSink {
  kv::GifDisplay display;
  kv::GifImageInfo image;
  bool inImage = false;

  kv::GifDisplay Screen(const kv::GifScreenInfo&) override { return display; }
  void Palette(const kv::GifPalette& p) override {
    if (p.colours != display.colours || p.vgaCount > 256) __builtin_trap();
  }
  void StartImage(const kv::GifImageInfo& im) override {
    image = im;
    inImage = true;
  }
  void Row(int y, const uint8_t* pixels, int count) override {
    if (!inImage || count != std::min(image.width, kv::GifDecoder::kRowPixels)) __builtin_trap();
    int bottom = display.doubled ? 480 : image.top + image.height;
    if (y < image.top || y >= bottom) __builtin_trap();
    if (display.screenHeight > 0 && y >= display.screenHeight) __builtin_trap();
    volatile uint8_t sum = 0;
    for (int i = 0; i < count; ++i) sum += pixels[i];
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The last byte chooses the display and how the bytes arrive.
  const uint8_t knobs = size > 0 ? data[size - 1] : 0;
  CheckingSink sink;
  sink.display.colours = knobs & 1 ? 16 : 256;
  sink.display.screenHeight = knobs & 2 ? 100 : 0;
  sink.display.doubled = (knobs & 4) != 0;
  const size_t piece = 1 + (knobs >> 3) * 37;
  size_t at = 0;
  kv::GifDecoder decoder(
      [&](uint8_t* buf, size_t max) {
        size_t n = std::min({max, piece, size - at});
        std::memcpy(buf, data + at, n);
        at += n;
        return n;
      },
      sink);
  kv::GifResult r = decoder.DecodeStream();
  if (static_cast<int>(r) > 0 || static_cast<int>(r) < -5) __builtin_trap();
  return 0;
}
