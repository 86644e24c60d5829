// The transport parameters: the Classic B defaults, our '+' packet and the
// merge with the host's.

#include <algorithm>

#include "bplus/link.h"
#include "platform/comms/com_port.h"

namespace kv::bplus {

void BPlusLink::ResetLinkParams() {
  seq_ = 0;
  window_ = 1;
  penalty_ = 0;
  blockSize_ = 512;
  blockUnits_ = 4;
  escCount_ = 0;
  giveUp_ = false;
  bplusActive_ = false;
  checkKind_ = CheckKind::Checksum;
  check_.kind = checkKind_;
  quoteMap_.fill(0);
  merged_ = MergedParams{};
  hostParams_.fill(0);
  ourQuoteSet_ = kDefaultQuoteSet;
  BuildQuoteMap(quoteMap_, kDefaultQuoteSet);
  cps_ = std::min<uint32_t>(port_.Line().baud, 9600) / 10;
}

void BPlusLink::ResetBPlusParams() { ResetLinkParams(); }

bool BPlusLink::SendQuickB() {
  name_ = "Quick B";
  Slot& s = FreeSlot();
  s.type = '+';
  const ParamBytes ours = OurParams(offeredBlockUnits_, ourQuoteSet_, offeredResume);
  std::copy(ours.begin(), ours.end(), s.data.begin());
  return SendPacket(static_cast<int>(ours.size())) && AwaitAllAcks();
}

bool BPlusLink::NegotiateParams(bool sendOurs) {
  ourQuoteSet_ = kDefaultQuoteSet;
  // What the host did not send reads as 0.
  ParamBytes host{};
  const size_t carried = ReceivedCount() > 0 ? ReceivedCount() - 1 : 0;
  std::copy_n(Received() + 1, std::min(carried, host.size()), host.begin());
  hostParams_ = host;
  const bool hostQuotes = carried >= kParamsWithQuoteSet;

  // Our own '+' packet goes out with every control character quoted.
  BuildQuoteMap(quoteMap_, kQuoteAllSet);
  if (sendOurs && !SendQuickB()) return false;

  merged_.windowSend = std::min<uint8_t>(host[kPWindowSend], 2);
  if (merged_.windowSend != 0) window_ = 2;
  merged_.windowReceive = std::min<uint8_t>(host[kPWindowReceive], 1);
  uint8_t units = std::min(host[kPBlockUnits], offeredBlockUnits_);
  if (units == 0) units = 4;
  // Kept as units and as bytes: the upload's block follows the negotiation.
  merged_.blockUnits = units;
  blockUnits_ = units;
  blockSize_ = units * 128;
  merged_.checkMethod = std::min<uint8_t>(host[kPCheckMethod], 1);
  if (merged_.checkMethod == 1) checkKind_ = CheckKind::Crc16;
  check_.kind = checkKind_;
  merged_.downloadResume = std::min<uint8_t>(host[kPDownloadResume], 1);
  merged_.uploadResume = 0;
  merged_.fileInfo = std::min<uint8_t>(host[kPFileInfo], 1);

  quoteMap_.fill(0);
  BuildQuoteMap(quoteMap_, ourQuoteSet_);
  if (hostQuotes) {
    QuoteSet hostSet{};
    std::copy_n(host.begin() + kPQuoteSet, hostSet.size(), hostSet.begin());
    BuildQuoteMap(quoteMap_, hostSet);
  }
  bplusActive_ = true;
  name_ = "B Plus";
  return true;
}

}  // namespace kv::bplus
