// Draws a test picture on the simulated adapter in a mode of your choice,
// so the picture window and the PNG output can be looked at by hand:
//   KVSIMVIDEO=ET4000 KV_PICTURE_WINDOW=1 picture_demo 2E
//   KV_PICTURE_PNG=/tmp/demo.png picture_demo 13
// It waits for Enter, Esc or a click in the window (or 5 seconds).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/screen/keyboard.h"
#include "platform/video/picture_output.h"

using namespace kv;
using namespace kv::video;

int main(int argc, char** argv) {
  const unsigned long mode = argc > 1 ? std::strtoul(argv[1], nullptr, 16) : 0x13;
  std::string error;
  std::unique_ptr<VideoSystem> video = OpenVideoSystem(error);
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  SimAdapter& a = *video->adapter;
  Regs r;
  r.ax = static_cast<uint16_t>(mode & 0xFF);
  a.VideoBios(r);
  if (!a.Graphics()) {
    std::fprintf(stderr, "mode %02lXh is not a graphics mode of %s\n", mode,
                 std::string(SimModelName(a.Options().model)).c_str());
    return 1;
  }
  const ModeInfo m = a.Mode();
  // Colour bars with a diagonal, through the BIOS's pixel call.
  for (uint16_t y = 0; y < m.height; ++y) {
    for (uint16_t x = 0; x < m.width; ++x) {
      Regs p;
      uint8_t colour = static_cast<uint8_t>(x * (m.colours == 256 ? 256 : 16) / m.width);
      if (x == y || x == m.width - 1 - y) colour = static_cast<uint8_t>(m.colours - 1);
      p.ax = static_cast<uint16_t>(0x0C00 | colour);
      p.cx = x;
      p.dx = y;
      a.VideoBios(p);
    }
  }
  if (m.colours == 256) {
    std::vector<uint8_t> dac(256 * 3);
    for (int i = 0; i < 256; ++i) {
      dac[i * 3] = static_cast<uint8_t>(i >> 2);
      dac[i * 3 + 1] = static_cast<uint8_t>((255 - i) >> 2);
      dac[i * 3 + 2] = static_cast<uint8_t>((i * 4) & 63);
    }
    Regs p;
    p.ax = 0x1012;
    p.cx = 256;
    a.VideoBios(p, dac);
  }
  std::printf("%ux%u, %u colours; press Enter or Esc in the window\n", m.width, m.height, m.colours);
  Keyboard keyboard;
  FeedPictureKeys(keyboard, *video->output);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  KeyEvent key;
  while (std::chrono::steady_clock::now() < until) {
    if (keyboard.Source()->Poll(key)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  r.ax = 0x0003;
  a.VideoBios(r);
  if (video->output->PicturesWritten() > 0) std::printf("wrote %s\n", video->output->LastPath().c_str());
  return 0;
}
