#pragma once
// What the monitor would show: the current graphics mode's memory turned
// into an RGB picture through the adapter's palette.
//
// 16-colour modes: the pixel's colour index picks an attribute palette
// register, whose 6-bit EGA colour (rgbRGB) gives each component 0, 85,
// 170 or 255 (170 for its 2/3 bit plus 85 for its 1/3 bit). 256-colour
// modes: the DAC's 6-bit components widened to 8 bits. CGA modes show the
// BIOS's default colours (black, cyan, magenta, white; black and white);
// Hercules black and white.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/sim_adapter.h"

namespace kv::video {

struct RgbImage {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3, row by row

  bool Empty() const { return width == 0 || height == 0; }
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  bool operator==(const RgbImage&) const = default;
};

// The picture of the current mode; empty in a text mode.
RgbImage ScanOut(const SimAdapter& adapter);

// The RGB value of a 6-bit EGA colour.
void EgaRgb(uint8_t colour, uint8_t rgb[3]);
// A 6-bit DAC component widened to 8 bits (0 -> 0, 63 -> 255).
inline uint8_t WidenDac(uint8_t v) { return static_cast<uint8_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4)); }

// PNG files of a picture (8-bit RGB). Both return false with the reason
// in `error` when the file cannot be written or read.
bool WritePng(const std::string& path, const RgbImage& image, std::string& error);
bool ReadPng(const std::string& path, RgbImage& image, std::string& error);

}  // namespace kv::video
