/*
 * Turns the simulated adapter's mode changes and memory writes into frames a person can see. The
 * adapter calls its observer when graphics start, when something visible changes and when graphics
 * end; the frame is scanned out from there, shown if a window opened, and saved as a PNG at the
 * end. The remaining functions read the environment, build the adapter before the output that
 * refers to it, and chain the window's keys ahead of the keyboard's own source. Since the output
 * keeps a plain reference, the adapter has to outlive it.
 */
#include "platform/video/picture_output.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/dos/files.h"

namespace kv::video {

namespace {

// The window shows the frame at most this often while rows arrive.
constexpr auto kRefreshEvery = std::chrono::milliseconds(40);

class PictureKeySource : public KeySource {
 public:
  // Owns the wrapped source, which may be null, but only refers to the output, so the output must
  // live as long as this source is polled.
  PictureKeySource(std::unique_ptr<KeySource> inner, PictureOutput& output)
      : inner_(std::move(inner)), output_(output) {}
  bool Poll(KeyEvent& key) override {
    // The window is asked first; its PollKey also refreshes the picture, so a program waiting for
    // a key keeps the window current.
    if (output_.PollKey(key)) return true;
    return inner_ && inner_->Poll(key);
  }
  // Input that has run out does not end the keys while a window is open, because Enter or Esc can
  // still come from there.
  bool Ended() const override { return (!inner_ || inner_->Ended()) && !output_.WindowOpen(); }

 private:
  std::unique_ptr<KeySource> inner_;
  PictureOutput& output_;
};

// Leading blanks, a "+" and a hexadecimal "0x" are let pass, as in "101, 103".
bool ParseNumber(const std::string& text, unsigned long max, unsigned long& value, int base = 10) {
  // from_chars accepts neither blanks, "+" nor "0x", so they are peeled off here; anything left
  // after the digits, even a trailing blank, makes the parse fail.
  std::string_view s(text);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size() && value <= max;
}

bool IsOn(const std::string& v) { return v == "1" || v == "yes" || v == "on" || v == "true"; }

}  // namespace

PictureOutput::PictureOutput(SimAdapter& adapter, PictureSettings settings,
                             std::unique_ptr<PictureWindow> window)
    : adapter_(adapter), settings_(std::move(settings)), window_(std::move(window)) {
  adapter_.SetObserver(this);
}

PictureOutput::~PictureOutput() {
  // A program that ends while still in a graphics mode gets its last picture shown and saved here,
  // before the observer is detached.
  if (adapter_.Graphics()) GraphicsOff();
  adapter_.SetObserver(nullptr);
}

void PictureOutput::GraphicsOn(const ModeInfo& mode) {
  // If opening fails, windowOpen_ stays false and the PNG side goes on alone.
  if (window_ && !windowOpen_) windowOpen_ = window_->Open(mode.width, mode.height);
  changes_ = 0;
  lastRefresh_ = std::chrono::steady_clock::now();
  if (windowOpen_) window_->Show(ScanOut(adapter_));
}

void PictureOutput::Changed() {
  if (!windowOpen_) return;
  // Looking at the clock for every byte written would cost more than the
  // write itself.
  if (++changes_ % 256 != 0) return;
  // Reached at the 256th, 512th and so on change since graphics began. A row copied by WriteBlock
  // counts as one change; what falls between two checks is shown by PollKey or GraphicsOff.
  if (std::chrono::steady_clock::now() - lastRefresh_ >= kRefreshEvery) Refresh();
}

void PictureOutput::Refresh() {
  window_->Show(ScanOut(adapter_));
  lastRefresh_ = std::chrono::steady_clock::now();
}

std::string PictureOutput::NextPngPath() const {
  const std::string& p = settings_.pngPath;
  std::error_code ec;
  // A trailing slash means a folder even if none exists yet; the error_code form keeps a failed
  // lookup from throwing.
  if (!p.empty() && (p.back() == '/' || std::filesystem::is_directory(p, ec))) {
    // Takes the first free number, so pictures of earlier runs stay: with 001 and 002 present the
    // next is 003.
    for (int n = 1;; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "picture-%03d.png", n);
      std::string path = AddDirSep(p) + name;
      if (!std::filesystem::exists(path, ec)) return path;
    }
  }
  return p;
}

void PictureOutput::GraphicsOff() {
  // SetMode calls this before it changes the mode or clears memory, so the scan still sees the
  // finished picture.
  RgbImage image = ScanOut(adapter_);
  if (windowOpen_) {
    window_->Show(image);
    window_->Close();
    windowOpen_ = false;
  }
  if (settings_.pngPath.empty() || image.Empty()) return;
  const std::string path = NextPngPath();
  std::string error;
  if (WritePng(path, image, error)) {
    ++written_;
    lastPath_ = path;
    error_.clear();
  } else {
    error_ = error;
    std::fprintf(stderr, "picture not saved: %s\n", error.c_str());
  }
}

bool PictureOutput::PollKey(KeyEvent& key) {
  if (!windowOpen_) return false;
  if (std::chrono::steady_clock::now() - lastRefresh_ >= kRefreshEvery) Refresh();
  return window_->PollKey(key);
}

SimOptions SimOptionsFromEnvironment(std::string& error) {
  SimOptions o;
  std::ostringstream problems;
  if (std::string model = GetEnv("KVSIMVIDEO"); !model.empty()) {
    if (auto m = SimModelFromName(model)) {
      o.model = *m;
    } else {
      problems << "KVSIMVIDEO: unknown adapter \"" << model << "\"; ";
    }
  }
  if (std::string modes = GetEnv("KVSIMVIDEO_MODES"); !modes.empty()) {
    std::vector<uint16_t> list;
    std::stringstream in(modes);
    std::string item;
    bool ok = true;
    while (std::getline(in, item, ',')) {
      unsigned long v = 0;
      // One bad or empty item, as in "101,,103", rejects the whole list and the default modes
      // stay.
      if (!ParseNumber(item, 0x105, v, 16) || v < 0x100) {
        ok = false;
        break;
      }
      list.push_back(static_cast<uint16_t>(v));
    }
    if (ok) {
      o.vesaModes = list;
    } else {
      problems << "KVSIMVIDEO_MODES: \"" << modes << "\" is not a list of modes 100 to 105; ";
    }
  }
  if (std::string gran = GetEnv("KVSIMVIDEO_GRAN"); !gran.empty()) {
    unsigned long v = 0;
    // A power of two shares no bit with its predecessor: 4 & 3 is 0, but 6 & 5 is 4. Zero would
    // pass that test, hence v > 0.
    if (ParseNumber(gran, 64, v) && v > 0 && (v & (v - 1)) == 0) {
      o.vesaGranularityKb = static_cast<uint16_t>(v);
    } else {
      problems << "KVSIMVIDEO_GRAN: \"" << gran << "\" is not a power of two from 1 to 64; ";
    }
  }
  o.vesaBios = IsOn(GetEnv("KVSIMVIDEO_VESA"));
  o.int7fHooked = IsOn(GetEnv("KVSIMVIDEO_INT7F"));
  error = problems.str();
  // Each problem ends in "; ", so the last two characters are cut.
  if (!error.empty()) error.resize(error.size() - 2);
  return o;
}

PictureSettings PictureSettingsFromEnvironment() {
  PictureSettings s;
  s.pngPath = GetEnv("KV_PICTURE_PNG");
  s.window = IsOn(GetEnv("KV_PICTURE_WINDOW"));
  return s;
}

std::unique_ptr<VideoSystem> OpenVideoSystem(std::string& error) {
  auto system = std::make_unique<VideoSystem>();
  // This call overwrites error, so it has to run before the window's reason is appended below.
  system->adapter = std::make_unique<SimAdapter>(SimOptionsFromEnvironment(error));
  PictureSettings settings = PictureSettingsFromEnvironment();
  std::unique_ptr<PictureWindow> window;
  if (settings.window) {
    std::string why;
    window = MakePictureWindow(why);
    if (!window) error += (error.empty() ? "" : "; ") + ("no picture window: " + why);
  }
  system->output = std::make_unique<PictureOutput>(*system->adapter, settings, std::move(window));
  return system;
}

void FeedPictureKeys(Keyboard& keyboard, PictureOutput& output) {
  // ReleaseSource runs first, as the argument, so the old source moves into the wrapper before
  // SetSource installs it.
  keyboard.SetSource(std::make_unique<PictureKeySource>(keyboard.ReleaseSource(), output));
}

}  // namespace kv::video
