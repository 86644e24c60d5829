// Each model answers the identification probes of its own chip and no
// other's, and decodes its own bank register writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/video/video_rig.h"

namespace kv::video {
namespace {

using testing::Make;
using testing::SetMode;

// One bit per probe lets Answers() return all results in one number. Comparing it for equality
// catches an extra answer as well as a missing one.
enum Probe : unsigned {
  kVesaCall = 1 << 0,
  kTsengSegment = 1 << 1,  // port 3CDh holds AAh and 55h
  kCrtc33 = 1 << 2,        // CRT controller register 33h holds 0Ah and 05h
  kAheadA = 1 << 3,
  kAheadB = 1 << 4,
  kEverexBios = 1 << 5,
  kEverexTridentBoard = 1 << 6,
  kTridentVersion = 1 << 7,
  kAtiRom = 1 << 8,
  kVideo7Bios = 1 << 9,
  kChipsBios = 1 << 10,
  kParadisePages = 1 << 11,
  kXgaPos = 1 << 12,
  kInt7f = 1 << 13,
};

// AAh and 55h are bitwise opposites, so each bit of the port has to hold both a 0 and a 1. A port
// that returns a constant fails.
bool TsengSegment(Adapter& a) {
  a.Out(0x3CD, 0xAA);
  if (a.In(0x3CD) != 0xAA) return false;
  a.Out(0x3CD, 0x55);
  return a.In(0x3CD) == 0x55;
}

bool Crtc33(Adapter& a) {
  a.OutIndexed(0x3D4, 0x33, 0x0A);
  // Only the low four bits count; 0Ah and 05h again set each of them both ways.
  if ((a.InIndexed(0x3D4, 0x33) & 0x0F) != 0x0A) return false;
  a.OutIndexed(0x3D4, 0x33, 0x05);
  return (a.InIndexed(0x3D4, 0x33) & 0x0F) == 0x05;
}

// Writes 20h to graphics controller register 0Fh and returns what can be read back. Answers()
// tells the two Ahead models apart by it: 20h for A, 21h for B.
uint8_t Ahead(Adapter& a) {
  a.OutIndexed(0x3CE, 0x0F, 0x20);
  return a.InIndexed(0x3CE, 0x0F);
}

Regs Bios(Adapter& a, uint16_t ax) {
  Regs r;
  r.ax = ax;
  a.VideoBios(r);
  return r;
}

// Tells whether graphics controller register 09h really switches memory. Bank 0 gets 11h and bank
// 1 gets 22h at the same address; with separate banks both values are still there on the second
// visit, while without them bank 0 would read back 22h.
bool ParadisePages(Adapter& a) {
  if (a.InIndexed(0x3CE, 0x09) != 0) return false;
  // Unlocks the bank register; without it the writes to register 09h have no effect.
  a.OutIndexed(0x3CE, 0x0F, 0x05);
  auto exchange = [&a](uint8_t v) {
    // Offset 0FA0h is 4000, the first byte after the 80 x 25 x 2 bytes of a text page, so the
    // probe does not touch visible cells.
    uint8_t old = a.Read(kColourTextSegment, 0x0FA0);
    a.Write(kColourTextSegment, 0x0FA0, v);
    return old;
  };
  a.OutIndexed(0x3CE, 0x09, 0);
  const uint8_t before = exchange(0x11);
  a.OutIndexed(0x3CE, 0x09, 1);
  const uint8_t other = exchange(0x22);
  a.OutIndexed(0x3CE, 0x09, 0);
  // The second visit reads the marks and, on a banked chip, puts the old bytes back in the same
  // step.
  const uint8_t first = exchange(before);
  a.OutIndexed(0x3CE, 0x09, 1);
  const uint8_t second = exchange(other);
  a.OutIndexed(0x3CE, 0x09, 0);
  return first == 0x11 && second == 0x22;
}

// Looks for the adapter by its ID in the slots of a Micro Channel machine. Call C400h gives the
// base port of the slot registers; the carry flag or port FFFFh means there are none. The first
// slot with a matching ID decides the result, and later slots are not tried.
bool XgaPos(Adapter& a) {
  Regs r;
  r.ax = 0xC400;
  a.SystemBios(r);
  if (r.carry || r.dx == 0xFFFF) return false;
  const uint16_t base = r.dx;
  for (uint16_t slot = 1; slot < 10; ++slot) {
    Regs s;
    s.ax = 0xC401;
    s.bx = slot;
    a.SystemBios(s);
    // The ID is read low byte first, between the calls that open the slot for setup (C401h) and
    // close it (C402h), since the ports show the slot's registers only while it is open.
    const uint16_t id = static_cast<uint16_t>(a.In(base) | a.In(static_cast<uint16_t>(base + 1)) << 8);
    // Bits 1 to 3 of the third byte choose the I/O base in steps of 10h: 0Ch gives 2100h + 8 * 12
    // = 2160h.
    const uint16_t io = static_cast<uint16_t>(0x2100 + 8 * (a.In(static_cast<uint16_t>(base + 2)) & 0x0E));
    s.ax = 0xC402;
    a.SystemBios(s);
    if (id >= 0x8FD8 && id <= 0x8FDB) {
      a.Out(static_cast<uint16_t>(io + 0x0A), 0x52);
      const uint8_t v = a.In(static_cast<uint16_t>(io + 0x0B)) & 0x0F;
      return v != 0 && v != 0x0F;
    }
  }
  return false;
}

// Runs all the probes and returns the bits of those that succeeded. Probes write to registers and
// can leave them changed, so the tests pass in a newly made adapter each time.
unsigned Answers(SimAdapter& a) {
  unsigned got = 0;
  std::vector<uint8_t> info(256);
  Regs r;
  r.ax = 0x4F00;
  a.VideoBios(r, info);
  // 4Fh in AL says the call is supported and 0 in AH that it succeeded.
  if (r.ax == 0x004F) got |= kVesaCall;
  if (a.InterruptVector(0x7F) != 0) got |= kInt7f;
  if (XgaPos(a)) got |= kXgaPos;
  const uint8_t ahead = Ahead(a);
  if (ahead == 0x20) got |= kAheadA;
  if (ahead == 0x21) got |= kAheadB;
  if (Crtc33(a)) got |= kCrtc33;
  if (TsengSegment(a)) got |= kTsengSegment;
  r = Bios(a, 0x7000);
  // The last hex digit of DX is ignored, so 6780h to 678Fh and 2360h to 236Fh count as Trident
  // boards. One answer sets one of the two bits, never both.
  if (r.al() == 0x70) got |= ((r.dx & 0xFFF0) == 0x6780 || (r.dx & 0xFFF0) == 0x2360) ? kEverexTridentBoard : kEverexBios;
  const uint8_t version = a.InIndexed(0x3C4, 0x0B);
  if (version >= 0x02 && version <= 0x0F) got |= kTridentVersion;
  if (a.Read(kVideoRomSegment, 0x40) == '3' && a.Read(kVideoRomSegment, 0x41) == '1') got |= kAtiRom;
  // 5637h is "V7" in ASCII.
  if (Bios(a, 0x6F00).bx == 0x5637) got |= kVideo7Bios;
  if (Bios(a, 0x5F00).al() == 0x5F) got |= kChipsBios;
  if (ParadisePages(a)) got |= kParadisePages;
  return got;
}

TEST(ChipModelsTest, EachModelAnswersOnlyItsOwnProbes) {
  struct Case {
    SimModel model;
    unsigned answers;
    DisplayType display;
  };
  const Case cases[] = {
      {SimModel::kVesa, kVesaCall, DisplayType::kVga},
      {SimModel::kVga, 0, DisplayType::kVga},
      {SimModel::kEga, 0, DisplayType::kEga},
      {SimModel::kCga, 0, DisplayType::kCga},
      {SimModel::kHercules, 0, DisplayType::kMonochrome},
      {SimModel::kEt3000, kTsengSegment, DisplayType::kVga},
      {SimModel::kEt4000, kTsengSegment | kCrtc33, DisplayType::kVga},
      {SimModel::kTrident, kTridentVersion, DisplayType::kVga},
      {SimModel::kParadise, kParadisePages, DisplayType::kVga},
      {SimModel::kVideo7, kVideo7Bios, DisplayType::kVga},
      {SimModel::kAti, kAtiRom, DisplayType::kVga},
      {SimModel::kChipsTech, kChipsBios, DisplayType::kVga},
      {SimModel::kAheadA, kAheadA, DisplayType::kVga},
      {SimModel::kAheadB, kAheadB, DisplayType::kVga},
      {SimModel::kEverex, kEverexBios, DisplayType::kVga},
      {SimModel::kEverexTrident, kEverexTridentBoard | kTridentVersion, DisplayType::kVga},
      {SimModel::kXga, kXgaPos, DisplayType::kVga},
  };
  for (const Case& c : cases) {
    // The ET4000 also answers the ET3000's segment probe, and only CRT controller register 33h
    // separates them. In the same way the Everex board with a Trident chip answers two probes.
    SimAdapter a = Make(c.model);
    EXPECT_EQ(a.Display(), c.display) << SimModelName(c.model);
    EXPECT_EQ(Answers(a), c.answers) << SimModelName(c.model);
  }
}

TEST(ChipModelsTest, OptionsAddAVesaBiosOrAHookedVector) {
  SimOptions o;
  o.model = SimModel::kEt4000;
  o.vesaBios = true;
  o.int7fHooked = true;
  SimAdapter a(o);
  EXPECT_EQ(Answers(a), unsigned{kVesaCall | kInt7f | kTsengSegment | kCrtc33});
}

// The register writes that select bank b on each chip, and the mode in
// which they are tried.
struct BankCase {
  std::string name;
  SimModel model;
  // Used only to set up the VESA BIOS; the other chips' rows just carry 64.
  uint16_t granularityKb;
  std::function<void(Adapter&)> setMode;
  std::function<void(Adapter&, uint8_t)> selectBank;
};

void ModeAl(Adapter& a, uint8_t al) { SetMode(a, al); }

// Several chips hold separate read and write banks in one register, so the bank is written twice:
// the ET3000 takes two 3-bit fields, and bank 5 becomes 5 * 9 = 2Dh, or 6Dh with bit 6 set.
std::vector<BankCase> BankCases() {
  auto vesaMode = [](Adapter& a) {
    Regs r;
    r.ax = 0x4F02;
    r.bx = 0x101;
    a.VideoBios(r);
  };
  auto vesaBank = [](uint16_t granularityKb) {
    // The unit is captured by value because the returned function runs after vesaBank() has ended.
    return [granularityKb](Adapter& a, uint8_t b) {
      Regs r;
      r.ax = 0x4F05;
      r.bx = 0;
      // Positions count in granularity units: bank 5 is position 5 at 64 KB and position 80 at 4
      // KB.
      r.dx = static_cast<uint16_t>(b * 64 / granularityKb);
      a.VideoBios(r);
    };
  };
  return {
      {"ET3000", SimModel::kEt3000, 64, [](Adapter& a) { ModeAl(a, 0x2E); },
       [](Adapter& a, uint8_t b) { a.Out(0x3CD, static_cast<uint8_t>(((b & 7) * 9) | 0x40)); }},
      {"ET4000", SimModel::kEt4000, 64, [](Adapter& a) { ModeAl(a, 0x2E); },
       [](Adapter& a, uint8_t b) {
         // These two writes are the ET4000's key and must come before the bank write.
         a.Out(0x3BF, 0x03);
         a.Out(0x3D8, 0xA0);
         // Multiplying by 11h copies the bank into both halves of the byte: bank 5 becomes 55h.
         a.Out(0x3CD, static_cast<uint8_t>((b & 0x0F) * 0x11));
       }},
      {"Trident", SimModel::kTrident, 64, [](Adapter& a) { ModeAl(a, 0x5D); },
       [](Adapter& a, uint8_t b) {
         a.OutIndexed(0x3CE, 0x06, static_cast<uint8_t>(a.InIndexed(0x3CE, 0x06) | 0x04));
         // Reading register 0Bh puts the chip in its new mode, in which register 0Eh selects the
         // bank; the value read does not matter.
         a.Out(0x3C4, 0x0B);
         (void)a.In(0x3C5);
         // The chip takes bit 1 inverted, so bank 5 is written as 7 and bank 0 as 2.
         a.OutIndexed(0x3C4, 0x0E, static_cast<uint8_t>(b ^ 0x02));
       }},
      {"Paradise", SimModel::kParadise, 64, [](Adapter& a) { ModeAl(a, 0x5F); },
       [](Adapter& a, uint8_t b) {
         a.OutIndexed(0x3CE, 0x0F, 0x05);
         // This register counts in 4 KB steps, 16 to a bank: bank 5 is 50h.
         a.OutIndexed(0x3CE, 0x09, static_cast<uint8_t>(b * 16));
       }},
      {"AheadA", SimModel::kAheadA, 64, [](Adapter& a) { ModeAl(a, 0x61); },
       [](Adapter& a, uint8_t b) {
         a.OutIndexed(0x3CE, 0x0F, 0x20);
         a.OutIndexed(0x3CE, 0x0D, static_cast<uint8_t>(b * 0x11));
       }},
      {"AheadB", SimModel::kAheadB, 64, [](Adapter& a) { ModeAl(a, 0x61); },
       [](Adapter& a, uint8_t b) {
         a.OutIndexed(0x3CE, 0x0F, 0x20);
         a.OutIndexed(0x3CE, 0x0D, static_cast<uint8_t>(b * 0x11));
       }},
      {"VESA64", SimModel::kVesa, 64, vesaMode, vesaBank(64)},
      {"VESA4", SimModel::kVesa, 4, vesaMode, vesaBank(4)},
  };
}

TEST(ChipModelsTest, EachChipsBankWritesMapTheRight64K) {
  for (const BankCase& c : BankCases()) {
    SimOptions o;
    o.model = c.model;
    o.vesaGranularityKb = c.granularityKb;
    SimAdapter a(o);
    c.setMode(a);
    ASSERT_EQ(a.Mode().kind, ModeKind::kLinear256) << c.name;
    for (uint8_t bank : {5, 0, 7}) {
      c.selectBank(a, bank);
      // Each bank gets its own mark, A5h, A0h and A7h, so a write to the wrong bank cannot pass
      // for the right one.
      const uint8_t mark = static_cast<uint8_t>(0xA0 + bank);
      a.Write(kGraphicsSegment, 0x1234, mark);
      // Linear() looks at the memory by its full address, 51234h for bank 5, which checks the
      // write bank; the Read() after it goes through the window and checks the read bank.
      EXPECT_EQ(a.Linear(bank * 65536u + 0x1234), mark) << c.name << " bank " << int(bank);
      EXPECT_EQ(a.Read(kGraphicsSegment, 0x1234), mark) << c.name << " bank " << int(bank);
    }
    // Nothing landed in a bank that was never selected.
    EXPECT_EQ(a.Linear(3 * 65536u + 0x1234), 0) << c.name;
  }
}

TEST(ChipModelsTest, VesaWindowMovesInGranularityUnits) {
  SimOptions o;
  o.vesaGranularityKb = 4;
  SimAdapter a(o);
  Regs r;
  r.ax = 0x4F02;
  r.bx = 0x101;
  a.VideoBios(r);
  // Clearing the registers matters: 101h left in BX would ask for a window's position instead of
  // setting window A.
  r = {};
  r.ax = 0x4F05;
  r.dx = 3;  // 12 KB: a window position a 64 KB bank number cannot express
  a.VideoBios(r);
  EXPECT_EQ(r.ax, 0x004F);
  a.Write(kGraphicsSegment, 0, 0x77);
  EXPECT_EQ(a.Linear(3 * 4096), 0x77);
  r = {};
  r.ax = 0x4F05;
  r.bx = 0x0100;  // get window A
  a.VideoBios(r);
  // DX was cleared before the call, so the 3 comes from the BIOS.
  EXPECT_EQ(r.dx, 3);
}

TEST(ChipModelsTest, BankWritesWithoutTheChipsUnlockChangeNothing) {
  SimAdapter paradise = Make(SimModel::kParadise);
  SetMode(paradise, 0x5F);
  // With the register unlocked, 50h would select bank 5.
  paradise.OutIndexed(0x3CE, 0x09, 0x50);  // still locked
  EXPECT_EQ(paradise.WriteWindowBase(), 0u);

  SimAdapter trident = Make(SimModel::kTrident);
  SetMode(trident, 0x5D);
  trident.OutIndexed(0x3C4, 0x0B, 0x00);  // a write selects the old mode
  // In the new mode 07h would select bank 5, as 7 ^ 2 = 5, so a base of 0 shows that the write had
  // no effect.
  trident.OutIndexed(0x3C4, 0x0E, 0x07);
  EXPECT_EQ(trident.WriteWindowBase(), 0u);
}

}  // namespace
}  // namespace kv::video
