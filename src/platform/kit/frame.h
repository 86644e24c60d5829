#pragma once
// Frame characters in the kit's order: top-left, bottom-left, top-right and
// bottom-right corners, then the top, bottom, left and right edges.

#include <array>
#include <cstdint>

namespace kv {

struct FrameChars {
  std::array<uint8_t, 8> c{};
  uint8_t TopLeft() const { return c[0]; }
  uint8_t BottomLeft() const { return c[1]; }
  uint8_t TopRight() const { return c[2]; }
  uint8_t BottomRight() const { return c[3]; }
  uint8_t Top() const { return c[4]; }
  uint8_t Bottom() const { return c[5]; }
  uint8_t Left() const { return c[6]; }
  uint8_t Right() const { return c[7]; }
  friend bool operator==(const FrameChars&, const FrameChars&) = default;
};

inline constexpr FrameChars kSingleFrame{{0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xC4, 0xB3, 0xB3}};
inline constexpr FrameChars kDoubleFrame{{0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xCD, 0xBA, 0xBA}};
inline constexpr FrameChars kBlockFrame{{0xDB, 0xDB, 0xDB, 0xDB, 0xDF, 0xDC, 0xDB, 0xDB}};

}  // namespace kv
