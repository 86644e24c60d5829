#pragma once
// A picture's colour tables and how they become the colours a display can
// show: the 16 registers of an EGA-class palette (with the reduction of a
// larger table to its 16 most frequent EGA colours) or the 256 VGA colour
// registers.

#include <array>
#include <cstdint>

namespace kv {

// One colour table as the picture gives it (the logical screen's, or an
// image's own).
struct GifColourTable {
  std::array<uint8_t, 256 * 3> rgb{};  // red, green, blue of each entry
  bool present = false;
  int bits = 0;     // bits per entry; entries = 2^bits
  int highest = 0;  // highest index: 2^bits - 1

  uint8_t Red(int i) const { return rgb[i * 3]; }
  uint8_t Green(int i) const { return rgb[i * 3 + 1]; }
  uint8_t Blue(int i) const { return rgb[i * 3 + 2]; }
};

// What a display is to load for the table in force.
struct GifPalette {
  int colours = 16;  // 16: the EGA registers are meant; 256: the VGA values
  // 16 palette registers and the overscan register, 6-bit EGA colours.
  std::array<uint8_t, 17> ega{};
  // 6-bit red, green, blue of the VGA colour registers 0 to vgaCount - 1.
  std::array<uint8_t, 256 * 3> vga{};
  int vgaCount = 0;
};

// Colour index in the picture -> colour index written to the screen.
using GifColourMap = std::array<uint8_t, 256>;

extern const std::array<uint8_t, 17> kDefaultEgaPalette;

// The 6-bit EGA colour nearest to an RGB value, each component taken alone.
uint8_t EgaColourOf(uint8_t red, uint8_t green, uint8_t blue);
inline uint8_t EgaColourOf(const GifColourTable& table, int entry) {
  return EgaColourOf(table.Red(entry), table.Green(entry), table.Blue(entry));
}

// The RGB value an EGA colour stands for: 0, 85, 170 or 255 per component.
std::array<uint8_t, 3> EgaRgb(uint8_t egaColour);

// The palette and colour map of a table for a display of 16 or 256 colours
// (any count other than 256 is taken as 16).
void MapGifColours(const GifColourTable& table, int colours, GifPalette* palette, GifColourMap* map);

// The identity map, for pictures without a table.
void DefaultColourMap(GifColourMap* map);

}  // namespace kv
