#pragma once
// The graphics adapter layer of the picture display: the mode a picture of
// a given size gets on the display at hand, switching into it and back to
// text, loading the palette, and the row writers that put decoded rows into
// video memory (with 64 KB bank switching on the SuperVGA chips).
//
// The viewer calls it in the order choose, set mode, set palette, rows,
// restore. Everything goes through the adapter interface.

#include <array>
#include <cstdint>

#include "gif/gif_colours.h"
#include "gif/svga_detect.h"
#include "platform/video/adapter.h"

namespace kv {

// Mode codes of the SuperVGA table's rows (F1 to F6) and of Hercules.
inline constexpr uint8_t kModeF1 = 0xF1;
inline constexpr uint8_t kModeF2 = 0xF2;
inline constexpr uint8_t kModeF3 = 0xF3;
inline constexpr uint8_t kModeF4 = 0xF4;
inline constexpr uint8_t kModeF5 = 0xF5;
inline constexpr uint8_t kModeF6 = 0xF6;
inline constexpr uint8_t kModeHercules = 9;

// One row of a chip's mode table.
struct SvgaModeRow {
  bool present = false;
  uint8_t al = 0, ah = 0, bl = 0;  // the BIOS call (VESA: the mode number in vesa)
  uint16_t vesa = 0;
  int colours = 0;
};
using SvgaModeTable = std::array<SvgaModeRow, 6>;

// The chip's table of six rows (F1-F6); empty rows for chip 0 and values
// outside 1-10.
SvgaModeTable ChipModeTable(int chip);

enum class RowWriterKind {
  kNone,
  kPlanar,
  kDoubled,
  kLinear,
  kBanked,
  kBiosPixel,
  kCga2,  // 1 bit a pixel
  kCga4,  // 2 bits a pixel
  kHercules,
};

class GraphicsLayer {
 public:
  explicit GraphicsLayer(video::Adapter& adapter) : a_(adapter) {}

  // The chip (SvgaChip) and, for VESA, the modes its BIOS lists.
  void SetChip(int chip, const VesaModeSet& vesaModes = {true, true, true, true, true, true});
  int Chip() const { return chip_; }
  // The configuration's option of showing 378 x 240 pictures doubled.
  void SetDisplayOption(bool on) { displayOption_ = on; }

  // Chooses the mode for a picture of w x h with a global table of
  // globalColours entries (0 without one). Sets the colour count, screen
  // size and row writer; returns the mode code, 0 when the display is not
  // supported.
  uint8_t ChooseGraphicsMode(int w, int h, int globalColours);
  int Colours() const { return colours_; }
  int ScreenWidth() const { return width_; }
  int ScreenHeight() const { return height_; }
  RowWriterKind Writer() const { return writer_; }

  // Switches into the chosen mode. False when the BIOS refused the mode
  // (the display did not change): there is no usable mode.
  bool SetGraphicsMode(uint8_t mode);
  void SetGraphicsPalette(uint8_t mode, const GifPalette& palette);
  void RestoreTextMode();
  bool GraphicsOn() const { return graphics_; }

  // Writes a decoded row of `count` pixels (colour indices of the display)
  // at screen row y from column `left` on, through the chosen writer,
  // clipped to the screen.
  void WriteRow(int y, int left, const uint8_t* pixels, int count);

  // The bank last selected; -1 when unknown (after a mode set).
  int CurrentBank() const { return currentBank_; }
  void SelectBank(int bank);
  void SetVideoMode(uint8_t mode);

 private:
  bool SetSvgaMode(uint8_t code);
  void LoadChipModeTable();
  void PlanarRow(int y, int left, const uint8_t* pixels, int count);
  void DoubledRow(int y, int left, const uint8_t* pixels, int count);
  void LinearRow(int y, int left, const uint8_t* pixels, int count);
  void BankedRow(int y, int left, const uint8_t* pixels, int count);
  void BiosPixelRow(int y, int left, const uint8_t* pixels, int count);
  void CgaRow(int y, int left, const uint8_t* pixels, int count);
  void HerculesRow(int y, int left, const uint8_t* pixels, int count);

  video::Adapter& a_;
  int chip_ = kChipNone;
  VesaModeSet vesaModes_{true, true, true, true, true, true};
  bool displayOption_ = false;
  SvgaModeTable table_{};

  uint8_t mode_ = 0;
  int colours_ = 16;
  int width_ = 640;
  int height_ = 0;
  int bytesPerRow_ = 80;
  RowWriterKind writer_ = RowWriterKind::kNone;
  uint8_t savedTextMode_ = 3;
  bool graphics_ = false;
  int currentBank_ = -1;
  uint16_t vesaGranularityKb_ = 64;
};

}  // namespace kv
