#pragma once
// The B+ receiver of one picture from the host: the host opens the picture
// session with DLE 'B' and a '+' packet (no transfer request follows), then
// sends the picture in data packets and ends with "TC". The picture viewer
// makes one for each picture, reads the packets one by one and
// acknowledges each itself.

#include <cstddef>
#include <cstdint>

#include "bplus/link.h"

namespace kv::bplus {

class BPlusGifReceiver : public BPlusLink {
 public:
  explicit BPlusGifReceiver(ComPort& port, LinkHooks hooks = LinkHooks::Program());

  // After the viewer has read the DLE: 'B' and a '+' packet must follow; our
  // parameters answer it. False when a failure packet still blocks new
  // sessions, the line gave no packet, or the packet was not '+' (the host
  // then gets "NUnknown packet type").
  bool StartGifReceiver();

  // One packet: the bytes after its type byte go to `buffer` (at most `max`,
  // their count in `length`); `end` tells "TC" or an 'F' packet. Not
  // acknowledged: the caller sends SendAck. False when no packet came
  // (silence, errors, Esc).
  bool ReceiveDataPacket(uint8_t* buffer, size_t max, size_t& length, bool& end);
};

}  // namespace kv::bplus
