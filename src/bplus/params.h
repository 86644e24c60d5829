#pragma once
// The transport parameters that a '+' packet carries: 17 bytes, of which a
// host may send fewer (the rest read as 0).

#include <array>
#include <cstddef>
#include <cstdint>

#include "bplus/quoting.h"

namespace kv::bplus {

inline constexpr size_t kParamBytes = 17;
using ParamBytes = std::array<uint8_t, kParamBytes>;

// Offsets in the parameter bytes.
enum ParamOffset : size_t {
  kPWindowSend = 0,
  kPWindowReceive = 1,
  kPBlockUnits = 2,
  kPCheckMethod = 3,
  kPByte4 = 4,
  kPByte5 = 5,
  kPQuoteSet = 6,  // 8 bytes
  kPDownloadResume = 14,
  kPUploadResume = 15,
  kPFileInfo = 16,
};

// A parameter packet with at least this many bytes carries the sender's
// quote set (its eighth byte may be missing and reads as 0).
inline constexpr size_t kParamsWithQuoteSet = 13;

// Our '+' packet: window 1 to send and 2 to receive, the offered block
// units, CRC-16, our quote set, download resume and file information.
ParamBytes OurParams(uint8_t offeredBlockUnits, const QuoteSet& quoteSet, uint8_t offeredResume = 1);

// The block units we offer on a line of `cps` characters a second.
uint8_t OfferedUnitsFor(uint32_t cps);

// The parameters as merged with the host's.
struct MergedParams {
  uint8_t windowSend = 0;
  uint8_t windowReceive = 0;
  uint8_t blockUnits = 4;
  uint8_t checkMethod = 0;
  uint8_t downloadResume = 0;
  uint8_t uploadResume = 0;
  uint8_t fileInfo = 0;
};

}  // namespace kv::bplus
