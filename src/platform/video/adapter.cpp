#include "platform/video/adapter.h"

#include <algorithm>

namespace kv::video {

void Adapter::WriteBlock(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes) {
  size_t room = 0x10000u - offset;
  size_t n = std::min(bytes.size(), room);
  for (size_t i = 0; i < n; ++i) Write(segment, static_cast<uint16_t>(offset + i), bytes[i]);
}

void SetHerculesGraphics(Adapter& adapter, bool graphics) {
  // The 6845's timings for 720 x 348 graphics and for 80 x 25 text.
  static constexpr uint8_t kGraphicsCrtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
  static constexpr uint8_t kTextCrtc[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                            0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};
  const uint8_t* crtc = graphics ? kGraphicsCrtc : kTextCrtc;
  if (graphics) adapter.Out(0x3BF, 0x01);  // allow graphics, page 1 off
  adapter.Out(0x3B8, graphics ? 0x02 : 0x20);  // video off while reprogramming
  for (uint8_t i = 0; i < 12; ++i) adapter.OutIndexed(0x3B4, i, crtc[i]);
  adapter.Out(0x3B8, graphics ? 0x0A : 0x28);  // video on (text: blink on)
  if (!graphics) adapter.Out(0x3BF, 0x00);
}

}  // namespace kv::video
