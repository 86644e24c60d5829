/*
 * Names the SuperVGA chip by BIOS calls, ROM bytes and write-and-read-back tests on adapter
 * registers. DetectSvgaChip runs the probes from the general to the particular: a VESA BIOS
 * settles it at once, a hooked interrupt 7Fh or an XGA falls back to standard VGA, and then the
 * single chips are tried. Probes that are consulted twice or keep a result store it in the
 * detector object. SelectVideoAdapter wraps a detection in a read and a renewed set of the video
 * mode, because the probes write to registers.
 */
#include "gif/svga_detect.h"

#include <vector>

namespace kv {

namespace {

using video::Regs;

constexpr uint16_t kGc = 0x3CE;   // graphics controller index / data
constexpr uint16_t kSeq = 0x3C4;  // sequencer
constexpr uint16_t kCrtc = 0x3D4;
constexpr uint16_t kTsengSegment = 0x3CD;

Regs VideoCall(video::Adapter& a, uint16_t ax, uint16_t bx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  a.VideoBios(r);
  return r;
}

}  // namespace

int SvgaDetector::DetectSvgaChip() {
  if (a_.Display() != video::DisplayType::kVga) return kChipNone;
  std::vector<uint8_t> info(256, 0);
  Regs r;
  r.ax = 0x4F00;
  a_.VideoBios(r, info);
  // AL = 4Fh says the call is known and AH = 0 that it succeeded, so both halves must match before
  // the block in info is used.
  if (r.ax == 0x004F) {
    FilterVesaModes(info.data());
    return kChipVesa;
  }
  // Both checks come before the first chip probe, so on such a machine none of the chip registers
  // below is written.
  if (IsInt7fHooked()) return kChipNone;
  if (DetectXga()) return kChipNone;
  if (ProbeAhead() != AheadKind::kNone) return kChipAhead;
  // The second call gets the stored count, so the registers are tested once.
  if (ProbeTseng() == 1) return kChipEt3000;
  if (ProbeTseng() == 2) return kChipEt4000;
  if (ProbeEverexTrident() == EverexKind::kEverex) return kChipEverex;
  if (ProbeEverexTrident() == EverexKind::kTrident) return kChipTrident;
  if (ProbeAti()) return kChipAti;
  if (ProbeVideo7()) return kChipVideo7;
  if (ProbeParadise()) return kChipParadise;
  if (ProbeChipsTech()) return kChipChipsTech;
  return kChipNone;
}

void SvgaDetector::FilterVesaModes(const uint8_t* info) {
  vesaModes_.fill(false);
  // A far pointer to the mode list, low bytes first: offset at 0Eh, segment at 10h.
  const uint16_t off = static_cast<uint16_t>(info[0x0E] | info[0x0F] << 8);
  const uint16_t seg = static_cast<uint16_t>(info[0x10] | info[0x11] << 8);
  // The list ends with FFFFh; the limit of 100 entries stops the walk when that mark never comes.
  for (int i = 0; i < 100; ++i) {
    const auto at = static_cast<uint16_t>(off + 2 * i);
    const uint16_t mode =
        static_cast<uint16_t>(a_.Read(seg, at) | a_.Read(seg, static_cast<uint16_t>(at + 1)) << 8);
    if (mode == 0xFFFF) break;
    // Mode 103h, for example, sets entry 3; modes outside the six are passed over.
    if (mode >= 0x100 && mode <= 0x105) vesaModes_[mode - 0x100] = true;
  }
}

bool SvgaDetector::IsInt7fHooked() { return a_.InterruptVector(0x7F) != 0; }

bool SvgaDetector::DetectXga() {
  if (a_.InterruptVector(0x15) == 0) return false;
  Regs r;
  r.ax = 0xC400;
  a_.SystemBios(r);
  // DX is the base port for reading a slot's adapter ID and option bytes.
  if (r.carry || r.dx == 0xFFFF) return false;
  const uint16_t pos = r.dx;
  // Puts a slot into setup or takes it out: the system board (slot 0)
  // through port 94h, the others through the BIOS.
  auto setup = [this](uint16_t slot, bool on) {
    if (slot == 0) {
      a_.Out(0x94, on ? 0xDF : 0xFF);
      return;
    }
    Regs s;
    s.ax = on ? 0xC401 : 0xC402;
    s.bx = slot;
    a_.SystemBios(s);
  };
  for (uint16_t slot = 0; slot < 10; ++slot) {
    setup(slot, true);
    const uint16_t id = static_cast<uint16_t>(a_.In(pos) | a_.In(static_cast<uint16_t>(pos + 1)) << 8);
    const uint8_t reg2 = a_.In(static_cast<uint16_t>(pos + 2));
    // Bits 1-3 of the option byte select the register block, 10h ports apart: 0Ch gives 2100h +
    // 60h = 2160h.
    const uint16_t io = static_cast<uint16_t>(0x2100 + 8 * (reg2 & 0x0E));
    // Setup ends before the ID is judged, so a slot that is skipped is not left in setup.
    setup(slot, false);
    if (id < 0x8FD8 || id > 0x8FDB) continue;
    a_.Out(static_cast<uint16_t>(io + 0x0A), 0x52);
    const uint8_t index = a_.In(static_cast<uint16_t>(io + 0x0B)) & 0x0F;
    if (index == 0 || index == 0x0F) continue;
    // Its memory window answers at A000h; leave the XGA in VGA mode.
    const uint8_t saved = a_.Read(video::kGraphicsSegment, 0);
    a_.Write(video::kGraphicsSegment, 0, 0x00);
    a_.Write(video::kGraphicsSegment, 0, 0xA5);
    (void)a_.Read(video::kGraphicsSegment, 0);
    a_.Write(video::kGraphicsSegment, 0, saved);
    a_.Out(0x3C3, 1);
    return true;
  }
  return false;
}

SvgaDetector::AheadKind SvgaDetector::ProbeAhead() {
  if (!aheadDone_) {
    aheadDone_ = true;
    a_.OutIndexed(kGc, 0x0F, 0x20);
    const uint8_t v = a_.InIndexed(kGc, 0x0F);
    ahead_ = v == 0x20 ? AheadKind::kA : v == 0x21 ? AheadKind::kB : AheadKind::kNone;
  }
  return ahead_;
}

// Counts the registers that hold both test patterns. Ah and 5h are complements, as are AAh and
// 55h, so each tested bit must keep a 1 and a 0; a fixed value cannot pass.
int SvgaDetector::ProbeTseng() {
  if (tsengDone_) return tseng_;
  tsengDone_ = true;
  int count = 0;
  const uint8_t savedCrtc = a_.InIndexed(kCrtc, 0x33);
  a_.OutIndexed(kCrtc, 0x33, 0x0A);
  if ((a_.InIndexed(kCrtc, 0x33) & 0x0F) == 0x0A) {
    a_.OutIndexed(kCrtc, 0x33, 0x05);
    if ((a_.InIndexed(kCrtc, 0x33) & 0x0F) == 0x05) {
      a_.OutIndexed(kCrtc, 0x33, savedCrtc);
      ++count;
    }
  }
  const uint8_t savedSegment = a_.In(kTsengSegment);
  a_.Out(kTsengSegment, 0xAA);
  if (a_.In(kTsengSegment) == 0xAA) {
    a_.Out(kTsengSegment, 0x55);
    if (a_.In(kTsengSegment) == 0x55) {
      a_.Out(kTsengSegment, savedSegment);
      ++count;
    }
  }
  tseng_ = count;
  return tseng_;
}

SvgaDetector::EverexKind SvgaDetector::ProbeEverexTrident() {
  if (everexDone_) return everex_;
  everexDone_ = true;
  Regs r = VideoCall(a_, 0x7000, 0);
  if (r.al() == 0x70) {
    // The low digit of DX is ignored: 6785h counts as 6780h, a Trident.
    const uint16_t board = r.dx & 0xFFF0;
    everex_ = (board == 0x6780 || board == 0x2360) ? EverexKind::kTrident : EverexKind::kEverex;
  } else {
    const uint8_t version = a_.InIndexed(kSeq, 0x0B);
    everex_ = (version >= 0x02 && version <= 0x0F) ? EverexKind::kTrident : EverexKind::kNone;
  }
  return everex_;
}

bool SvgaDetector::ProbeAti() {
  if (a_.Read(video::kVideoRomSegment, 0x40) != '3' || a_.Read(video::kVideoRomSegment, 0x41) != '1') {
    return false;
  }
  (void)a_.InIndexed(0x1CE, 0xBB);  // the chip revision, not used further
  return true;
}

// BX goes in as 0, so the value compared must come from the BIOS.
bool SvgaDetector::ProbeVideo7() { return VideoCall(a_, 0x6F00, 0).bx == 0x5637; }

bool SvgaDetector::ProbeParadise() {
  if (a_.InIndexed(kGc, 0x09) != 0) return false;
  a_.OutIndexed(kGc, 0x0F, 0x05);  // unlock
  // Offset 4000 is the first byte after an 80 x 25 text page of two-byte cells.
  constexpr uint16_t kAt = 0x0FA0;
  auto exchange = [this](uint8_t v) {
    const uint8_t old = a_.Read(video::kColourTextSegment, kAt);
    a_.Write(video::kColourTextSegment, kAt, v);
    return old;
  };
  a_.OutIndexed(kGc, 0x09, 0);
  const uint8_t original = exchange(0x11);
  a_.OutIndexed(kGc, 0x09, 1);
  const uint8_t secondOriginal = exchange(0x22);
  a_.OutIndexed(kGc, 0x09, 0);
  // With two real banks this reads back 11h. On an adapter that ignores the bank register, 22h has
  // overwritten the same byte, so the test fails.
  const uint8_t first = exchange(original);
  a_.OutIndexed(kGc, 0x09, 1);
  const uint8_t second = exchange(secondOriginal);
  a_.OutIndexed(kGc, 0x09, 0);
  // Where both "pages" are one byte, the last exchange left 11h there.
  a_.Write(video::kColourTextSegment, kAt, original);
  (void)a_.InIndexed(kGc, 0x0B);
  return first == 0x11 && second == 0x22;
}

bool SvgaDetector::ProbeChipsTech() { return VideoCall(a_, 0x5F00, 0).al() == 0x5F; }

int SelectVideoAdapter(video::Adapter& adapter, int initial) {
  if (adapter.Display() != video::DisplayType::kVga) return initial;
  Regs r;
  r.ax = 0x0F00;
  adapter.VideoBios(r);
  const uint8_t mode = r.al();
  const int chip = SvgaDetector(adapter).DetectSvgaChip();
  // AH = 0 with the old mode in AL sets that mode again after the probes.
  r = {};
  r.ax = mode;
  adapter.VideoBios(r);
  return chip;
}

}  // namespace kv
