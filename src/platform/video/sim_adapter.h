#pragma once
// A simulated graphics adapter: the registers, video memory and BIOS of the
// adapters the picture code knows (plain VGA, EGA, CGA, Hercules, the
// SuperVGA chips and a VESA BIOS), answering their identification probes
// and decoding each chip's own bank register writes. Its scan-out
// (scanout.h) turns the current mode's memory into an RGB picture.
//
// What is modelled is what the picture code uses: mode sets through the
// BIOS, the 16-colour planar write path (latches, function select, bit
// mask, map mask, write modes 0 to 2), linear 256-colour memory behind the
// A000h window with banking, CGA and Hercules memory, the attribute
// palette and the 256-entry DAC, BIOS pixel writes. Timing, text-mode
// fonts and the CRT's scanning are not.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video/adapter.h"

namespace kv::video {

enum class SimModel : uint8_t {
  kVesa,       // a VGA with a VESA BIOS extension (the default)
  kVga,        // plain VGA, no extended modes
  kEga,
  kCga,
  kHercules,
  kEt3000,
  kEt4000,
  kTrident,
  kParadise,
  kVideo7,
  kAti,
  kChipsTech,
  kAheadA,
  kAheadB,
  kEverex,
  kEverexTrident,  // an Everex board built on a Trident chip
  kXga,            // an IBM XGA (a VGA with its own Option Select entry)
};

// "VESA", "ET4000", ... (case-blind); nullopt for an unknown name.
std::optional<SimModel> SimModelFromName(std::string_view name);
std::string_view SimModelName(SimModel model);

struct SimOptions {
  SimModel model = SimModel::kVesa;
  // A VESA BIOS on top of the model's own (always on for kVesa).
  bool vesaBios = false;
  // The VESA modes the BIOS lists (of 100h-105h); all six by default.
  std::vector<uint16_t> vesaModes = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105};
  // The VESA window granularity in KB (1 to 64).
  uint16_t vesaGranularityKb = 64;
  // Something (a resident program) owns interrupt vector 7Fh.
  bool int7fHooked = false;
};

// How the current mode lays out its memory.
enum class ModeKind : uint8_t {
  kText,
  kCga4,      // 2 bits a pixel at B800h, interleaved rows
  kCga2,      // 1 bit a pixel at B800h, interleaved rows
  kPlanar16,  // four planes at A000h
  kLinear256, // one byte a pixel, A000h window into linear memory
  kHercules,  // 1 bit a pixel at B000h, four interleaved banks
};

struct ModeInfo {
  ModeKind kind = ModeKind::kText;
  uint16_t width = 0;   // pixels (columns in text)
  uint16_t height = 0;  // rows
  uint16_t colours = 0;
  uint16_t bytesPerRow = 0;
};

// Told when the display changes, so that a person can see the picture.
class DisplayObserver {
 public:
  virtual ~DisplayObserver() = default;
  // A graphics mode was set.
  virtual void GraphicsOn(const ModeInfo& mode) = 0;
  // Video memory or the palette changed (called often; throttle).
  virtual void Changed() = 0;
  // The adapter is about to leave graphics for text; the picture is
  // still in memory (scan it out now).
  virtual void GraphicsOff() = 0;
};

class SimAdapter : public Adapter {
 public:
  explicit SimAdapter(SimOptions options = {});
  ~SimAdapter() override;

  const SimOptions& Options() const { return options_; }
  void SetObserver(DisplayObserver* observer) { observer_ = observer; }

  // Adapter
  DisplayType Display() const override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  uint8_t Read(uint16_t segment, uint16_t offset) override;
  void Write(uint16_t segment, uint16_t offset, uint8_t value) override;
  void WriteBlock(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes) override;
  void VideoBios(Regs& regs, std::span<uint8_t> buffer = {}) override;
  void SystemBios(Regs& regs) override;
  uint32_t InterruptVector(uint8_t number) const override;

  // What scan-out and tests look at.
  uint8_t CurrentMode() const { return mode_; }
  bool Graphics() const { return info_.kind != ModeKind::kText; }
  const ModeInfo& Mode() const { return info_; }
  // The attribute controller's 16 palette registers and overscan.
  const std::array<uint8_t, 17>& AttributePalette() const { return attr_; }
  // The DAC's 256 entries of 6-bit red, green, blue.
  const std::array<uint8_t, 768>& Dac() const { return dac_; }
  uint8_t Plane(int plane, uint32_t offset) const;
  uint8_t Linear(uint32_t offset) const;
  uint8_t CgaByte(uint16_t offset) const;
  uint8_t HerculesByte(uint16_t offset) const;
  // Where the A000h window's offset 0 lies in linear memory, for writes.
  uint32_t WriteWindowBase() const { return writeBase_; }
  uint32_t ReadWindowBase() const { return readBase_; }
  // Bank register writes seen (each chip's own decoding changed the window).
  int BankChanges() const { return bankChanges_; }

  static constexpr uint32_t kLinearSize = 2u << 20;    // 2 MB
  static constexpr uint32_t kPlaneSize = 256u << 10;   // 256 KB a plane

 private:
  // A mode the BIOS can set: the registers of the call that selects it
  // (AL for the standard call, AH/AL/BL for the chips' own calls, or a
  // VESA number) and what it lays out.
  struct ModeEntry {
    uint8_t al = 0;
    uint8_t ah = 0;
    uint8_t bl = 0;
    bool matchBl = false;
    uint16_t vesa = 0;  // non-zero: a VESA mode number
    ModeInfo info;
  };
  const ModeEntry* FindMode(uint8_t al, uint8_t ah, uint8_t bl) const;
  const ModeEntry* FindVesaMode(uint16_t number) const;
  bool SetMode(const ModeEntry& entry, bool clear);
  // Mode 13h: 320 x 200 x 256 without banking.
  bool PlainVga256() const {
    return info_.kind == ModeKind::kLinear256 && info_.width == 320 && info_.height == 200;
  }
  void LoadDefaultPalette();
  bool IsTseng() const;
  bool HasVesa() const;
  void ChipBankChanged();
  void WritePlanar(uint32_t offset, uint8_t value);
  uint8_t ReadPlanar(uint32_t offset);
  void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
  void FillVesaInfo(std::span<uint8_t> buffer) const;
  void FillVesaModeInfo(const ModeEntry& entry, std::span<uint8_t> buffer) const;
  uint8_t GcRead(uint8_t index) const;
  void GcWrite(uint8_t index, uint8_t value);
  uint8_t SeqRead(uint8_t index);
  void SeqWrite(uint8_t index, uint8_t value);
  uint8_t CrtcRead(uint8_t index) const;
  void CrtcWrite(uint8_t index, uint8_t value);
  void Notify();

  SimOptions options_;
  DisplayObserver* observer_ = nullptr;
  std::vector<ModeEntry> modes_;

  uint8_t mode_ = 3;
  ModeInfo info_;

  std::vector<uint8_t> linear_;
  std::array<std::vector<uint8_t>, 4> planes_;
  std::vector<uint8_t> cga_;
  std::vector<uint8_t> hercules_;
  std::vector<uint8_t> text_;   // colour text memory (B800h), paged on Paradise
  std::vector<uint8_t> rom_;    // C000h
  std::array<uint8_t, 4> latch_{};

  uint8_t seqIndex_ = 0;
  std::array<uint8_t, 256> seq_{};
  uint8_t gcIndex_ = 0;
  std::array<uint8_t, 256> gc_{};
  uint8_t crtcIndex_ = 0;
  std::array<uint8_t, 256> crtc_{};
  bool attrFlipFlop_ = false;  // false: the next 3C0h write is an index
  uint8_t attrIndex_ = 0;
  std::array<uint8_t, 17> attr_{};
  std::array<uint8_t, 768> dac_{};
  uint16_t dacWrite_ = 0;  // entry * 3 + component
  uint16_t dacRead_ = 0;
  uint8_t miscOut_ = 0;
  uint8_t status_ = 0;  // input status 1 (3DAh)

  // Chip state.
  uint8_t tsengSegment_ = 0;  // port 3CDh
  bool tridentNewMode_ = false;
  bool aheadEnabled_ = false;
  uint8_t atiIndex_ = 0;
  std::array<uint8_t, 256> ati_{};
  uint8_t herculesConfig_ = 0;  // port 3BFh
  bool posSetup_ = false;
  int posSlot_ = -1;
  uint8_t xgaIndex_ = 0;
  uint8_t xgaMode_ = 0;  // operating mode register (port 3C3h on the XGA)
  uint16_t vesaWindow_ = 0;

  uint32_t writeBase_ = 0;
  uint32_t readBase_ = 0;
  int bankChanges_ = 0;
};

}  // namespace kv::video
