#include "gif/gif_colours.h"

#include <numeric>

namespace kv {

const std::array<uint8_t, 17> kDefaultEgaPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                                    0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

namespace {

// The component's bits: `twoThirds` for a strong share, `oneThird` for a
// weak one, both above 192.
uint8_t ComponentBits(uint8_t c, uint8_t twoThirds, uint8_t oneThird) {
  if (c > 192) return twoThirds | oneThird;
  if (c >= 128) return twoThirds;
  if (c >= 64) return oneThird;
  return 0;
}

uint8_t ComponentValue(uint8_t ega, uint8_t twoThirds, uint8_t oneThird) {
  return static_cast<uint8_t>((ega & twoThirds ? 170 : 0) + (ega & oneThird ? 85 : 0));
}

// Sum of squared differences between a table entry and an RGB value.
int Distance(const GifColourTable& table, int entry, const std::array<uint8_t, 3>& rgb) {
  int dr = table.Red(entry) - rgb[0];
  int dg = table.Green(entry) - rgb[1];
  int db = table.Blue(entry) - rgb[2];
  return dr * dr + dg * dg + db * db;
}

// A table larger than 16 entries on a 16-colour display: the 16 EGA colours
// that most entries fall on, in order of frequency, and each entry drawn with
// the nearest of them.
void ReduceToSixteen(const GifColourTable& table, GifPalette* palette, GifColourMap* map) {
  std::array<int, 64> count{};
  for (int i = 0; i <= table.highest; ++i) ++count[EgaColourOf(table, i)];

  // Selection with swaps: position p takes the most frequent of the colours
  // still unplaced (list positions p to 63); on equal counts the earliest in
  // the list as it stands after the earlier swaps.
  std::array<uint8_t, 64> list;
  std::iota(list.begin(), list.end(), uint8_t{0});
  std::array<std::array<uint8_t, 3>, 16> placed;
  for (int p = 0; p < 16; ++p) {
    int best = p;
    for (int k = p + 1; k < 64; ++k) {
      if (count[list[k]] > count[list[best]]) best = k;
    }
    std::swap(list[p], list[best]);
    palette->ega[p] = list[p];
    placed[p] = EgaRgb(list[p]);
  }

  for (int i = 0; i <= table.highest; ++i) {
    int bestPos = 0;
    int bestSum = Distance(table, i, placed[0]);
    for (int p = 1; p < 16 && bestSum != 0; ++p) {
      int sum = Distance(table, i, placed[p]);
      if (sum < bestSum) {
        bestSum = sum;
        bestPos = p;
      }
    }
    (*map)[i] = static_cast<uint8_t>(bestPos);
  }
}

}  // namespace

uint8_t EgaColourOf(uint8_t red, uint8_t green, uint8_t blue) {
  return ComponentBits(red, 0x04, 0x20) | ComponentBits(green, 0x02, 0x10) | ComponentBits(blue, 0x01, 0x08);
}

std::array<uint8_t, 3> EgaRgb(uint8_t ega) {
  return {ComponentValue(ega, 0x04, 0x20), ComponentValue(ega, 0x02, 0x10), ComponentValue(ega, 0x01, 0x08)};
}

void DefaultColourMap(GifColourMap* map) { std::iota(map->begin(), map->end(), uint8_t{0}); }

void MapGifColours(const GifColourTable& table, int colours, GifPalette* palette, GifColourMap* map) {
  palette->colours = colours == 256 ? 256 : 16;
  palette->ega = kDefaultEgaPalette;
  palette->vgaCount = 0;
  // Indices the table has no entry for are drawn as themselves, as in a
  // picture without a table.
  DefaultColourMap(map);
  if (palette->colours == 256) {
    for (int i = 0; i <= table.highest; ++i) {
      for (int c = 0; c < 3; ++c) palette->vga[i * 3 + c] = static_cast<uint8_t>(table.rgb[i * 3 + c] / 4);
    }
    palette->vgaCount = table.highest + 1;
  } else if (table.highest > 15) {
    ReduceToSixteen(table, palette, map);
  } else {
    for (int i = 0; i <= table.highest; ++i) palette->ega[i] = EgaColourOf(table, i);
  }
}

}  // namespace kv
