#pragma once
// Letting a person see the simulated adapter's pictures: each finished
// picture (the frame on screen when the program returns to text mode) is
// written as a PNG, and a picture window, where the program was built with
// one and a display is there, shows the frame while rows arrive. The
// window's Enter, Esc and mouse releases become keys of the program.
//
// Settings (environment):
//   KVSIMVIDEO=VESA|VGA|EGA|CGA|HERC|ET3000|ET4000|TRIDENT|PARADISE|VIDEO7|
//              ATI|CHIPS|AHEADA|AHEADB|EVEREX|EVEREXTRIDENT|XGA
//                             the adapter model (default VESA)
//   KVSIMVIDEO_MODES=101,103  the VESA modes the BIOS lists (default 100-105)
//   KVSIMVIDEO_GRAN=4         the VESA window granularity in KB (default 64)
//   KVSIMVIDEO_VESA=1         a VESA BIOS on top of a chip's own
//   KVSIMVIDEO_INT7F=1        interrupt vector 7Fh is in use
//   KV_PICTURE_PNG=PATH       a file (each picture replaces it) or a folder
//                             (picture-001.png, picture-002.png, ...)
//   KV_PICTURE_WINDOW=1       open the picture window

#include <chrono>
#include <memory>
#include <string>

#include "platform/screen/keyboard.h"
#include "platform/video/scanout.h"
#include "platform/video/sim_adapter.h"

namespace kv::video {

class PictureWindow {
 public:
  virtual ~PictureWindow() = default;
  virtual bool Open(uint16_t width, uint16_t height) = 0;
  virtual void Show(const RgbImage& image) = 0;
  // Enter, Esc or a mouse button release in the window.
  virtual bool PollKey(KeyEvent& key) = 0;
  virtual void Close() = 0;
};

// The window of this build: nullptr (with the reason) when it was built
// without one or no display can be opened.
std::unique_ptr<PictureWindow> MakePictureWindow(std::string& error);

struct PictureSettings {
  std::string pngPath;  // empty: no PNG
  bool window = false;
};

class PictureOutput : public DisplayObserver {
 public:
  PictureOutput(SimAdapter& adapter, PictureSettings settings,
                std::unique_ptr<PictureWindow> window = nullptr);
  ~PictureOutput() override;

  void GraphicsOn(const ModeInfo& mode) override;
  void Changed() override;
  void GraphicsOff() override;

  bool PollKey(KeyEvent& key);
  bool WindowOpen() const { return windowOpen_; }
  // The PNG files written so far, and the last error (empty when none).
  int PicturesWritten() const { return written_; }
  const std::string& LastError() const { return error_; }
  const std::string& LastPath() const { return lastPath_; }

 private:
  std::string NextPngPath() const;
  void Refresh();

  SimAdapter& adapter_;
  PictureSettings settings_;
  std::unique_ptr<PictureWindow> window_;
  bool windowOpen_ = false;
  std::chrono::steady_clock::time_point lastRefresh_{};
  int changes_ = 0;
  int written_ = 0;
  std::string error_;
  std::string lastPath_;
};

// The adapter, its picture output and the key source that feeds the
// window's keys to the keyboard, as the settings ask for.
struct VideoSystem {
  std::unique_ptr<SimAdapter> adapter;
  std::unique_ptr<PictureOutput> output;
};

// Reads the settings; an unknown model or a bad number is reported in
// `error` and the default is used.
SimOptions SimOptionsFromEnvironment(std::string& error);
PictureSettings PictureSettingsFromEnvironment();
std::unique_ptr<VideoSystem> OpenVideoSystem(std::string& error);

// Puts the window's keys in front of the keyboard's source.
void FeedPictureKeys(Keyboard& keyboard, PictureOutput& output);

}  // namespace kv::video
