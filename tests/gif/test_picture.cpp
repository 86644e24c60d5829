/*
 * Builds a blocky test GIF together with its expected pixels, then counts where a screen differs
 * from them after 6-bit DAC rounding.
 */
#include "gif/test_picture.h"

#include <array>

namespace kv::giftest {

BlockPicture MakeBlockPicture(int w, int h, bool interlaced, const std::string& signature) {
  BlockPicture p;
  p.width = w;
  p.height = h;
  p.colours = SomeColours(256, 7);
  p.pixels.resize(static_cast<size_t>(w) * h);
  // Blocks are 16 pixels wide and 12 high: pixel (40, 30) gets 2 + 2 * 7 = 16. The mask keeps
  // large pictures within the 256 colours.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x / 16 + (y / 12) * 7) & 0xFF);
  ImageSpec image = Spec(0, 0, w, h, p.pixels);  // the writer interlaces
  image.interlaced = interlaced;
  GifWriter writer;
  writer.Header(w, h, p.colours, signature).Image(image).Trailer();
  p.gif.assign(writer.bytes().begin(), writer.bytes().end());
  return p;
}

std::array<uint8_t, 3> DacShown(const Rgb& c) {
  // The top two bits refill the low two, so 255 stays 255 and 200 becomes 203.
  auto widen = [](uint8_t v) { return static_cast<uint8_t>(((v >> 2) << 2) | (v >> 6)); };
  return {widen(c.r), widen(c.g), widen(c.b)};
}

int WrongPixels(const BlockPicture& pic, const video::RgbImage& shown) {
  // Leaving here also keeps the reads below inside the screen; a larger one is compared only at
  // its top left.
  if (shown.width < pic.width || shown.height < pic.height) return pic.width * pic.height;
  int wrong = 0;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const auto want = DacShown(pic.At(x, y));
      const uint8_t* got = shown.At(x, y);
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) ++wrong;
    }
  return wrong;
}

}  // namespace kv::giftest
