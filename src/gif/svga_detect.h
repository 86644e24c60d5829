#pragma once
// Which SuperVGA chip the adapter has: the probes in their order, first
// match wins. The result selects the mode table and the bank switching of
// the graphics layer (graphics_modes.h) for the whole run.

#include <array>
#include <cstdint>

#include "platform/video/adapter.h"

namespace kv {

// The chip numbers, the same as the configuration's video adapter values.
enum SvgaChip : int16_t {
  kChipNone = 0,  // standard VGA
  kChipEt3000 = 1,
  kChipEt4000 = 2,
  kChipTrident = 3,
  kChipParadise = 4,
  kChipVideo7 = 5,
  kChipAti = 6,
  kChipChipsTech = 7,
  kChipAhead = 8,
  kChipEverex = 9,
  kChipVesa = 10,
};

// The VESA modes 100h-105h that the adapter lists.
using VesaModeSet = std::array<bool, 6>;

class SvgaDetector {
 public:
  explicit SvgaDetector(video::Adapter& adapter) : a_(adapter) {}

  // 0 on anything but a VGA; 10 with a VESA BIOS (and the listed modes in
  // VesaModes()); else the first chip whose probe matches, or 0.
  int DetectSvgaChip();
  const VesaModeSet& VesaModes() const { return vesaModes_; }

  // The single probes, each true when it found its chip.
  bool IsInt7fHooked();
  bool DetectXga();
  enum class AheadKind { kNone, kA, kB };
  AheadKind ProbeAhead();    // cached: the hardware is asked once a run
  int ProbeTseng();          // cached: 0, 1 (ET3000) or 2 (ET4000)
  enum class EverexKind { kNone, kEverex, kTrident };
  EverexKind ProbeEverexTrident();  // cached
  bool ProbeAti();
  bool ProbeVideo7();
  bool ProbeParadise();
  bool ProbeChipsTech();
  // Walks the VESA mode list the information block points to.
  void FilterVesaModes(const uint8_t* info);

 private:
  video::Adapter& a_;
  VesaModeSet vesaModes_{};
  bool aheadDone_ = false;
  AheadKind ahead_ = AheadKind::kNone;
  bool tsengDone_ = false;
  int tseng_ = 0;
  bool everexDone_ = false;
  EverexKind everex_ = EverexKind::kNone;
};

// The start-up choice of the chip when the configuration asks for
// detection: on a VGA the chip found (the video mode is remembered and set
// again around the probes); on any other display `initial`.
int SelectVideoAdapter(video::Adapter& adapter, int initial = kChipNone);

}  // namespace kv
