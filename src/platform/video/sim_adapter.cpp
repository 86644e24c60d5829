/*
 * Models a PC display adapter in memory: reads and writes at real-mode addresses, port accesses
 * and BIOS calls all act on the same memory and register arrays. The constructor lists the modes
 * of the chosen model, and SetMode installs one and resets registers and banks. Bank registers
 * written through ports are turned by ChipBankChanged into a write base and a read base, which
 * later memory accesses add to their offsets. The observer hears of changes through Notify, in
 * graphics modes only; it is told of the end of graphics before the state changes and of the start
 * after it.
 */
#include "platform/video/sim_adapter.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kv::video {

namespace {

// VESA status in AX: AL = 4Fh says the function exists, AH is 0 for success and 1 for failure.
constexpr uint16_t kVesaOk = 0x004F;
constexpr uint16_t kVesaFailed = 0x014F;

// The EGA palette the BIOS loads for a 16-colour mode.
constexpr std::array<uint8_t, 17> kEgaDefaultPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
    0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

// Where the simulated video BIOS keeps its VESA tables in the ROM.
constexpr uint16_t kRomOemString = 0x0180;
constexpr uint16_t kRomModeList = 0x0200;
constexpr char kOemString[] = "KIVRA SIMULATED ADAPTER";

// The XGA of the XGA model: the slot it sits in, its adapter ID, the
// Option Select base and register 2 (I/O base 2100h + 8 x (reg2 AND 0Eh)).
constexpr int kXgaSlot = 2;
constexpr uint16_t kXgaId = 0x8FDB;
constexpr uint16_t kPosBase = 0x0100;
constexpr uint8_t kXgaPos2 = 0x0C;
// With 0Ch in register 2 the base is 2100h + 8 x 12 = 2160h, so the index port is 216Ah and the
// data port 216Bh.
constexpr uint16_t kXgaIoBase = 0x2100 + 8 * (kXgaPos2 & 0x0E);

// One row serves both directions of lookup, name to model and model to name.
struct NamedModel {
  std::string_view name;
  SimModel model;
};
constexpr NamedModel kModelNames[] = {
    {"VESA", SimModel::kVesa},         {"VGA", SimModel::kVga},
    {"EGA", SimModel::kEga},           {"CGA", SimModel::kCga},
    {"HERC", SimModel::kHercules},     {"ET3000", SimModel::kEt3000},
    {"ET4000", SimModel::kEt4000},     {"TRIDENT", SimModel::kTrident},
    {"PARADISE", SimModel::kParadise}, {"VIDEO7", SimModel::kVideo7},
    {"ATI", SimModel::kAti},           {"CHIPS", SimModel::kChipsTech},
    {"AHEADA", SimModel::kAheadA},     {"AHEADB", SimModel::kAheadB},
    {"EVEREX", SimModel::kEverex},     {"EVEREXTRIDENT", SimModel::kEverexTrident},
    {"XGA", SimModel::kXga},
};

// A text cell takes two bytes, so 80 columns make a 160-byte row.
ModeInfo TextMode(uint16_t cols) { return {ModeKind::kText, cols, 25, 16, static_cast<uint16_t>(cols * 2)}; }
// Eight pixels share a byte in each of the four planes, so 640 pixels need 80 bytes per row.
ModeInfo PlanarMode(uint16_t w, uint16_t h) {
  return {ModeKind::kPlanar16, w, h, 16, static_cast<uint16_t>(w / 8)};
}
ModeInfo LinearMode(uint16_t w, uint16_t h) { return {ModeKind::kLinear256, w, h, 256, w}; }
ModeInfo ForColours(uint16_t w, uint16_t h, uint16_t colours) {
  return colours == 256 ? LinearMode(w, h) : PlanarMode(w, h);
}

// The graphics controller's logical operation between new data and latch; 0 passes the data
// through.
uint8_t Alu(uint8_t data, uint8_t latch, uint8_t op) {
  switch (op & 3) {
    case 1: return static_cast<uint8_t>(data & latch);
    case 2: return static_cast<uint8_t>(data | latch);
    case 3: return static_cast<uint8_t>(data ^ latch);
    default: return data;
  }
}

// Bits leaving on the right return on the left: 01h rotated by 1 is 80h. Only the low three bits
// of n count.
uint8_t RotateRight(uint8_t v, unsigned n) {
  n &= 7;
  return n == 0 ? v : static_cast<uint8_t>((v >> n) | (v << (8 - n)));
}

// Stores low byte first, 0102h as 02h 01h. A word that would not fit whole is left out rather than
// half written.
void PutWord(std::span<uint8_t> b, size_t at, uint16_t v) {
  if (at + 2 > b.size()) return;
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

// Case, blanks, hyphens and underscores in the name do not matter: "et-4000" finds ET4000. Table
// names must therefore be upper case without those characters, or they could not match.
std::optional<SimModel> SimModelFromName(std::string_view name) {
  std::string upper;
  for (char c : name) {
    if (c != ' ' && c != '-' && c != '_') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (const NamedModel& m : kModelNames) {
    if (m.name == upper) return m.model;
  }
  return std::nullopt;
}

std::string_view SimModelName(SimModel model) {
  for (const NamedModel& m : kModelNames) {
    if (m.model == model) return m.name;
  }
  return "?";
}

SimAdapter::SimAdapter(SimOptions options) : options_(std::move(options)) {
  // The VESA model has no chip modes of its own, so its BIOS is switched on whatever the option
  // says.
  if (options_.model == SimModel::kVesa) options_.vesaBios = true;
  // A step of 0 would pin the window at the start of memory, and one above 64 KB would leave gaps
  // the 64 KB window cannot reach.
  if (options_.vesaGranularityKb == 0 || options_.vesaGranularityKb > 64) options_.vesaGranularityKb = 64;

  // Memory is sized before SetMode at the end clears it; the accessors below rely on these sizes
  // when they wrap offsets.
  linear_.assign(kLinearSize, 0);
  for (auto& p : planes_) p.assign(kPlaneSize, 0);
  cga_.assign(0x4000, 0);
  hercules_.assign(0x10000, 0);
  text_.assign(0x40000, 0);
  rom_.assign(0x8000, 0);

  const SimModel m = options_.model;
  // Standard modes are chosen by AL alone: AH is 0, BL is ignored and the VESA number 0 marks an
  // entry as not VESA.
  auto add = [this](uint8_t al, ModeInfo info) { modes_.push_back({al, 0, 0, false, 0, info}); };
  // The Hercules card gets only its text mode here; its graphics mode is entered through port
  // 3B8h, not the BIOS.
  if (m == SimModel::kHercules) {
    add(0x07, TextMode(80));
  } else {
    add(0x03, TextMode(80));
    add(0x02, TextMode(80));
    add(0x04, {ModeKind::kCga4, 320, 200, 4, 80});
    add(0x05, {ModeKind::kCga4, 320, 200, 4, 80});
    add(0x06, {ModeKind::kCga2, 640, 200, 2, 80});
  }
  // The planar modes need at least an EGA; modes 12h and 13h below need a VGA.
  if (m != SimModel::kHercules && m != SimModel::kCga) {
    add(0x0D, PlanarMode(320, 200));
    add(0x0E, PlanarMode(640, 200));
    add(0x10, PlanarMode(640, 350));
  }
  if (Display() == DisplayType::kVga) {
    add(0x12, PlanarMode(640, 480));
    add(0x13, LinearMode(320, 200));
  }

  // Each chip's extended modes, as its BIOS selects them.
  struct ChipMode {
    uint8_t al, ah, bl;
    uint16_t w, h, colours;
  };
  // matchBl is for chips whose modes share one AL and differ in BL, such as Everex with 70h.
  // Without it FindMode would return the first of them for any BL.
  auto chip = [this](std::initializer_list<ChipMode> list, bool matchBl) {
    for (const ChipMode& c : list) {
      modes_.push_back({c.al, c.ah, c.bl, matchBl, 0, ForColours(c.w, c.h, c.colours)});
    }
  };
  switch (m) {
    case SimModel::kEt3000:
      chip({{0x2D, 0, 0, 640, 350, 256}, {0x2E, 0, 0, 640, 480, 256}, {0x29, 0, 0, 800, 600, 16},
            {0x30, 0, 0, 800, 600, 256}, {0x37, 0, 0, 1024, 768, 16}}, false);
      break;
    case SimModel::kEt4000:
      chip({{0x2F, 0, 0, 640, 400, 256}, {0x2E, 0, 0, 640, 480, 256}, {0x29, 0, 0, 800, 600, 16},
            {0x30, 0, 0, 800, 600, 256}, {0x37, 0, 0, 1024, 768, 16}, {0x38, 0, 0, 1024, 768, 256}},
           false);
      break;
    case SimModel::kTrident:
    case SimModel::kEverexTrident:
      chip({{0x5C, 0, 0, 640, 400, 256}, {0x5D, 0, 0, 640, 480, 256}, {0x5B, 0, 0, 800, 600, 16},
            {0x5E, 0, 0, 800, 600, 256}, {0x5F, 0, 0, 1024, 768, 16}, {0x60, 0, 0, 1024, 768, 256}},
           false);
      break;
    // Mode numbers mean something only per chip: 5Eh is 640x400 here but 800x600 on the Trident.
    case SimModel::kParadise:
      chip({{0x5E, 0, 0, 640, 400, 256}, {0x5F, 0, 0, 640, 480, 256}, {0x58, 0, 0, 800, 600, 16},
            {0x5D, 0, 0, 1024, 768, 16}}, false);
      break;
    case SimModel::kVideo7:
      chip({{0x05, 0x6F, 0x66, 640, 400, 256}, {0x05, 0x6F, 0x67, 640, 480, 256},
            {0x05, 0x6F, 0x62, 800, 600, 16}, {0x05, 0x6F, 0x69, 800, 600, 256},
            {0x05, 0x6F, 0x65, 1024, 768, 16}}, true);
      break;
    case SimModel::kAti:
      chip({{0x61, 0, 0, 640, 400, 256}, {0x62, 0, 0, 640, 480, 256}, {0x54, 0, 0, 800, 600, 16},
            {0x63, 0, 0, 800, 600, 256}, {0x65, 0, 0, 1024, 768, 16}}, false);
      break;
    case SimModel::kChipsTech:
      chip({{0x78, 0, 0, 640, 400, 256}, {0x79, 0, 0, 640, 480, 256}, {0x70, 0, 0, 800, 600, 16},
            {0x7B, 0, 0, 800, 600, 256}, {0x72, 0, 0, 1024, 768, 16}}, false);
      break;
    case SimModel::kAheadA:
    case SimModel::kAheadB:
      chip({{0x60, 0, 0, 640, 400, 256}, {0x61, 0, 0, 640, 480, 256}, {0x6A, 0, 0, 800, 600, 16},
            {0x62, 0, 0, 800, 600, 256}, {0x74, 0, 0, 1024, 768, 16}, {0x63, 0, 0, 1024, 768, 256}},
           false);
      break;
    case SimModel::kEverex:
      chip({{0x70, 0, 0x14, 640, 400, 256}, {0x70, 0, 0x30, 640, 480, 256},
            {0x70, 0, 0x02, 800, 600, 16}, {0x70, 0, 0x31, 800, 600, 256},
            {0x70, 0, 0x20, 1024, 768, 16}}, true);
      break;
    default:
      break;
  }
  if (options_.vesaBios) {
    struct VesaMode {
      uint16_t number, w, h, colours;
    };
    static constexpr VesaMode kVesaModes[] = {{0x100, 640, 400, 256}, {0x101, 640, 480, 256},
                                              {0x102, 800, 600, 16},  {0x103, 800, 600, 256},
                                              {0x104, 1024, 768, 16}, {0x105, 1024, 768, 256}};
    uint16_t at = kRomModeList;
    for (const VesaMode& v : kVesaModes) {
      // The option only filters this table: the order is the table's, and numbers outside it are
      // ignored.
      if (std::find(options_.vesaModes.begin(), options_.vesaModes.end(), v.number) ==
          options_.vesaModes.end()) {
        continue;
      }
      // The number goes both into the mode list and, low byte first, into the ROM, so what the
      // BIOS lists and what it can set stay the same.
      modes_.push_back({0, 0, 0, false, v.number, ForColours(v.w, v.h, v.colours)});
      rom_[at] = static_cast<uint8_t>(v.number & 0xFF);
      rom_[at + 1] = static_cast<uint8_t>(v.number >> 8);
      at += 2;
    }
    // FFFFh ends the list, also when no mode was chosen and it is the first word.
    rom_[at] = 0xFF;
    rom_[at + 1] = 0xFF;
    std::memcpy(&rom_[kRomOemString], kOemString, sizeof kOemString);
  }
  // Puts the text "31" at C000:0040, where reads of the ROM area return it.
  if (m == SimModel::kAti) {
    rom_[0x40] = '3';
    rom_[0x41] = '1';
  }

  // This entry was added above for every model, so the pointer is not null when SetMode takes it.
  const ModeEntry* start = FindMode(m == SimModel::kHercules ? 0x07 : 0x03, 0, 0);
  SetMode(*start, true);
}

SimAdapter::~SimAdapter() = default;

// Models not named here count as VGA, which gives them modes 12h and 13h and access to the DAC
// through the BIOS.
DisplayType SimAdapter::Display() const {
  switch (options_.model) {
    case SimModel::kHercules: return DisplayType::kMonochrome;
    case SimModel::kCga: return DisplayType::kCga;
    case SimModel::kEga: return DisplayType::kEga;
    default: return DisplayType::kVga;
  }
}

bool SimAdapter::IsTseng() const {
  return options_.model == SimModel::kEt3000 || options_.model == SimModel::kEt4000;
}

bool SimAdapter::HasVesa() const { return options_.vesaBios; }

// First match wins. VESA entries are skipped because their AL and AH are 0 and would otherwise
// answer to mode 0.
const SimAdapter::ModeEntry* SimAdapter::FindMode(uint8_t al, uint8_t ah, uint8_t bl) const {
  for (const ModeEntry& e : modes_) {
    if (e.vesa != 0 || e.al != al || e.ah != ah) continue;
    if (e.matchBl && e.bl != bl) continue;
    return &e;
  }
  return nullptr;
}

const SimAdapter::ModeEntry* SimAdapter::FindVesaMode(uint16_t number) const {
  for (const ModeEntry& e : modes_) {
    if (e.vesa != 0 && e.vesa == number) return &e;
  }
  return nullptr;
}

void SimAdapter::LoadDefaultPalette() {
  // The same bit split as EgaRgb in DAC units: 42 for the 2/3 bit and 21 for the 1/3 bit. WidenDac
  // turns 21, 42 and 63 into 85, 170 and 255, so both routes give the same colours.
  auto egaLevels = [this](int entry, int v) {
    auto level = [v](int twoThirds, int oneThird) {
      return static_cast<uint8_t>(((v & twoThirds) ? 42 : 0) + ((v & oneThird) ? 21 : 0));
    };
    dac_[entry * 3 + 0] = level(0x04, 0x20);
    dac_[entry * 3 + 1] = level(0x02, 0x10);
    dac_[entry * 3 + 2] = level(0x01, 0x08);
  };
  dac_.fill(0);
  if (info_.kind == ModeKind::kLinear256) {
    // The 16 standard colours first, the rest black.
    for (uint8_t i = 0; i < 16; ++i) {
      // A pixel value is its own DAC index here, so the standard colours go directly into entries
      // 0 to 15; entry 6 gets colour 14h, brown.
      attr_[i] = i;
      egaLevels(i, kEgaDefaultPalette[i]);
    }
    attr_[16] = 0;
  } else {
    // A 16-colour mode's palette registers index the DAC's first 64
    // entries, which hold the 64 EGA colours.
    attr_ = kEgaDefaultPalette;
    // Entry v holds colour v, so register 6 with its value 14h leads to DAC entry 14h and brown
    // again.
    for (int v = 0; v < 64; ++v) egaLevels(v, v);
  }
}

bool SimAdapter::SetMode(const ModeEntry& entry, bool clear) {
  // Must come first: the observer scans out the old picture, which needs the old mode, memory and
  // palette.
  if (Graphics() && observer_) observer_->GraphicsOff();
  // Only the low byte of a VESA number fits, so 101h is kept as 01h; VESA function 03h finds the
  // full number again.
  mode_ = entry.vesa != 0 ? static_cast<uint8_t>(entry.vesa & 0xFF) : entry.al;
  // Video7's extended modes report their own number, Everex's the 70h
  // of the call that chose them.
  if (entry.vesa == 0 && entry.matchBl && entry.ah == 0x6F) mode_ = entry.bl;
  info_ = entry.info;
  // Skipped when the caller asked to keep memory, by bit 7 of AL or bit 15 of a VESA mode number.
  if (clear) {
    std::fill(linear_.begin(), linear_.end(), 0);
    for (auto& p : planes_) std::fill(p.begin(), p.end(), 0);
    std::fill(cga_.begin(), cga_.end(), 0);
    std::fill(text_.begin(), text_.end(), 0);
  }
  // The BIOS puts the sequencer and graphics controller in the mode's
  // standard state, and every chip's bank back to 0.
  seq_.fill(0);
  // All four planes are open for writing; 0 would make WritePlanar change nothing.
  seq_[2] = 0x0F;
  // 0Eh has the chain-4 bit (08h) set, as a 256-colour mode needs; 06h has it clear.
  seq_[4] = info_.kind == ModeKind::kLinear256 ? 0x0E : 0x06;
  for (int i = 0; i < 9; ++i) gc_[i] = 0;
  gc_[5] = info_.kind == ModeKind::kLinear256 ? 0x40 : 0x00;
  gc_[6] = info_.kind == ModeKind::kText ? 0x0E : 0x05;
  gc_[7] = 0x0F;
  // A full bit mask lets new data through; with 0 every planar write would just put the latches
  // back.
  gc_[8] = 0xFF;
  gc_[0x09] = gc_[0x0B] = gc_[0x0D] = 0;
  tsengSegment_ = 0;
  seq_[0x0E] = 0x02;  // Trident: bank 0 in the new mode's inverted bit
  vesaWindow_ = 0;
  writeBase_ = readBase_ = 0;
  latch_.fill(0);
  LoadDefaultPalette();
  // Comes last because the observer may scan out at once and needs the new mode and palette.
  if (Graphics() && observer_) observer_->GraphicsOn(info_);
  return true;
}

// Text modes have no picture, so changes in them are not reported.
void SimAdapter::Notify() {
  if (observer_ && Graphics()) observer_->Changed();
}

// ---- video memory ----------------------------------------------------

uint8_t SimAdapter::Plane(int plane, uint32_t offset) const {
  // Plane number and offset wrap round, so no argument reaches outside the arrays.
  return planes_[plane & 3][offset % kPlaneSize];
}
uint8_t SimAdapter::Linear(uint32_t offset) const { return linear_[offset % kLinearSize]; }
uint8_t SimAdapter::CgaByte(uint16_t offset) const { return cga_[offset & 0x3FFF]; }
uint8_t SimAdapter::HerculesByte(uint16_t offset) const { return hercules_[offset]; }

// Applies the EGA/VGA write path to each enabled plane: choose the data, combine it with the
// latch, then take masked bits from the result and the others from the latch. With mask 80h, latch
// 0Fh and data 80h in mode 0 the byte becomes 8Fh. The latches come from the last planar read, so
// a program that wants to keep neighbouring pixels must read the byte first.
void SimAdapter::WritePlanar(uint32_t offset, uint8_t value) {
  offset %= kPlaneSize;
  const uint8_t writeMode = gc_[5] & 3;
  const uint8_t op = (gc_[3] >> 3) & 3;
  const uint8_t rotated = RotateRight(value, gc_[3] & 7);
  uint8_t mask = gc_[8];
  // In write mode 3 the CPU byte narrows the mask, and the colour comes from the set/reset
  // register.
  if (writeMode == 3) mask &= rotated;
  for (int p = 0; p < 4; ++p) {
    if (!(seq_[2] & (1 << p))) continue;
    uint8_t data;
    switch (writeMode) {
      case 0:
        // Planes with set/reset enabled take a solid 0 or 1 from that register; the others take
        // the rotated CPU byte.
        data = (gc_[1] & (1 << p)) ? ((gc_[0] & (1 << p)) ? 0xFF : 0x00) : rotated;
        break;
      case 1:
        planes_[p][offset] = latch_[p];
        // Mode 1 copies latches only, moving 8 pixels of all enabled planes per byte, so operation
        // and mask are passed over.
        continue;
      case 2:
        // The value is a colour: 5 gives FFh in planes 0 and 2 and 0 in the others.
        data = (value & (1 << p)) ? 0xFF : 0x00;
        break;
      default:
        data = (gc_[0] & (1 << p)) ? 0xFF : 0x00;
        break;
    }
    data = Alu(data, latch_[p], op);
    planes_[p][offset] = static_cast<uint8_t>((data & mask) | (latch_[p] & ~mask));
  }
}

uint8_t SimAdapter::ReadPlanar(uint32_t offset) {
  offset %= kPlaneSize;
  // Every read loads all four latches, in either read mode; the next write depends on it, which is
  // why reading changes the adapter's state.
  for (int p = 0; p < 4; ++p) latch_[p] = planes_[p][offset];
  if (gc_[5] & 0x08) {  // read mode 1: colour compare
    // A result bit stays 1 where the pixel equals the colour in register 2 in each plane that
    // register 7 selects. With no plane selected the result is FFh.
    uint8_t result = 0xFF;
    for (int p = 0; p < 4; ++p) {
      if (!(gc_[7] & (1 << p))) continue;
      uint8_t want = (gc_[2] & (1 << p)) ? 0xFF : 0x00;
      result &= static_cast<uint8_t>(~(latch_[p] ^ want));
    }
    return result;
  }
  return latch_[gc_[4] & 3];
}

uint8_t SimAdapter::Read(uint16_t segment, uint16_t offset) {
  // Real-mode addressing: A000:0010 and A001:0000 are the same byte.
  const uint32_t addr = (static_cast<uint32_t>(segment) << 4) + offset;
  if (addr >= 0xA0000 && addr < 0xB0000) {
    const uint32_t off = addr - 0xA0000;
    if (info_.kind == ModeKind::kPlanar16) return ReadPlanar(off);
    // When PlainVga256() holds, the 64 KB window maps straight to the start of memory, whatever
    // the bank bases are.
    if (PlainVga256()) return linear_[off];
    // Reads use their own base, so a chip with two banks can copy from one to the other.
    return linear_[(readBase_ + off) % kLinearSize];
  }
  if (addr >= 0xB0000 && addr < 0xB8000) {
    if (options_.model == SimModel::kHercules) return hercules_[addr - 0xB0000];
    return 0xFF;
  }
  if (addr >= 0xB8000 && addr < 0xC0000) {
    const uint32_t off = addr - 0xB8000;
    // The 16 KB of CGA memory appear twice in the 32 KB window.
    if (info_.kind == ModeKind::kCga4 || info_.kind == ModeKind::kCga2) return cga_[off & 0x3FFF];
    // B8000h is the upper half of the Hercules card's 64 KB, which begin at B0000h.
    if (options_.model == SimModel::kHercules) return hercules_[0x8000 + off];
    // With the Paradise registers unlocked, register 9 moves the text window in 4 KB steps; a
    // program can test for the chip by seeing different bytes at one address.
    if (options_.model == SimModel::kParadise && (gc_[0x0F] & 7) == 5) {
      return text_[(off + gc_[0x09] * 4096u) % text_.size()];
    }
    return text_[off & 0x7FFF];
  }
  if (addr >= 0xC0000 && addr < 0xC8000) return rom_[addr - 0xC0000];
  return 0xFF;
}

// Decodes addresses in the same order as Read; a change to one has to be made in the other, or
// bytes would not read back where they were written.
void SimAdapter::Write(uint16_t segment, uint16_t offset, uint8_t value) {
  const uint32_t addr = (static_cast<uint32_t>(segment) << 4) + offset;
  if (addr >= 0xA0000 && addr < 0xB0000) {
    const uint32_t off = addr - 0xA0000;
    if (info_.kind == ModeKind::kPlanar16) {
      WritePlanar(off, value);
    } else if (PlainVga256()) {
      linear_[off] = value;
    } else {
      linear_[(writeBase_ + off) % kLinearSize] = value;
    }
    Notify();
    return;
  }
  if (addr >= 0xB0000 && addr < 0xB8000) {
    if (options_.model == SimModel::kHercules) {
      hercules_[addr - 0xB0000] = value;
      Notify();
    }
    return;
  }
  if (addr >= 0xB8000 && addr < 0xC0000) {
    const uint32_t off = addr - 0xB8000;
    if (info_.kind == ModeKind::kCga4 || info_.kind == ModeKind::kCga2) {
      cga_[off & 0x3FFF] = value;
      Notify();
    } else if (options_.model == SimModel::kHercules) {
      // No Notify here: ScanOut's Hercules offsets all stay below 8000h, so this half is not on
      // screen.
      hercules_[0x8000 + off] = value;
    } else if (options_.model == SimModel::kParadise && (gc_[0x0F] & 7) == 5) {
      text_[(off + gc_[0x09] * 4096u) % text_.size()] = value;
    } else {
      text_[off & 0x7FFF] = value;
    }
  }
  // The ROM and everything else ignore writes.
}

void SimAdapter::WriteBlock(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes) {
  const uint32_t addr = (static_cast<uint32_t>(segment) << 4) + offset;
  // Stops at the end of the segment instead of wrapping: from offset FFF0h at most 16 bytes are
  // taken.
  const size_t n = std::min<size_t>(bytes.size(), 0x10000u - offset);
  // The common case, a row into linear memory, as one copy.
  if (info_.kind == ModeKind::kLinear256 && addr >= 0xA0000 && addr + n <= 0xB0000) {
    // The bank is looked up once and the observer told once for the whole row. This shortcut fits
    // linear memory only.
    uint32_t at = (PlainVga256() ? 0 : writeBase_) + (addr - 0xA0000);
    for (size_t i = 0; i < n; ++i) linear_[(at + i) % kLinearSize] = bytes[i];
    Notify();
    return;
  }
  // Planar memory depends on latches and masks for each byte, and a block that leaves the window
  // must be decoded anew, so these go through Write.
  for (size_t i = 0; i < n; ++i) Write(segment, static_cast<uint16_t>(offset + i), bytes[i]);
}

// ---- registers -------------------------------------------------------

void SimAdapter::ChipBankChanged() {
  // Starting from the current bases means a chip whose extensions are locked keeps the bank it
  // had.
  uint32_t w = writeBase_, r = readBase_;
  switch (options_.model) {
    case SimModel::kEt3000:
      // Bits 0-2 are the write bank and bits 3-5 the read bank: 0Ah writes bank 2 and reads bank
      // 1.
      w = (tsengSegment_ & 0x07) * 0x10000u;
      r = ((tsengSegment_ >> 3) & 0x07) * 0x10000u;
      break;
    case SimModel::kEt4000:
      // Four bits each here: 21h writes bank 1 and reads bank 2.
      w = (tsengSegment_ & 0x0F) * 0x10000u;
      r = ((tsengSegment_ >> 4) & 0x0F) * 0x10000u;
      break;
    case SimModel::kTrident:
    case SimModel::kEverexTrident:
      // Bit 1 arrives inverted: 02h selects bank 0 and 00h bank 2. In the old mode the value is
      // stored but moves nothing.
      if (tridentNewMode_) w = r = ((seq_[0x0E] ^ 0x02) & 0x0F) * 0x10000u;
      break;
    case SimModel::kParadise:
      // Steps of 4 KB, so 10h is the second 64 KB.
      if ((gc_[0x0F] & 7) == 5) w = r = (gc_[0x09] & 0x7F) * 4096u;
      break;
    case SimModel::kAheadA:
    case SimModel::kAheadB:
      if (aheadEnabled_) {
        // Low half for writing, high half for reading, once the extensions are unlocked.
        w = (gc_[0x0D] & 0x0F) * 0x10000u;
        r = ((gc_[0x0D] >> 4) & 0x0F) * 0x10000u;
      }
      break;
    default:
      return;
  }
  // Counts real moves only; writing the same bank again adds nothing.
  if (w != writeBase_ || r != readBase_) ++bankChanges_;
  writeBase_ = w;
  readBase_ = r;
}

// Registers 0 to 8 are common to all models. Beyond them each chip answers for its own, so a
// program can tell chips apart by what reads back.
uint8_t SimAdapter::GcRead(uint8_t index) const {
  if (index <= 8) return gc_[index];
  switch (options_.model) {
    case SimModel::kParadise:
      if (index == 0x0F) return gc_[0x0F] & 7;
      if (index == 0x09 || index == 0x0A || index == 0x0B || index == 0x0E) {
        // Register 0Fh must hold 5 first; until then these read as 0 and GcWrite ignores writes to
        // them.
        return (gc_[0x0F] & 7) == 5 ? gc_[index] : 0x00;
      }
      break;
    case SimModel::kAheadA:
    case SimModel::kAheadB:
      if (index == 0x0F) {
        if (!aheadEnabled_) return 0x00;
        // The two Ahead chips differ only in this version value, readable after 20h has been
        // written to the same register.
        return options_.model == SimModel::kAheadA ? 0x20 : 0x21;
      }
      if (index == 0x0D && aheadEnabled_) return gc_[0x0D];
      break;
    default:
      break;
  }
  return 0xFF;  // no such register
}

void SimAdapter::GcWrite(uint8_t index, uint8_t value) {
  if (index <= 8) {
    gc_[index] = value;
    return;
  }
  switch (options_.model) {
    case SimModel::kParadise:
      if (index == 0x0F) {
        gc_[0x0F] = value & 7;
        // Unlocking applies the bank left in register 9; locking leaves the current bank in place.
        ChipBankChanged();
      } else if ((gc_[0x0F] & 7) == 5 && (index == 0x09 || index == 0x0A || index == 0x0B || index == 0x0E)) {
        gc_[index] = value;
        if (index == 0x09) ChipBankChanged();
      }
      break;
    case SimModel::kAheadA:
    case SimModel::kAheadB:
      if (index == 0x0F) {
        // 20h unlocks and any other value locks again.
        aheadEnabled_ = value == 0x20;
      } else if (index == 0x0D && aheadEnabled_) {
        gc_[0x0D] = value;
        ChipBankChanged();
      }
      break;
    default:
      break;
  }
}

// Not const, because reading one Trident register switches its mode.
uint8_t SimAdapter::SeqRead(uint8_t index) {
  if (index <= 4) return seq_[index];
  const bool trident = options_.model == SimModel::kTrident || options_.model == SimModel::kEverexTrident;
  if (trident) {
    if (index == 0x0B) {
      tridentNewMode_ = true;  // reading the version register selects the new mode
      return 0x04;
    }
    if (index == 0x0E) return seq_[0x0E];
  }
  return 0xFF;
}

void SimAdapter::SeqWrite(uint8_t index, uint8_t value) {
  if (index <= 4) {
    seq_[index] = value;
    return;
  }
  const bool trident = options_.model == SimModel::kTrident || options_.model == SimModel::kEverexTrident;
  if (!trident) return;
  if (index == 0x0B) {
    // The bank stays until register 0Eh is next written in the new mode.
    tridentNewMode_ = false;  // writing it selects the old mode
  } else if (index == 0x0E) {
    seq_[0x0E] = value;
    ChipBankChanged();
  }
}

uint8_t SimAdapter::CrtcRead(uint8_t index) const {
  if (index <= 0x18) return crtc_[index];
  if (index == 0x33 && options_.model == SimModel::kEt4000) return crtc_[0x33];
  return 0xFF;
}

void SimAdapter::CrtcWrite(uint8_t index, uint8_t value) {
  // These values are only kept for reading back; ScanOut takes the picture's size and row length
  // from the mode.
  if (index <= 0x18 || (index == 0x33 && options_.model == SimModel::kEt4000)) crtc_[index] = value;
}

uint8_t SimAdapter::In(uint16_t port) {
  const bool hercules = options_.model == SimModel::kHercules;
  if (options_.model == SimModel::kXga) {
    // In setup the eight ports belong to the chosen slot. Slot 2 answers DBh, 8Fh (the ID, low
    // byte first) and 0Ch; other slots read FFh, as if empty.
    if (posSetup_ && port >= kPosBase && port < kPosBase + 8) {
      const bool xga = posSlot_ == kXgaSlot;
      switch (port - kPosBase) {
        case 0: return xga ? static_cast<uint8_t>(kXgaId & 0xFF) : 0xFF;
        case 1: return xga ? static_cast<uint8_t>(kXgaId >> 8) : 0xFF;
        case 2: return xga ? kXgaPos2 : 0xFF;
        default: return 0xFF;
      }
    }
    if (port == kXgaIoBase + 0x0B) return xgaIndex_ == 0x52 ? 0x03 : 0x00;
    if (port == kXgaIoBase + 0x0A) return xgaIndex_;
  }
  switch (port) {
    case 0x3C0: return attrIndex_;
    case 0x3C1: return attrIndex_ <= 0x10 ? attr_[attrIndex_] : (attrIndex_ == 0x11 ? attr_[16] : 0);
    case 0x3C3: return xgaMode_;
    case 0x3C4: return seqIndex_;
    case 0x3C5: return SeqRead(seqIndex_);
    case 0x3C7: return 0x03;
    // The write position counts single components, so dividing by 3 gives back the entry number.
    case 0x3C8: return static_cast<uint8_t>(dacWrite_ / 3);
    case 0x3C9: {
      // Three reads give red, green and blue of one entry and move on to the next; after entry 255
      // comes entry 0.
      uint8_t v = dac_[dacRead_ % 768];
      dacRead_ = static_cast<uint16_t>((dacRead_ + 1) % 768);
      return v;
    }
    case 0x3CC: return miscOut_;
    case 0x3CD: return IsTseng() ? tsengSegment_ : 0xFF;
    case 0x3CE: return gcIndex_;
    case 0x3CF: return GcRead(gcIndex_);
    case 0x3D4: return crtcIndex_;
    // Both index ports share one register, but data answers only at the model's own address: 3B5h
    // for Hercules, 3D5h for the rest.
    case 0x3D5: return hercules ? 0xFF : CrtcRead(crtcIndex_);
    case 0x3B4: return crtcIndex_;
    case 0x3B5: return hercules ? crtc_[crtcIndex_ & 0x1F] : 0xFF;
    case 0x3DA:
    case 0x3BA: {
      // Reading the status resets the attribute flip-flop; the retrace
      // bits toggle so that a wait for retrace ends.
      attrFlipFlop_ = false;
      status_ ^= 0x09;
      return status_;
    }
    case 0x1CF: return options_.model == SimModel::kAti ? ati_[atiIndex_] : 0xFF;
    default: return 0xFF;
  }
}

void SimAdapter::Out(uint16_t port, uint8_t value) {
  const bool hercules = options_.model == SimModel::kHercules;
  if (options_.model == SimModel::kXga) {
    if (port == 0x94) {
      // The system board's setup: DFh puts it into setup, FFh out.
      posSetup_ = value == 0xDF;
      // The system board counts as slot 0 here, so its setup ports read FFh; -1 means no slot is
      // selected.
      posSlot_ = posSetup_ ? 0 : -1;
      return;
    }
    if (port == kXgaIoBase + 0x0A) {
      xgaIndex_ = value;
      return;
    }
  }
  switch (port) {
    case 0x3C0:
      // The port takes index and data in turn. After a read of 3DAh, writing 03h and then 14h puts
      // 14h into palette register 3; without that read the two could be swapped.
      if (!attrFlipFlop_) {
        attrIndex_ = value & 0x1F;
      } else if (attrIndex_ < 0x10) {
        attr_[attrIndex_] = value & 0x3F;
        Notify();
      } else if (attrIndex_ == 0x11) {
        attr_[16] = value;
      }
      // Flips even when the data was ignored, to keep the pairs in step.
      attrFlipFlop_ = !attrFlipFlop_;
      return;
    case 0x3C2: miscOut_ = value; return;
    case 0x3C3: xgaMode_ = value; return;
    case 0x3C4: seqIndex_ = value; return;
    case 0x3C5: SeqWrite(seqIndex_, value); return;
    // Entry 10 begins at byte 30, three components per entry.
    case 0x3C7: dacRead_ = static_cast<uint16_t>(value * 3); return;
    case 0x3C8: dacWrite_ = static_cast<uint16_t>(value * 3); return;
    case 0x3C9:
      // Components have 6 bits. The new one takes effect at once, not after the third.
      dac_[dacWrite_ % 768] = value & 0x3F;
      dacWrite_ = static_cast<uint16_t>((dacWrite_ + 1) % 768);
      Notify();
      return;
    case 0x3CD:
      if (IsTseng()) {
        tsengSegment_ = value;
        ChipBankChanged();
      }
      return;
    case 0x3CE: gcIndex_ = value; return;
    case 0x3CF: GcWrite(gcIndex_, value); return;
    case 0x3D4: crtcIndex_ = value; return;
    case 0x3D5: if (!hercules) CrtcWrite(crtcIndex_, value); return;
    case 0x3B4: crtcIndex_ = value; return;
    case 0x3B5: if (hercules) crtc_[crtcIndex_ & 0x1F] = value; return;
    case 0x3BF:
      // The ET4000's key (3BFh, 3D8h) unlocks nothing the model keeps locked.
      if (hercules) herculesConfig_ = value;
      return;
    case 0x3B8:
      if (hercules) {
        const bool was = info_.kind == ModeKind::kHercules;
        // Graphics needs both bit 0 of the configuration written earlier to 3BFh and bit 1 of this
        // value.
        const bool now = (herculesConfig_ & 1) && (value & 0x02);
        // Acts only on a change, so writing the same value again does not end a picture. As in
        // SetMode, the observer is called before the mode goes and after it comes.
        if (was && !now) {
          if (observer_) observer_->GraphicsOff();
          info_ = TextMode(80);
        } else if (!was && now) {
          info_ = {ModeKind::kHercules, 720, 350, 2, 90};
          if (observer_) observer_->GraphicsOn(info_);
        }
      }
      return;
    case 0x1CE: if (options_.model == SimModel::kAti) atiIndex_ = value; return;
    case 0x1CF: if (options_.model == SimModel::kAti) ati_[atiIndex_] = value; return;
    default: return;
  }
}

// ---- BIOS ------------------------------------------------------------

void SimAdapter::PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  // Pixels outside the mode are ignored; otherwise they would land in another row.
  if (x >= info_.width || y >= info_.height) return;
  switch (info_.kind) {
    case ModeKind::kPlanar16: {
      const uint32_t off = static_cast<uint32_t>(y) * info_.bytesPerRow + x / 8;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      for (int p = 0; p < 4; ++p) {
        uint8_t& b = planes_[p][off % kPlaneSize];
        const bool on = colour & (1 << p);
        // Bit 7 asks for exclusive or: 8Fh flips the pixel in all four planes, and drawing it
        // twice restores what was there.
        if (colour & 0x80) {
          if (on) b ^= bit;
        } else {
          b = static_cast<uint8_t>(on ? (b | bit) : (b & ~bit));
        }
      }
      break;
    }
    case ModeKind::kLinear256:
      linear_[(static_cast<uint32_t>(y) * info_.bytesPerRow + x) % kLinearSize] = colour;
      break;
    case ModeKind::kCga4: {
      uint8_t& b = cga_[((y / 2) * 80 + (y % 2) * 0x2000 + x / 4) & 0x3FFF];
      const int shift = 2 * (3 - x % 4);
      // Clears the pixel's two bits and puts in the new ones; x = 5 is in byte 1, shifted by 4.
      b = static_cast<uint8_t>((b & ~(3 << shift)) | ((colour & 3) << shift));
      break;
    }
    case ModeKind::kCga2: {
      uint8_t& b = cga_[((y / 2) * 80 + (y % 2) * 0x2000 + x / 8) & 0x3FFF];
      const int shift = 7 - x % 8;
      b = static_cast<uint8_t>((b & ~(1 << shift)) | ((colour & 1) << shift));
      break;
    }
    default:
      return;
  }
  Notify();
}

void SimAdapter::FillVesaInfo(std::span<uint8_t> b) const {
  // A buffer too short for the last field is left untouched.
  if (b.size() < 20) return;
  std::fill(b.begin(), b.end(), 0);
  std::memcpy(b.data(), "VESA", 4);
  PutWord(b, 0x04, 0x0102);
  // Far pointers are stored offset first, then segment; this one and the mode list's point into
  // the simulated ROM.
  PutWord(b, 0x06, kRomOemString);
  PutWord(b, 0x08, kVideoRomSegment);
  PutWord(b, 0x0E, kRomModeList);
  PutWord(b, 0x10, kVideoRomSegment);
  // Total memory in units of 64 KB.
  PutWord(b, 0x12, static_cast<uint16_t>(kLinearSize / 0x10000));
}

// Describes one mode. Fields not set below stay 0, among them window B's segment and the window
// function's address, so banks are switched through function 4F05h.
void SimAdapter::FillVesaModeInfo(const ModeEntry& e, std::span<uint8_t> b) const {
  if (b.size() < 0x1E) return;
  std::fill(b.begin(), b.end(), 0);
  const bool packed = e.info.kind == ModeKind::kLinear256;
  PutWord(b, 0x00, 0x001B);  // supported, extended information, colour, graphics
  b[0x02] = 0x07;            // window A: present, readable, writable
  b[0x03] = 0x00;
  PutWord(b, 0x04, options_.vesaGranularityKb);
  PutWord(b, 0x06, 64);
  PutWord(b, 0x08, kGraphicsSegment);
  // Bytes per row within a plane: 800 pixels give 100 bytes in a 16-colour mode and 800 in a
  // 256-colour one.
  PutWord(b, 0x10, e.info.bytesPerRow);
  PutWord(b, 0x12, e.info.width);
  PutWord(b, 0x14, e.info.height);
  b[0x16] = 8;
  b[0x17] = 16;
  b[0x18] = packed ? 1 : 4;
  b[0x19] = packed ? 8 : 4;
  b[0x1A] = 1;
  b[0x1B] = packed ? 4 : 3;  // packed pixel, or planar
}

// Acts on AH and returns results in the registers. Functions the model lacks leave them as they
// came, which is how a caller notices that a chip is absent.
void SimAdapter::VideoBios(Regs& r, std::span<uint8_t> buffer) {
  const SimModel m = options_.model;
  switch (r.ah()) {
    case 0x00: {
      const bool everex = m == SimModel::kEverex || m == SimModel::kEverexTrident;
      // Bit 7 is no part of the number: 92h sets mode 12h and keeps the memory.
      const uint8_t al = r.al() & 0x7F;
      // Everex extended modes all use AL = 70h, so BL has to choose among them.
      const ModeEntry* e = (everex && al == 0x70) ? FindMode(0x70, 0, r.bl()) : FindMode(al, 0, 0);
      if (e) SetMode(*e, !(r.al() & 0x80));
      return;  // a mode the BIOS does not know leaves the mode as it was
    }
    case 0x0C:
      if (Graphics() && info_.kind != ModeKind::kHercules) PutPixel(r.cx, r.dx, r.al());
      return;
    case 0x0F:
      r.set_al(mode_);
      // AH is the number of columns: the text mode's width, or 80 in any graphics mode.
      r.set_ah(static_cast<uint8_t>(info_.kind == ModeKind::kText ? info_.width : 80));
      r.bx &= 0x00FF;
      return;
    case 0x10: {
      if (Display() != DisplayType::kVga && Display() != DisplayType::kEga) return;
      switch (r.al()) {
        case 0x00:
          if (r.bl() < 16) attr_[r.bl()] = r.bh() & 0x3F;
          break;
        case 0x01:
          attr_[16] = r.bh();
          break;
        case 0x02:
          // Sixteen palette registers and the border; a shorter buffer sets only the first ones.
          for (size_t i = 0; i < 17 && i < buffer.size(); ++i) {
            attr_[i] = i < 16 ? (buffer[i] & 0x3F) : buffer[i];
          }
          break;
        case 0x10:
          if (Display() == DisplayType::kVga) {
            // DH is red, CH green and CL blue, for the entry in BL.
            const size_t at = (r.bx & 0xFF) * 3u;
            dac_[at] = (r.dx >> 8) & 0x3F;
            dac_[at + 1] = (r.cx >> 8) & 0x3F;
            dac_[at + 2] = r.cx & 0x3F;
          }
          break;
        case 0x12:
          if (Display() == DisplayType::kVga) {
            // Stops at entry 255 and at the last complete triple in the buffer: BX = 250 with CX =
            // 10 sets six entries.
            for (size_t i = 0; i < r.cx && r.bx + i < 256 && i * 3 + 2 < buffer.size(); ++i) {
              for (size_t c = 0; c < 3; ++c) dac_[(r.bx + i) * 3 + c] = buffer[i * 3 + c] & 0x3F;
            }
          }
          break;
        case 0x17:
          if (Display() == DisplayType::kVga) {
            for (size_t i = 0; i < r.cx && r.bx + i < 256 && i * 3 + 2 < buffer.size(); ++i) {
              for (size_t c = 0; c < 3; ++c) buffer[i * 3 + c] = dac_[(r.bx + i) * 3 + c];
            }
          }
          break;
        default:
          break;
      }
      Notify();
      return;
    }
    case 0x4F: {
      if (!HasVesa()) return;  // the function is unknown: AX comes back as it went
      switch (r.al()) {
        case 0x00:
          FillVesaInfo(buffer);
          r.ax = kVesaOk;
          return;
        case 0x01: {
          const ModeEntry* e = FindVesaMode(r.cx & 0x3FFF);
          if (e) FillVesaModeInfo(*e, buffer);
          r.ax = e ? kVesaOk : kVesaFailed;
          return;
        }
        case 0x02: {
          const uint16_t number = r.bx & 0x3FFF;
          // Numbers below 100h are the standard and chip modes chosen by AL; from 100h on they are
          // VESA's.
          const ModeEntry* e = number < 0x100 ? FindMode(static_cast<uint8_t>(number), 0, 0) : FindVesaMode(number);
          if (e) SetMode(*e, !(r.bx & 0x8000));
          r.ax = e ? kVesaOk : kVesaFailed;
          return;
        }
        case 0x03:
          r.bx = mode_;
          for (const ModeEntry& e : modes_) {
            // The low byte alone is ambiguous, so the size must match too: text mode 03h is not
            // reported as 103h, which is 800x600.
            if (e.vesa != 0 && (e.vesa & 0xFF) == mode_ && e.info.width == info_.width &&
                e.info.height == info_.height) {
              r.bx = e.vesa;
            }
          }
          r.ax = kVesaOk;
          return;
        case 0x05:
          if (r.bl() != 0) {  // only window A exists
            r.ax = kVesaFailed;
            return;
          }
          if (r.bh() == 0) {
            vesaWindow_ = r.dx;
            // DX counts granules: with 4 KB granularity, 16 moves the window by 64 KB.
            const uint32_t base = static_cast<uint32_t>(r.dx) * options_.vesaGranularityKb * 1024u;
            if (base != writeBase_) ++bankChanges_;
            // Window A both reads and writes, so the two bases move together.
            writeBase_ = readBase_ = base % kLinearSize;
          } else {
            r.dx = vesaWindow_;
          }
          r.ax = kVesaOk;
          return;
        default:
          r.ax = kVesaFailed;
          return;
      }
    }
    case 0x5F:
      if (m == SimModel::kChipsTech && r.al() == 0x00) {
        r.set_al(0x5F);
        r.bx = 0x0030;  // chip version
      }
      return;
    case 0x6F:
      if (m != SimModel::kVideo7) return;
      if (r.al() == 0x00) {
        r.bx = 0x5637;  // "V7"
      } else if (r.al() == 0x05) {
        // Mode 05h with AH = 6Fh is a separate entry from CGA mode 05h, and BL picks the
        // resolution.
        if (const ModeEntry* e = FindMode(0x05, 0x6F, r.bl())) SetMode(*e, true);
      }
      return;
    case 0x70:
      if ((m == SimModel::kEverex || m == SimModel::kEverexTrident) && r.al() == 0x00) {
        r.set_al(0x70);
        r.cx = 0x0040;  // memory size flags
        r.dx = m == SimModel::kEverexTrident ? 0x6781 : 0x6201;  // board number, revision
      }
      return;
    default:
      return;
  }
}

// Slot services for the XGA model: 00h gives the base of the setup ports, 01h opens the slot in BX
// so that In can read its ID there, and 02h closes it. Other models report failure with carry set
// and AH = 86h.
void SimAdapter::SystemBios(Regs& r) {
  if (r.ah() != 0xC4 || options_.model != SimModel::kXga) {
    r.carry = true;  // not supported
    r.set_ah(0x86);
    return;
  }
  r.carry = false;
  switch (r.al()) {
    case 0x00:
      r.dx = kPosBase;
      return;
    case 0x01:
      posSetup_ = true;
      posSlot_ = r.bx;
      return;
    case 0x02:
      posSetup_ = false;
      posSlot_ = -1;
      return;
    default:
      r.carry = true;
      return;
  }
}

// Segment in the high word, offset in the low one: C0000123h is C000:0123, inside the video ROM. 0
// means nothing is installed.
uint32_t SimAdapter::InterruptVector(uint8_t number) const {
  switch (number) {
    case 0x10: return 0xC0000123u;
    case 0x15: return 0xF000F859u;
    case 0x7F: return options_.int7fHooked ? 0x12340100u : 0u;
    default: return 0;
  }
}

}  // namespace kv::video
