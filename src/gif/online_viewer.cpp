// The online picture display: waiting for the picture, feeding the decoder
// from the B+ packets (and the copy file from the same bytes), pausing the
// host while the display changes modes, and ending cleanly from any depth.
// Saving the copy is in picture_save.cpp.

#include "gif/online_viewer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "bplus/gif_receiver.h"
#include "bplus/wire.h"
#include "gif/gif_decoder.h"
#include "gif/graphics_modes.h"
#include "gif/svga_detect.h"
#include "platform/comms/com_port.h"
#include "platform/comms/event_timer.h"
#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/kit/window.h"
#include "session/online_ui.h"
#include "session/online_unit.h"
#include "shared/config/config.h"
#include "shared/ui/sound.h"
#include "shared/ui/statusclock.h"

namespace kv {

namespace {

using bplus::kDle;
using bplus::kEnq;
constexpr size_t kPacketBufferSize = 2048;
constexpr const char* kPictureHint =
    "  The picture is on the graphics display (KV_PICTURE_WINDOW, KV_PICTURE_PNG).";

// The ways out of the picture: thrown by AbortGifView, caught by Show.
struct GifViewAborted {};

// A key that ends the look at a finished picture: Enter, Esc or a mouse
// button release.
bool EndsPictureWait(uint16_t key) {
  const uint8_t lo = key & 0xFF, hi = key >> 8;
  return lo == 0x0D || lo == 0x1B || hi == 0xED || hi == 0xEE || hi == 0xEF;
}

class Viewer : private GifSink {
 public:
  Viewer(ComPort& port, PictureDisplay& display, Window& window)
      : port_(port), display_(display), window_(window), layer_(*display.adapter) {}

  bool Show(bool waitForKey);

 private:
  void BlockLoop();
  bool AwaitPictureStart();
  int NextGifByte();
  size_t Source(uint8_t* buf, size_t max);
  bool FetchPacket();
  [[noreturn]] void AbortGifView(bool beep);
  void DrainPicturePackets();
  void GifBeep();
  void SendXonIfDue();
  // Into the saved copy; when that fails the picture goes on, only the copy
  // is lost.
  void ToCopy(const void* data, size_t n);
  void WaitForEndKey();
  void SetUpLayer();

  // GifSink: the display for the picture's screen, its colours and rows.
  GifDisplay Screen(const GifScreenInfo& screen) override;
  void Palette(const GifPalette& palette) override;
  void StartImage(const GifImageInfo& image) override;
  void Row(int y, const uint8_t* pixels, int count) override;

  ComPort& port_;
  PictureDisplay& display_;
  Window& window_;
  GraphicsLayer layer_;
  std::unique_ptr<bplus::BPlusGifReceiver> receiver_;

  std::vector<uint8_t> packet_;
  size_t count_ = 0;  // data bytes of the current packet
  size_t pos_ = 0;    // the next of them
  bool endFlag_ = false;  // the last packet was "TC" or 'F'
  bool bplus_ = false;    // the picture comes in B+ packets: a failure packet may be owed
  ByteFile copy_;
  bool copyOk_ = false;
  std::string signature_;
  uint8_t mode_ = 0;
  bool xonDue_ = false;  // the host is paused until the display is ready
  int imageLeft_ = 0;
};

bool Viewer::Show(bool waitForKey) {
  bplus_ = false;
  try {
    packet_.assign(kPacketBufferSize, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  receiver_ = std::make_unique<bplus::BPlusGifReceiver>(port_, display_.link);
  SetUpLayer();
  bool result = false;
  try {
    // Nothing is in the buffer: the first byte wanted fetches a packet.
    pos_ = 0;
    count_ = 0;
    endFlag_ = false;
    copyOk_ = copy_.Create(kTempGifName) == 0;
    BlockLoop();
    receiver_.reset();
    GifBeep();
    result = copyOk_;
    if (waitForKey) WaitForEndKey();
    if (layer_.GraphicsOn()) layer_.RestoreTextMode();
  } catch (const GifViewAborted&) {
    receiver_.reset();
    if (copy_.IsOpen()) copy_.Close();
    result = false;
  }
  if (window_.IsShown()) window_.Erase();
  return result;
}

void Viewer::SetUpLayer() {
  const int chip = GraphicsChipSetting();
  VesaModeSet modes{true, true, true, true, true, true};
  if (chip == kChipVesa) {
    // The modes this BIOS lists.
    SvgaDetector detector(*display_.adapter);
    if (detector.DetectSvgaChip() == kChipVesa) modes = detector.VesaModes();
  }
  layer_.SetChip(chip, modes);
  layer_.SetDisplayOption(Config().GifDisplayOption() != 0);
}

void Viewer::BlockLoop() {
  if (!AwaitPictureStart()) AbortGifView(false);
  if (!IsGifSignature(signature_)) AbortGifView(true);
  GifDecoder decoder([this](uint8_t* buf, size_t max) { return Source(buf, max); }, *this);
  const GifResult result = decoder.DecodePicture();
  SendXonIfDue();
  if (result != GifResult::kOk) AbortGifView(true);
  // The trailer is read: the host's remaining packets up to its end.
  while (!endFlag_) {
    size_t n = 0;
    bool end = false;
    if (!receiver_->ReceiveDataPacket(packet_.data(), packet_.size(), n, end)) break;
    endFlag_ = end;
    receiver_->SendAck();
  }
  bplus_ = false;
  if (copyOk_ && copy_.Close() != 0) copyOk_ = false;
}

bool Viewer::AwaitPictureStart() {
  signature_.clear();
  int counted = 0;
  for (;;) {
    port_.ClearStatus();
    uint8_t c = 0;
    if (!port_.GetCharTimeout(c, SecondsToTicks(counted == 0 ? 30 : 10))) return false;
    if (c == kEnq) {
      receiver_->AnswerEnq();
      continue;
    }
    if (c == kDle) {
      if (!receiver_->StartGifReceiver()) return false;
      bplus_ = true;
      for (int i = 0; i < 6; ++i) {
        const int b = NextGifByte();
        if (b < 0) AbortGifView(true);
        signature_.push_back(static_cast<char>(b));
      }
      return true;
    }
    ++counted;
    signature_.push_back(static_cast<char>(c));
    if (signature_.size() == 6) {
      // The signature came before the packets: the copy starts with it, so
      // the saved picture is whole.
      ToCopy(signature_.data(), signature_.size());
      return true;
    }
  }
}

void Viewer::ToCopy(const void* data, size_t n) {
  if (copyOk_ && copy_.Write(data, n) != 0) {
    copy_.Close();
    copyOk_ = false;
  }
}

int Viewer::NextGifByte() {
  if (pos_ >= count_ && !FetchPacket()) return -1;
  return packet_[pos_++];
}

size_t Viewer::Source(uint8_t* buf, size_t max) {
  if (pos_ >= count_ && !FetchPacket()) return 0;
  const size_t n = std::min(max, count_ - pos_);
  std::memcpy(buf, packet_.data() + pos_, n);
  pos_ += n;
  return n;
}

// The next packet with data; false when none came or the host ended the
// picture (its end or failure packet) before its last byte.
bool Viewer::FetchPacket() {
  SendXonIfDue();
  for (;;) {
    size_t n = 0;
    bool end = false;
    if (!receiver_->ReceiveDataPacket(packet_.data(), packet_.size(), n, end)) return false;
    if (end) {
      // Nothing more will come: the picture is cut short, and the host has
      // ended the session itself, so no failure packet is owed.
      endFlag_ = true;
      receiver_->SendAck();
      bplus_ = false;
      return false;
    }
    if (n > 0) ToCopy(packet_.data(), n);
    receiver_->SendAck();
    // An empty packet gives no byte: the next one is fetched.
    if (n == 0) continue;
    count_ = n;
    pos_ = 0;
    return true;
  }
}

void Viewer::AbortGifView(bool beep) {
  SendXonIfDue();
  if (bplus_) {
    if (!receiver_->FailureSent()) receiver_->SendFailure("AAborted by user");
    DrainPicturePackets();
  }
  if (layer_.GraphicsOn()) layer_.RestoreTextMode();
  if (beep) {
    GifBeep();
    GifBeep();
  }
  throw GifViewAborted{};
}

void Viewer::DrainPicturePackets() {
  for (int i = 0; i < 3; ++i) {
    EventTimer wait;
    wait.StartSeconds(5);
    uint8_t c = 0;
    bool waiting = false;
    while (!(waiting = port_.PeekChar(c)) && !wait.Expired()) TheClock().Idle();
    if (!waiting || c != kDle) return;
    size_t n = 0;
    bool end = false;
    receiver_->ReceiveDataPacket(packet_.data(), packet_.size(), n, end);
  }
}

void Viewer::GifBeep() {
  if (display_.beep) display_.beep();
  else TheSpeaker().Play({{880, 100}});
}

void Viewer::SendXonIfDue() {
  if (!xonDue_) return;
  xonDue_ = false;
  port_.PutChar(kXon);
}

void Viewer::WaitForEndKey() {
  OnlineUi& ui = TheOnlineUi();
  for (;;) {
    const bool ready = display_.keyPressed ? display_.keyPressed() : ui.KeyPressed();
    if (ready) {
      if (EndsPictureWait(display_.readKey ? display_.readKey() : ui.ReadKey())) return;
      continue;
    }
    TheClock().Idle();
  }
}

GifDisplay Viewer::Screen(const GifScreenInfo& screen) {
  const int tableColours = (screen.flags & 0x80) ? 1 << ((screen.flags & 7) + 1) : 0;
  mode_ = layer_.ChooseGraphicsMode(screen.width, screen.height, tableColours);
  if (mode_ == 0) return GifDisplay{0, 0, false};
  // The host waits while the display changes modes.
  port_.PutChar(kXoff);
  xonDue_ = true;
  WaitQuietLine(port_, 1, 6);
  window_.Draw();
  // A text terminal cannot show the graphics display: say where it is.
  window_.WriteText(window_.Height() / 2, 1, kPictureHint);
  if (!layer_.SetGraphicsMode(mode_)) return GifDisplay{0, 0, false};
  return GifDisplay{layer_.Colours(), layer_.ScreenHeight(), layer_.Writer() == RowWriterKind::kDoubled};
}

void Viewer::Palette(const GifPalette& palette) {
  layer_.SetGraphicsPalette(mode_, palette);
  SendXonIfDue();
}

void Viewer::StartImage(const GifImageInfo& image) {
  imageLeft_ = image.left;
  SendXonIfDue();
}

void Viewer::Row(int y, const uint8_t* pixels, int count) { layer_.WriteRow(y, imageLeft_, pixels, count); }

}  // namespace

PictureDisplay& ThePictureDisplay() {
  static PictureDisplay display;
  return display;
}

void SetPictureAdapter(video::Adapter* adapter) { ThePictureDisplay().adapter = adapter; }

bool ShowGifOnline(ComPort& port, bool waitForKey, Window& window) {
  PictureDisplay& display = ThePictureDisplay();
  if (!display.adapter) return false;
  Viewer viewer(port, display, window);
  return viewer.Show(waitForKey);
}

bool WaitQuietLine(ComPort& port, int quietSeconds, int totalSeconds) {
  EventTimer total;
  total.StartSeconds(totalSeconds);
  for (;;) {
    port.Poll();
    const int64_t before = port.BytesReceived();
    EventTimer quiet;
    quiet.StartSeconds(quietSeconds);
    while (!quiet.Expired()) {
      port.Poll();
      TheClock().Idle();
    }
    port.Poll();
    if (port.BytesReceived() == before) return true;
    if (total.Expired()) return false;
  }
}

}  // namespace kv
