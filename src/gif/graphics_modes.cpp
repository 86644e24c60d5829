/*
 * Picks a graphics mode that suits a picture's size and the adapter, switches to it and puts rows
 * of colour indices into display memory. ChooseGraphicsMode settles size, colour count and row
 * writer without switching anything; SetGraphicsMode then makes the switch, SetGraphicsPalette
 * loads the colours and WriteRow sends rows to the chosen writer until RestoreTextMode goes back.
 * The steps depend on that order, because they share the geometry, the chip's mode table and the
 * bank last selected. Super VGA modes travel as row codes F1 to F6, which SetSvgaMode turns into
 * register values for the chip.
 */
#include "gif/graphics_modes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kv {

namespace {

using video::Regs;

constexpr uint16_t kGc = 0x3CE;

// Register values that SetSvgaMode loads for one row. Where al is the mode number, ah and bl stay
// 0; Video7 fixes ax at 0x6F05 and Everex at 0x0070, and there bl picks the mode.
struct RowValues {
  bool present;
  uint8_t al, ah, bl;
  int colours;
};

constexpr RowValues kMissing = {false, 0, 0, 0, 0};

// The six rows (F1-F6) of each chip's table, chips 1 to 9; VESA is built
// from its mode numbers.
constexpr RowValues kChipTables[9][6] = {
    // 1 ET3000
    {{true, 0x2D, 0, 0, 256}, {true, 0x2E, 0, 0, 256}, {true, 0x29, 0, 0, 16},
     {true, 0x30, 0, 0, 256}, {true, 0x37, 0, 0, 16}, kMissing},
    // 2 ET4000
    {{true, 0x2F, 0, 0, 256}, {true, 0x2E, 0, 0, 256}, {true, 0x29, 0, 0, 16},
     {true, 0x30, 0, 0, 256}, {true, 0x37, 0, 0, 16}, {true, 0x38, 0, 0, 256}},
    // 3 Trident
    {{true, 0x5C, 0, 0, 256}, {true, 0x5D, 0, 0, 256}, {true, 0x5B, 0, 0, 16},
     {true, 0x5E, 0, 0, 256}, {true, 0x5F, 0, 0, 16}, {true, 0x60, 0, 0, 256}},
    // 4 Paradise
    {{true, 0x5E, 0, 0, 256}, {true, 0x5F, 0, 0, 256}, {true, 0x58, 0, 0, 16},
     kMissing, {true, 0x5D, 0, 0, 16}, kMissing},
    // 5 Video7
    {{true, 0x05, 0x6F, 0x66, 256}, {true, 0x05, 0x6F, 0x67, 256}, {true, 0x05, 0x6F, 0x62, 16},
     {true, 0x05, 0x6F, 0x69, 256}, {true, 0x05, 0x6F, 0x65, 16}, kMissing},
    // 6 ATI
    {{true, 0x61, 0, 0, 256}, {true, 0x62, 0, 0, 256}, {true, 0x54, 0, 0, 16},
     {true, 0x63, 0, 0, 256}, {true, 0x65, 0, 0, 16}, kMissing},
    // 7 Chips and Technologies
    {{true, 0x78, 0, 0, 256}, {true, 0x79, 0, 0, 256}, {true, 0x70, 0, 0, 16},
     {true, 0x7B, 0, 0, 256}, {true, 0x72, 0, 0, 16}, kMissing},
    // 8 Ahead
    {{true, 0x60, 0, 0, 256}, {true, 0x61, 0, 0, 256}, {true, 0x6A, 0, 0, 16},
     {true, 0x62, 0, 0, 256}, {true, 0x74, 0, 0, 16}, {true, 0x63, 0, 0, 256}},
    // 9 Everex
    {{true, 0x70, 0, 0x14, 256}, {true, 0x70, 0, 0x30, 256}, {true, 0x70, 0, 0x02, 16},
     {true, 0x70, 0, 0x31, 256}, {true, 0x70, 0, 0x20, 16}, kMissing},
};

// Colour counts of VESA modes 0x100 to 0x105, in that order. They must match the sizes RowSize
// gives for the same rows.
constexpr int kVesaColours[6] = {256, 256, 16, 256, 16, 256};

// The screen size of each row code.
void RowSize(uint8_t code, int chip, int* w, int* h) {
  switch (code) {
    case kModeF5:
    case kModeF6: *w = 1024; *h = 768; return;
    case kModeF3:
    case kModeF4: *w = 800; *h = 600; return;
    case kModeF2: *w = 640; *h = 480; return;
    // The ET3000's first row is a 350-line mode, while the other chips show 400 lines here.
    default: *w = 640; *h = chip == kChipEt3000 ? 350 : 400; return;
  }
}

// BIOS function 0x0F returns the current mode in AL. SetGraphicsMode compares its answers before
// and after a switch to learn whether the switch took place.
uint8_t CurrentBiosMode(video::Adapter& a) {
  Regs r;
  r.ax = 0x0F00;
  a.VideoBios(r);
  return r.al();
}

}  // namespace

// Row i belongs to mode code kModeF1 + i, so the codes must stay consecutive. A chip outside the
// known ones gets a table with no row present, which sends ChooseGraphicsMode to the plain VGA
// rules.
SvgaModeTable ChipModeTable(int chip) {
  SvgaModeTable t{};
  if (chip == kChipVesa) {
    for (int i = 0; i < 6; ++i) {
      t[i].present = true;
      t[i].vesa = static_cast<uint16_t>(0x100 + i);
      t[i].colours = kVesaColours[i];
    }
  } else if (chip >= 1 && chip <= 9) {
    for (int i = 0; i < 6; ++i) {
      const RowValues& v = kChipTables[chip - 1][i];
      t[i] = {v.present, v.al, v.ah, v.bl, 0, v.colours};
    }
  }
  return t;
}

// An unknown chip number becomes kChipNone. The mode table is not rebuilt here but when
// ChooseGraphicsMode next runs on a VGA with a chip, so set the chip before choosing a mode.
void GraphicsLayer::SetChip(int chip, const VesaModeSet& vesaModes) {
  chip_ = (chip >= 0 && chip <= 10) ? chip : kChipNone;
  vesaModes_ = vesaModes;
}

void GraphicsLayer::LoadChipModeTable() {
  table_ = ChipModeTable(chip_);
  // A VESA mode the adapter does not list counts as missing.
  if (chip_ == kChipVesa) {
    for (int i = 0; i < 6; ++i) table_[i].present = vesaModes_[i];
  }
}

// Returns a BIOS mode number, a row code from kModeF1 to kModeF6, kModeHercules, or 0 for an
// unsupported display. The defaults describe a 640-column planar screen of 80 bytes per row, and
// each branch below changes just what differs; height_ has no default, so a new branch must set
// it.
uint8_t GraphicsLayer::ChooseGraphicsMode(int w, int h, int globalColours) {
  colours_ = 16;
  width_ = 640;
  bytesPerRow_ = 80;
  writer_ = RowWriterKind::kPlanar;
  const video::DisplayType display = a_.Display();
  const bool egaOrVga = display == video::DisplayType::kEga || display == video::DisplayType::kVga;

  // 378 by 240 doubles to exactly 756 by 480. The mode is still 640 columns wide, so bytesPerRow_
  // stays 80 and PlanarRow cuts the rest off.
  if (egaOrVga && displayOption_ && w == 378 && h == 240) {
    width_ = 756;
    height_ = 480;
    writer_ = RowWriterKind::kDoubled;
    return 0x12;
  }

  // With a known chip the height picks the row code; the width matters only in telling the 320 by
  // 200 mode from the first row. A 1024 by 300 picture therefore gets F1, and its rows are cut at
  // the right edge.
  if (display == video::DisplayType::kVga && chip_ > kChipNone) {
    LoadChipModeTable();
    colours_ = 256;
    writer_ = RowWriterKind::kBanked;
    uint8_t code;
    if (h >= 601) {
      code = kModeF6;
    } else if (h >= 481) {
      code = kModeF4;
    } else if (h >= 401) {
      code = kModeF2;
    } else if (h >= 201 || w > 320) {
      code = kModeF1;
    } else {
      width_ = 320;
      height_ = 200;
      bytesPerRow_ = 320;
      writer_ = RowWriterKind::kLinear;
      return 0x13;
    }
    while (code > kModeF1 && !table_[code - kModeF1].present) --code;
    // The search has stepped down to the nearest row present, which may have fewer colours. On a
    // Paradise a height of 600 asks for F4, which is missing, and lands on F3: 800 by 600 in 16
    // colours. On an ET3000 a height of 768 goes from F6 to F5.
    if (table_[code - kModeF1].present) {
      const SvgaModeRow& row = table_[code - kModeF1];
      colours_ = row.colours;
      RowSize(code, chip_, &width_, &height_);
      // A 16-colour row above 480 lines is drawn through the BIOS, because SetGraphicsMode sets up
      // write mode 2 for modes 0x0D to 0x12 and not for row codes.
      if (colours_ == 16 && height_ > 480) writer_ = RowWriterKind::kBiosPixel;
      if (colours_ == 256) bytesPerRow_ = width_;
      return code;
    }
    // Not even the first row is there: the rules of a VGA without a chip.
    colours_ = 16;
    width_ = 640;
    bytesPerRow_ = 80;
    writer_ = RowWriterKind::kPlanar;
  }

  if (egaOrVga) {
    if (h > 350) {
      height_ = 480;
      return 0x12;
    }
    // One or two global colours fit a one-bit mode, which keeps the full 640 columns. A count of 0
    // does not qualify.
    if (h <= 200 && w <= 640 && globalColours > 0 && globalColours <= 2) {
      height_ = 200;
      writer_ = RowWriterKind::kCga2;
      return 0x06;
    }
    if (h <= 200 && w <= 320) {
      width_ = 320;
      height_ = 200;
      if (display == video::DisplayType::kVga) {
        colours_ = 256;
        bytesPerRow_ = 320;
        writer_ = RowWriterKind::kLinear;
        return 0x13;
      }
      bytesPerRow_ = 40;
      return 0x0D;
    }
    height_ = 350;
    return 0x10;
  }
  if (display == video::DisplayType::kCga) {
    height_ = 200;
    if (w > 320) {
      writer_ = RowWriterKind::kCga2;
      width_ = 640;
      return 0x06;
    }
    writer_ = RowWriterKind::kCga4;
    width_ = 320;
    return 0x05;
  }
  if (display == video::DisplayType::kMonochrome) {
    writer_ = RowWriterKind::kHercules;
    width_ = 720;
    height_ = 350;
    bytesPerRow_ = 90;
    return kModeHercules;
  }
  std::fputs("** Unsupported video system detected **\n", stdout);
  writer_ = RowWriterKind::kNone;
  return 0;
}

void GraphicsLayer::SetVideoMode(uint8_t mode) {
  Regs r;
  r.ax = mode;
  a_.VideoBios(r);
}

// Needs the table filled by LoadChipModeTable, and a code from kModeF1 to kModeF6, since the code
// is used as an index without a check. Only the VESA path can report failure; for the other chips
// SetGraphicsMode asks the BIOS afterwards.
bool GraphicsLayer::SetSvgaMode(uint8_t code) {
  const SvgaModeRow& row = table_[code - kModeF1];
  colours_ = row.colours;
  if (chip_ == kChipVesa) {
    Regs r;
    r.ax = 0x4F02;
    r.bx = row.vesa;
    a_.VideoBios(r);
    if (r.ax != 0x004F) return false;
    std::vector<uint8_t> info(256, 0);
    r = {};
    r.ax = 0x4F01;
    r.cx = row.vesa;
    a_.VideoBios(r, info);
    const uint16_t granularity = static_cast<uint16_t>(info[0x04] | info[0x05] << 8);
    // SelectBank divides 64 by this value, so it must lie between 1 and 64. A failed query or a
    // value outside the range counts as 64, which makes one window step equal one bank.
    vesaGranularityKb_ = (r.ax == 0x004F && granularity >= 1 && granularity <= 64) ? granularity : 64;
    return true;
  }
  Regs r;
  r.ax = static_cast<uint16_t>(row.ah << 8 | row.al);
  r.bx = row.bl;
  a_.VideoBios(r);
  return true;
}

// Call it from text mode: the mode current now is the one RestoreTextMode returns to, and a second
// call without a restore would save a graphics mode instead. On failure graphics_ is left as it
// was.
bool GraphicsLayer::SetGraphicsMode(uint8_t mode) {
  savedTextMode_ = CurrentBiosMode(a_);
  mode_ = mode;
  // The chips put their bank back to 0 at a mode set.
  currentBank_ = -1;
  bool accepted = true;
  bool checkBios = mode != kModeHercules;
  if (mode > 0x13 && chip_ > kChipNone && mode >= kModeF1 && mode <= kModeF6) {
    accepted = SetSvgaMode(mode);
    checkBios = chip_ != kChipVesa;  // the VESA call answers for itself
  } else if (mode == kModeHercules) {
    video::SetHerculesGraphics(a_, true);
    // This switch does not go through a BIOS mode set, so the old text has to be cleared by hand
    // or it would show as dots. The highest byte HerculesRow can reach is 3 * 0x2000 + 86 * 90 +
    // 89 = 32405, well inside the loop.
    for (uint16_t i = 0; i < 32767; ++i) a_.Write(video::kMonoSegment, i, 0);
  } else {
    SetVideoMode(mode);
  }
  // A BIOS that does not know a mode leaves the text mode in place.
  // The switch is made from a text mode; still in it afterwards means the
  // BIOS did not know the mode.
  const bool fromText = savedTextMode_ <= 0x03 || savedTextMode_ == 0x07;
  if (accepted && checkBios && fromText) accepted = CurrentBiosMode(a_) != savedTextMode_;
  if (!accepted) return false;
  // PlanarRow depends on both settings. Write mode 2 spreads the low four bits of the written byte
  // over the four planes, and XOR combines them with the latches, so a pixel takes its own colour
  // on cleared memory, and drawing it again erases it.
  if (mode >= 0x0D && mode <= 0x12) {
    a_.OutIndexed(kGc, 0x03, 0x18);  // function select: XOR
    a_.OutIndexed(kGc, 0x05, 0x02);  // write mode 2
  }
  graphics_ = true;
  return true;
}

// The CGA modes below 0x0D keep their fixed colours. Otherwise colours_ decides between the VGA
// registers, three bytes each, and the block of 16 palette registers plus overscan; an empty VGA
// palette loads nothing.
void GraphicsLayer::SetGraphicsPalette(uint8_t mode, const GifPalette& palette) {
  if (mode < 0x0D) return;
  Regs r;
  if (colours_ == 256) {
    const int count = std::clamp(palette.vgaCount, 0, 256);
    if (count == 0) return;
    std::vector<uint8_t> block(palette.vga.begin(), palette.vga.begin() + count * 3);
    r.ax = 0x1012;
    r.bx = 0;
    r.cx = static_cast<uint16_t>(count);
    a_.VideoBios(r, block);
  } else {
    std::vector<uint8_t> block(palette.ega.begin(), palette.ega.end());
    r.ax = 0x1002;
    a_.VideoBios(r, block);
  }
}

void GraphicsLayer::RestoreTextMode() {
  if (mode_ == kModeHercules) {
    video::SetHerculesGraphics(a_, false);
  } else {
    SetVideoMode(savedTextMode_);
  }
  graphics_ = false;
  currentBank_ = -1;
}

// Maps a 64 KB bank into the graphics segment. Chips without a case here must not reach it
// expecting a switch; BankedRow sends them to the BIOS instead.
void GraphicsLayer::SelectBank(int bank) {
  const auto b = static_cast<uint8_t>(bank);
  switch (chip_) {
    case kChipEt3000:
      // The factor 9 puts the bank into both three-bit fields, for reading and writing: bank 2
      // gives 0x12, and 0x52 with the 0x40 bit.
      a_.Out(0x3CD, static_cast<uint8_t>(((b & 7) * 9) | 0x40));
      break;
    case kChipEt4000:
      // These two writes unlock the extended registers and must come before the bank is written.
      // The factor 0x11 then fills both nibbles, so bank 3 becomes 0x33.
      a_.Out(0x3BF, 0x03);
      a_.Out(0x3D8, 0xA0);
      a_.Out(0x3CD, static_cast<uint8_t>((b & 0x0F) * 0x11));
      break;
    case kChipTrident:
      a_.OutIndexed(kGc, 0x06, static_cast<uint8_t>(a_.InIndexed(kGc, 0x06) | 0x04));
      // The read after selecting index 0x0B is made for its effect on the chip, not its value. The
      // page register takes bit 1 inverted, so bank 1 is written as 3 and bank 2 as 0.
      a_.Out(0x3C4, 0x0B);
      (void)a_.In(0x3C5);
      a_.OutIndexed(0x3C4, 0x0E, static_cast<uint8_t>(b ^ 0x02));
      break;
    case kChipParadise:
      // Unlocks the register that follows, which counts in 4 KB steps: bank 3 is written as 48.
      a_.OutIndexed(kGc, 0x0F, 0x05);
      a_.OutIndexed(kGc, 0x09, static_cast<uint8_t>(b * 16));
      break;
    case kChipAhead:
      a_.OutIndexed(kGc, 0x0F, 0x20);
      a_.OutIndexed(kGc, 0x0D, static_cast<uint8_t>(b * 0x11));
      break;
    case kChipVesa: {
      Regs r;
      r.ax = 0x4F05;
      r.bx = 0;  // set window A
      // The window moves in units of its granularity.
      r.dx = static_cast<uint16_t>(bank * (64 / vesaGranularityKb_));
      a_.VideoBios(r);
      break;
    }
    default:
      break;
  }
}

// ---- row writers ------------------------------------------------------

void GraphicsLayer::WriteRow(int y, int left, const uint8_t* pixels, int count) {
  // The writers compute offsets and shifts from y and left, so negative values stop here. The
  // lower and right edges are left to each writer, which knows its own screen.
  if (y < 0 || left < 0 || count <= 0) return;
  switch (writer_) {
    case RowWriterKind::kPlanar: PlanarRow(y, left, pixels, count); break;
    case RowWriterKind::kDoubled: DoubledRow(y, left, pixels, count); break;
    case RowWriterKind::kLinear: LinearRow(y, left, pixels, count); break;
    case RowWriterKind::kBanked: BankedRow(y, left, pixels, count); break;
    case RowWriterKind::kBiosPixel: BiosPixelRow(y, left, pixels, count); break;
    case RowWriterKind::kCga2:
    case RowWriterKind::kCga4: CgaRow(y, left, pixels, count); break;
    case RowWriterKind::kHercules: HerculesRow(y, left, pixels, count); break;
    case RowWriterKind::kNone: break;
  }
}

namespace {

// The pixels of a row that fall on a screen `width` wide, from `left`.
int Visible(int left, int count, int width) { return std::clamp(width - left, 0, count); }

}  // namespace

// Writes one pixel at a time through the bit mask. The read is needed because the seven masked-out
// bits are stored back from the latches; without it they would take stale data. For y 10 and x 13
// at 80 bytes per row the offset is 801 and the mask 0x04.
void GraphicsLayer::PlanarRow(int y, int left, const uint8_t* pixels, int count) {
  // The doubled display is 756 wide on a 640-column screen.
  const int visibleWidth = writer_ == RowWriterKind::kDoubled ? 640 : width_;
  if (y >= height_) return;
  const int n = Visible(left, count, visibleWidth);
  for (int k = 0; k < n; ++k) {
    const int x = left + k;
    const auto off = static_cast<uint16_t>(y * bytesPerRow_ + x / 8);
    a_.OutIndexed(kGc, 0x08, static_cast<uint8_t>(0x80 >> (x % 8)));
    (void)a_.Read(video::kGraphicsSegment, off);  // loads the latches
    a_.Write(video::kGraphicsSegment, off, pixels[k]);
  }
}

// Expects y already in doubled rows. Pixels 5, 7 become 5, 5, 7, 7, written to rows y and y + 1;
// PlanarRow does the clipping.
void GraphicsLayer::DoubledRow(int y, int left, const uint8_t* pixels, int count) {
  std::vector<uint8_t> doubled(static_cast<size_t>(count) * 2);
  for (int k = 0; k < count; ++k) doubled[2 * k] = doubled[2 * k + 1] = pixels[k];
  PlanarRow(y, left, doubled.data(), count * 2);
  PlanarRow(y + 1, left, doubled.data(), count * 2);
}

// The largest offset is 199 * 320 + 319 = 63999, so the whole screen fits one segment and needs no
// bank.
void GraphicsLayer::LinearRow(int y, int left, const uint8_t* pixels, int count) {
  if (y >= height_) return;
  const int n = Visible(left, count, width_);
  if (n == 0) return;
  a_.WriteBlock(video::kGraphicsSegment, static_cast<uint16_t>(y * 320 + left),
                std::span<const uint8_t>(pixels, static_cast<size_t>(n)));
}

void GraphicsLayer::BankedRow(int y, int left, const uint8_t* pixels, int count) {
  // SelectBank has no case for these four chips, so their pixels go through the BIOS.
  if (chip_ == kChipVideo7 || chip_ == kChipAti || chip_ == kChipChipsTech || chip_ == kChipEverex) {
    BiosPixelRow(y, left, pixels, count);
    return;
  }
  if (y >= height_) return;
  int n = Visible(left, count, width_);
  uint32_t offset = static_cast<uint32_t>(y) * static_cast<uint32_t>(width_) + static_cast<uint32_t>(left);
  const uint8_t* p = pixels;
  // One block move per bank the row touches; the bank is selected only
  // when it changes.
  while (n > 0) {
    const int bank = static_cast<int>(offset >> 16);
    const uint32_t inBank = offset & 0xFFFF;
    // Stops the move at the end of the bank. At 640 bytes per row, row 102 starts at 65280: 256
    // bytes go to bank 0 and the other 384 to the start of bank 1.
    const int part = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(n), 0x10000u - inBank));
    if (bank != currentBank_) {
      SelectBank(bank);
      currentBank_ = bank;
    }
    a_.WriteBlock(video::kGraphicsSegment, static_cast<uint16_t>(inBank),
                  std::span<const uint8_t>(p, static_cast<size_t>(part)));
    p += part;
    n -= part;
    offset += static_cast<uint32_t>(part);
  }
}

// One BIOS call per pixel: slow, but independent of how the chip lays out its memory.
void GraphicsLayer::BiosPixelRow(int y, int left, const uint8_t* pixels, int count) {
  if (y >= height_) return;
  const int n = Visible(left, count, width_);
  for (int k = 0; k < n; ++k) {
    Regs r;
    r.ax = static_cast<uint16_t>(0x0C00 | pixels[k]);
    r.bx = 0;  // page 0
    r.cx = static_cast<uint16_t>(left + k);
    r.dx = static_cast<uint16_t>(y);
    a_.VideoBios(r);
  }
}

// Packs the row into a line buffer, leftmost pixel in the highest bits, and writes the bytes it
// touches in one move. Whole bytes are written, so pixels outside the row that share its first or
// last byte become 0. The 80 bytes suffice for 640 one-bit or 320 two-bit pixels.
void GraphicsLayer::CgaRow(int y, int left, const uint8_t* pixels, int count) {
  if (y >= height_) return;
  const int n = Visible(left, count, width_);
  if (n == 0) return;
  const bool twoBits = writer_ == RowWriterKind::kCga4;
  const int perByte = twoBits ? 4 : 8;
  uint8_t line[80] = {};
  for (int k = 0; k < n; ++k) {
    const int x = left + k;
    if (twoBits) {
      line[x / 4] |= static_cast<uint8_t>((pixels[k] & 3) << (2 * (3 - x % 4)));
    } else {
      line[x / 8] |= static_cast<uint8_t>((pixels[k] & 1) << (7 - x % 8));
    }
  }
  const int first = left / perByte;
  const int last = (left + n - 1) / perByte;
  // Even rows lie in the first 8 KB and odd rows 0x2000 higher: row 5 starts at 2 * 80 + 8192 =
  // 8352.
  const auto base = static_cast<uint16_t>((y / 2) * 80 + (y % 2) * 0x2000 + first);
  a_.WriteBlock(video::kColourTextSegment, base,
                std::span<const uint8_t>(line + first, static_cast<size_t>(last - first + 1)));
}

// Rows are spread over four banks 0x2000 apart: row 6, column 10 is at 2 * 8192 + 90 + 1 = 16475,
// bit 0x20. Each byte is read first so its other seven pixels survive, and only the lowest bit of
// the colour index counts.
void GraphicsLayer::HerculesRow(int y, int left, const uint8_t* pixels, int count) {
  if (y >= height_) return;
  const int n = Visible(left, count, width_);
  for (int k = 0; k < n; ++k) {
    const int x = left + k;
    const auto off = static_cast<uint16_t>((y % 4) * 0x2000 + (y / 4) * 90 + x / 8);
    const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
    const uint8_t old = a_.Read(video::kMonoSegment, off);
    a_.Write(video::kMonoSegment, off, static_cast<uint8_t>((pixels[k] & 1) ? (old | bit) : (old & ~bit)));
  }
}

}  // namespace kv
