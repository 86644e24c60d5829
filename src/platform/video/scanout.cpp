/*
 * Rebuilds the full picture from the adapter's memory and palette on every call, with one case per
 * memory layout. Pixels are visited row by row from the left, and each case appends three bytes
 * per pixel through one running pointer, so a case that skipped a pixel would shift all that
 * follow. Memory is read through const accessors that ignore bank registers and leave the latches
 * alone, so scanning does not disturb the program being simulated.
 */
#include "platform/video/scanout.h"

namespace kv::video {

void EgaRgb(uint8_t colour, uint8_t rgb[3]) {
  // Colour 14h has the bits 04h and 10h: red 170, green 85, blue 0, which is brown.
  auto level = [colour](uint8_t twoThirds, uint8_t oneThird) {
    return static_cast<uint8_t>(((colour & twoThirds) ? 170 : 0) + ((colour & oneThird) ? 85 : 0));
  };
  rgb[0] = level(0x04, 0x20);
  rgb[1] = level(0x02, 0x10);
  rgb[2] = level(0x01, 0x08);
}

RgbImage ScanOut(const SimAdapter& a) {
  const ModeInfo& m = a.Mode();
  RgbImage img;
  // The zero size makes Empty() true, which the PNG code tests.
  if (m.kind == ModeKind::kText) return img;
  img.width = m.width;
  img.height = m.height;
  img.rgb.assign(static_cast<size_t>(m.width) * m.height * 3, 0);
  uint8_t* out = img.rgb.data();

  switch (m.kind) {
    case ModeKind::kPlanar16: {
      uint8_t palette[16][3];
      for (int i = 0; i < 16; ++i) EgaRgb(a.AttributePalette()[i], palette[i]);
      for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
          const uint32_t off = static_cast<uint32_t>(y) * m.bytesPerRow + x / 8;
          // The leftmost pixel is the top bit: x = 10 is bit 5 of byte 1.
          const int bit = 7 - x % 8;
          int index = 0;
          // Plane p supplies bit p of the index, so a pixel set in planes 0 and 2 has index 5.
          for (int p = 0; p < 4; ++p) index |= ((a.Plane(p, off) >> bit) & 1) << p;
          for (int c = 0; c < 3; ++c) *out++ = palette[index][c];
        }
      }
      break;
    }
    case ModeKind::kLinear256: {
      const auto& dac = a.Dac();
      for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
          const uint8_t index = a.Linear(static_cast<uint32_t>(y) * m.bytesPerRow + x);
          for (int c = 0; c < 3; ++c) *out++ = WidenDac(dac[index * 3 + c]);
        }
      }
      break;
    }
    case ModeKind::kCga4:
    case ModeKind::kCga2: {
      static constexpr uint8_t kCga4[4][3] = {{0, 0, 0}, {0, 170, 170}, {170, 0, 170}, {170, 170, 170}};
      static constexpr uint8_t kCga2[2][3] = {{0, 0, 0}, {255, 255, 255}};
      const bool four = m.kind == ModeKind::kCga4;
      for (int y = 0; y < m.height; ++y) {
        // Even rows fill the first 8 KB and odd rows the second: row 3 starts at 2000h + 80 =
        // 2050h.
        const uint16_t row = static_cast<uint16_t>((y / 2) * 80 + (y % 2) * 0x2000);
        for (int x = 0; x < m.width; ++x) {
          const uint8_t* rgb;
          if (four) {
            rgb = kCga4[(a.CgaByte(static_cast<uint16_t>(row + x / 4)) >> (2 * (3 - x % 4))) & 3];
          } else {
            rgb = kCga2[(a.CgaByte(static_cast<uint16_t>(row + x / 8)) >> (7 - x % 8)) & 1];
          }
          for (int c = 0; c < 3; ++c) *out++ = rgb[c];
        }
      }
      break;
    }
    case ModeKind::kHercules:
      for (int y = 0; y < m.height; ++y) {
        // Four interleaved banks of 90-byte rows: row 5 is the second row of bank 1, at 2000h + 90
        // = 205Ah.
        const uint16_t row = static_cast<uint16_t>((y % 4) * 0x2000 + (y / 4) * 90);
        for (int x = 0; x < m.width; ++x) {
          const uint8_t v = ((a.HerculesByte(static_cast<uint16_t>(row + x / 8)) >> (7 - x % 8)) & 1) ? 255 : 0;
          for (int c = 0; c < 3; ++c) *out++ = v;
        }
      }
      break;
    case ModeKind::kText:
      break;
  }
  return img;
}

}  // namespace kv::video
