/*
 * Fills in the parameter bytes offered to the host and picks the block units from the line speed:
 * 30 cps gives 1, 31 to 120 gives 4, faster gives 8.
 */
#include "bplus/params.h"

namespace kv::bplus {

ParamBytes OurParams(uint8_t offeredBlockUnits, const QuoteSet& quoteSet, uint8_t offeredResume) {
  ParamBytes p{};
  p[kPWindowSend] = 1;
  p[kPWindowReceive] = 2;
  p[kPBlockUnits] = offeredBlockUnits;
  p[kPCheckMethod] = 1;
  p[kPByte4] = 1;
  p[kPByte5] = 0;
  for (size_t i = 0; i < quoteSet.size(); ++i) p[kPQuoteSet + i] = quoteSet[i];
  p[kPDownloadResume] = offeredResume;
  p[kPUploadResume] = 0;
  p[kPFileInfo] = 1;
  return p;
}

uint8_t OfferedUnitsFor(uint32_t cps) {
  if (cps <= 30) return 1;
  if (cps <= 120) return 4;
  return 8;
}

}  // namespace kv::bplus
