#pragma once
// A picture for the display's tests: w x h pixels in blocks of 256 made-up
// colours, as a GIF, with the colour of every pixel to compare a screen
// against.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gif/gif_writer.h"
#include "platform/video/scanout.h"

namespace kv::giftest {

struct BlockPicture {
  std::string gif;
  std::vector<Rgb> colours;
  std::vector<uint8_t> pixels;  // row by row
  int width = 0, height = 0;

  const Rgb& At(int x, int y) const { return colours[pixels[static_cast<size_t>(y) * width + x]]; }
};

BlockPicture MakeBlockPicture(int w, int h, bool interlaced = false, const std::string& signature = "GIF89a");

// The colour a 6-bit DAC shows for a table entry: the top six bits of each
// component, widened back to eight.
std::array<uint8_t, 3> DacShown(const Rgb& c);

// How many of the picture's pixels the screen does not show as the DAC
// would; every pixel counts as wrong when the screen is smaller than it.
int WrongPixels(const BlockPicture& pic, const video::RgbImage& shown);

}  // namespace kv::giftest
