#pragma once
// The graphics adapter as the picture code talks to it: I/O ports, video
// memory by segment and offset, the video BIOS (interrupt 10h), the system
// services (interrupt 15h) and the interrupt vector table, as on a PC.
//
// Linux has none of this hardware. The picture code (mode choice, chip
// detection, bank switching, row writers) is written against this
// interface unchanged, and a simulated adapter (sim_adapter.h) stands
// behind it, so a wrong register write shows as wrong pixels in a test.

#include <cstdint>
#include <span>

namespace kv::video {

// What kind of display the screen kit reports.
enum class DisplayType : uint8_t {
  kMonochrome = 0,  // a Hercules graphics card is assumed
  kCga = 1,
  kEga = 3,
  kVga = 4,
};

// The registers of a BIOS call, in and out.
struct Regs {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  bool carry = false;  // set by a service that failed

  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx & 0xFF); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
};

// Well-known video memory segments.
inline constexpr uint16_t kGraphicsSegment = 0xA000;
inline constexpr uint16_t kMonoSegment = 0xB000;
inline constexpr uint16_t kColourTextSegment = 0xB800;
inline constexpr uint16_t kVideoRomSegment = 0xC000;

class Adapter {
 public:
  virtual ~Adapter() = default;

  virtual DisplayType Display() const = 0;

  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;

  // An indexed register pair (index port, data port at index port + 1).
  void OutIndexed(uint16_t port, uint8_t index, uint8_t value) {
    Out(port, index);
    Out(static_cast<uint16_t>(port + 1), value);
  }
  uint8_t InIndexed(uint16_t port, uint8_t index) {
    Out(port, index);
    return In(static_cast<uint16_t>(port + 1));
  }

  virtual uint8_t Read(uint16_t segment, uint16_t offset) = 0;
  virtual void Write(uint16_t segment, uint16_t offset, uint8_t value) = 0;
  // A block move into video memory. The block must not run past the end
  // of the segment (offset + size <= 65536): callers split rows at bank
  // boundaries themselves; a block that would wrap is cut at the end.
  virtual void WriteBlock(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes);

  // Interrupt 10h. `buffer` is the caller's memory that ES:DX or ES:DI
  // points to for the calls that take or fill a table (palette blocks,
  // the VESA information blocks).
  virtual void VideoBios(Regs& regs, std::span<uint8_t> buffer = {}) = 0;
  // Interrupt 15h (the system services; the adapter answers the
  // Programmable Option Select calls of an XGA).
  virtual void SystemBios(Regs& regs) = 0;
  // An entry of the interrupt vector table as segment << 16 | offset.
  virtual uint32_t InterruptVector(uint8_t number) const = 0;
};

// The screen kit's switch of a Hercules card between text and graphics
// page 0 (graphics on: configuration port 3BFh and mode port 3B8h).
void SetHerculesGraphics(Adapter& adapter, bool graphics);

}  // namespace kv::video
