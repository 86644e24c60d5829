/*
 * Opens a picture session the host has started, then hands its packets to the caller one at a
 * time. The start comes first: its negotiation settles the check that later packets are read with.
 */
#include "bplus/gif_receiver.h"

#include <algorithm>
#include <cstring>

#include "bplus/status_codes.h"

namespace kv::bplus {

BPlusGifReceiver::BPlusGifReceiver(ComPort& port, LinkHooks hooks) : BPlusLink(port, std::move(hooks)) {}

bool BPlusGifReceiver::StartGifReceiver() {
  if (FailureSent()) return false;
  // Also drops a held packet, which ReceivePacket would otherwise return as the host's '+'.
  ResetTransferState();
  if (!GetByte() || LastByte() != kPacketStart) return false;
  if (!ReceivePacket(true, false)) return false;
  if (ReceivedType() != '+') {
    SetBPlusStatus(kStatusBias + ecUnexpectedChar);
    SendFailure("NUnknown packet type");
    return false;
  }
  // The picture goes on whatever the negotiation gave.
  NegotiateParams(true);
  return true;
}

bool BPlusGifReceiver::ReceiveDataPacket(uint8_t* buffer, size_t max, size_t& length, bool& end) {
  length = 0;
  end = false;
  if (!ReceivePacket(false, false)) return false;
  const uint8_t* bytes = Received();
  // The count includes the type byte; an empty packet must not wrap below zero.
  const size_t count = ReceivedCount() > 0 ? ReceivedCount() - 1 : 0;
  length = std::min(count, max);
  if (length > 0) std::memcpy(buffer, bytes + 1, length);
  const uint8_t type = ReceivedType();
  // "TC" arrives as two bytes, so count is 1 and bytes[1] is 'C'.
  end = type == 'F' || (type == 'T' && count >= 1 && bytes[1] == 'C');
  return true;
}

}  // namespace kv::bplus
