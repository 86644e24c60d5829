#pragma once
// Small helpers for driving the simulated adapter as the picture code does.

#include <gtest/gtest.h>

#include <array>

#include "platform/video/scanout.h"
#include "platform/video/sim_adapter.h"

namespace kv::video::testing {

inline SimAdapter Make(SimModel model) {
  SimOptions o;
  o.model = model;
  return SimAdapter(o);
}

inline void SetMode(Adapter& a, uint8_t mode) {
  Regs r;
  r.ax = mode;
  a.VideoBios(r);
}

// One pixel through the planar write path: write mode 2, the function in
// register 3, the bit mask, a read to load the latches, the colour.
inline void PlanarPixel(Adapter& a, int x, int y, int bytesPerRow, uint8_t colour, uint8_t function = 0x00) {
  a.OutIndexed(0x3CE, 0x03, function);
  a.OutIndexed(0x3CE, 0x05, 0x02);
  a.OutIndexed(0x3CE, 0x08, static_cast<uint8_t>(0x80 >> (x % 8)));
  const auto off = static_cast<uint16_t>(y * bytesPerRow + x / 8);
  (void)a.Read(kGraphicsSegment, off);
  a.Write(kGraphicsSegment, off, colour);
}

inline std::array<uint8_t, 3> Pixel(const RgbImage& img, int x, int y) {
  const uint8_t* p = img.At(x, y);
  return {p[0], p[1], p[2]};
}

using Rgb = std::array<uint8_t, 3>;

}  // namespace kv::video::testing
