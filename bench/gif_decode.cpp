// The GIF decoder against Debian's giflib on the same pictures in memory:
// large ones encoded by giflib itself (a photo-like gradient, noise that
// keeps clearing the table, a flat 16-colour drawing, an interlaced one) and
// the test fixtures made by other tools. Both write every row into a frame,
// and the frames must agree. Prints the times and ours / giflib per picture.
//   build/bench/gif_decode [FIXTURE_DIR]
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "gif/gif_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Picture {
  std::string name;
  Bytes bytes;
};

// The order in which a picture stores its rows.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // Interlacing stores the rows in four passes. For a height of 10 they are 0 8, then 4, then 2 6,
  // then 1 3 5 7 9, so each row comes up once; a pass that starts beyond the height adds nothing.
  const int first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int p = 0; p < 4; ++p) {
    for (int y = first[p]; y < height; y += step[p]) order.push_back(y);
  }
  return order;
}

// --- Encoding with giflib -------------------------------------------------

int WriteToVector(GifFileType* gif, const GifByteType* data, int n) {
  // UserData is the vector given to EGifOpen. Returning n tells giflib that everything was
  // written.
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// Takes pixels as palette indices in display order, width * height of them, each below 1 <<
// colourBits. The seed affects only the palette.
Bytes EncodeWithGiflib(int width, int height, int colourBits, bool interlaced, const std::vector<uint8_t>& pixels,
                       unsigned seed) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  std::mt19937 rnd(seed);
  std::vector<GifColorType> colours(1 << colourBits);
  for (GifColorType& c : colours) {
    c.Red = static_cast<GifByteType>(rnd());
    c.Green = static_cast<GifByteType>(rnd());
    c.Blue = static_cast<GifByteType>(rnd());
  }
  ColorMapObject* map = GifMakeMapObject(1 << colourBits, colours.data());
  EGifPutScreenDesc(gif, width, height, colourBits, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
  // giflib stores lines in the order they arrive, so an interlaced picture has to be handed over
  // already reordered.
  for (int y : RowOrder(height, interlaced)) {
    EGifPutLine(gif, const_cast<GifPixelType*>(pixels.data() + static_cast<size_t>(y) * width), width);
  }
  // Closing writes the end of the GIF, so out is complete only after this call.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

std::vector<Picture> MadePictures() {
  std::vector<Picture> out;
  // A fixed seed makes the same pictures on each run, which keeps their timings comparable.
  std::mt19937 rnd(41);
  {
    const int w = 1024, h = 768;
    std::vector<uint8_t> px(w * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The waves stay within 18 to 238 and the noise adds -4 to 4, so values run from about 14
        // to 242. The noise breaks up the long repeats a smooth gradient would give the
        // compressor.
        double v = 128 + 60 * std::sin(x / 70.0) + 50 * std::cos(y / 45.0 + x / 300.0);
        px[y * w + x] = static_cast<uint8_t>(std::clamp(v + static_cast<int>(rnd() % 9) - 4, 0.0, 255.0));
      }
    }
    out.push_back({"photo-like 1024x768, 256 colours", EncodeWithGiflib(w, h, 8, false, px, 1)});
    out.push_back({"the same interlaced", EncodeWithGiflib(w, h, 8, true, px, 1)});
  }
  {
    const int w = 640, h = 480;
    std::vector<uint8_t> px(w * h);
    for (uint8_t& p : px) p = static_cast<uint8_t>(rnd());
    out.push_back({"noise 640x480, 256 colours", EncodeWithGiflib(w, h, 8, false, px, 2)});
  }
  {
    const int w = 800, h = 600;
    std::vector<uint8_t> px(w * h);
    for (int y = 0; y < h; ++y) {
      // Tiles of 40 by 30 pixels. The exclusive or can reach 31, so the remainder brings it into a
      // 16-colour palette: x = 700, y = 90 gives 17 ^ 3 = 18, which becomes 2.
      for (int x = 0; x < w; ++x) px[y * w + x] = static_cast<uint8_t>(((x / 40) ^ (y / 30)) % 16);
    }
    out.push_back({"drawing 800x600, 16 colours", EncodeWithGiflib(w, h, 4, false, px, 3)});
  }
  return out;
}

std::vector<Picture> FixturePictures(const std::string& dir) {
  std::vector<Picture> out;
  // With an error code a folder that cannot be opened yields no pictures instead of an exception.
  std::error_code ec;
  std::vector<std::filesystem::path> names;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".gif") names.push_back(e.path());
  }
  // Directory order is unspecified; sorting keeps the table's rows in a stable order.
  std::sort(names.begin(), names.end());
  for (const auto& p : names) {
    std::ifstream in(p, std::ios::binary);
    out.push_back({"fixture " + p.filename().string(),
                   Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  return out;
}

// --- The two decoders, each into a frame of the screen's size --------------

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  void Resize(int w, int h) {
    width = w;
    height = h;
    // Zeroing matters for the comparison: pixels that no image covers are then equal in both
    // frames.
    pixels.assign(static_cast<size_t>(w) * h, 0);
  }
  // Clipped to the frame, as a display would.
  void Put(int x, int y, const uint8_t* px, int n) {
    // Rows outside the frame are dropped and long ones cut: with a width of 100, 20 pixels at x =
    // 90 keep 10. x is not checked for being negative, so callers must pass 0 or more.
    if (y < 0 || y >= height || x >= width) return;
    std::memcpy(pixels.data() + static_cast<size_t>(y) * width + x, px, std::min(n, width - x));
  }
};

// Receives our decoder's output. Row carries no horizontal position, so StartImage remembers the
// image's left edge for the rows that follow; y is used as a row of the screen. Palettes are
// ignored because the frames hold colour indices, not colours.
struct FrameSink : kv::GifSink {
  Frame* frame;
  int left = 0;
  explicit FrameSink(Frame* f) : frame(f) {}
  kv::GifDisplay Screen(const kv::GifScreenInfo& s) override {
    frame->Resize(s.width, s.height);
    return {256, s.height, false};
  }
  void Palette(const kv::GifPalette&) override {}
  void StartImage(const kv::GifImageInfo& im) override { left = im.left; }
  void Row(int y, const uint8_t* px, int n) override { frame->Put(left, y, px, n); }
};

// Ours keeps the first 2048 pixels of a row; beyond them the frames may differ.
bool SameKeptPixels(const Frame& a, const Frame& b) {
  if (a.width != b.width || a.height != b.height) return false;
  const int kept = std::min(a.width, kv::GifDecoder::kRowPixels);
  for (int y = 0; y < a.height; ++y) {
    // Rows lie a full width apart even when fewer pixels are compared: at a width of 3000 the step
    // is 3000 but only the kept part is checked.
    const size_t row = static_cast<size_t>(y) * a.width;
    if (std::memcmp(a.pixels.data() + row, b.pixels.data() + row, kept) != 0) return false;
  }
  return true;
}

bool DecodeOurs(const Bytes& b, Frame* frame) {
  FrameSink sink(frame);
  kv::GifDecoder decoder(kv::GifMemorySource(b.data(), b.size()), sink);
  return decoder.DecodeStream() == kv::GifResult::kOk;
}

struct MemoryInput {
  const Bytes* bytes;
  size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buf, int n) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  // Near the end this gives fewer bytes than asked for, which giflib takes as a read error, so a
  // truncated picture fails instead of reading past the vector.
  size_t take = std::min(static_cast<size_t>(n), in->bytes->size() - in->at);
  std::memcpy(buf, in->bytes->data() + in->at, take);
  in->at += take;
  return static_cast<int>(take);
}

// Walks the GIF record by record until the terminator. Once the file is open, failures set ok and
// break, so control still reaches DGifCloseFile.
bool DecodeGiflib(const Bytes& b, Frame* frame) {
  MemoryInput in{&b};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, ReadFromMemory, &error);
  if (!gif) return false;
  frame->Resize(gif->SWidth, gif->SHeight);
  std::vector<GifPixelType> line;
  GifRecordType type;
  bool ok = true;
  do {
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      ok = false;
      break;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) {
        ok = false;
        break;
      }
      const GifImageDesc& d = gif->Image;
      line.resize(d.Width);
      // giflib returns lines in stored order; RowOrder supplies the row each one belongs to, and
      // d.Top moves it from the image to the screen.
      for (int y : RowOrder(d.Height, d.Interlace)) {
        if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
          ok = false;
          break;
        }
        frame->Put(d.Left, d.Top + y, line.data(), d.Width);
      }
      // The break above leaves only the row loop, so this one is needed to stop reading records.
      if (!ok) break;
    } else if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
        ok = false;
        break;
      }
      // The extension's remaining blocks must be read to the end, or the next record type would be
      // taken from the middle of its data.
      while (ext && DGifGetExtensionNext(gif, &ext) == GIF_OK) {
      }
    }
  } while (type != TERMINATE_RECORD_TYPE);
  DGifCloseFile(gif, &error);
  return ok;
}

// Seconds for `reps` decodes, the best of five rounds.
template <typename F>
double Time(F decode, int reps) {
  // The fastest round is the one least disturbed by other work on the machine. The result covers
  // all reps, so callers divide by them.
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) decode();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fixtures = argc > 1 ? argv[1] : KV_GIF_FIXTURES;
  std::vector<Picture> pictures = MadePictures();
  for (Picture& p : FixturePictures(fixtures)) pictures.push_back(std::move(p));

  std::printf("%-48s %9s %12s %12s %7s\n", "picture", "bytes", "ours ms", "giflib ms", "ratio");
  double oursTotal = 0, giflibTotal = 0;
  bool allSame = true;
  for (const Picture& p : pictures) {
    Frame ours, theirs;
    // This untimed pass checks the output and gives the frame size from which the repeat count is
    // worked out.
    bool okOurs = DecodeOurs(p.bytes, &ours);
    bool okTheirs = DecodeGiflib(p.bytes, &theirs);
    bool same = okOurs && okTheirs && SameKeptPixels(ours, theirs);
    allSame = allSame && same;
    // About 50 MB of pixels per measurement, at least one decode.
    int reps = std::max(1, static_cast<int>(50e6 / std::max<size_t>(ours.pixels.size(), 1)));
    // For 1024x768, 50e6 / 786432 gives 63 decodes a round. A 10x10 picture would ask for 500000,
    // and the cap holds it to 20000.
    reps = std::min(reps, 20000);
    // Both decoders reuse one frame, so its memory is mostly allocated once and not on each timed
    // decode.
    Frame scratch;
    double a = Time([&] { DecodeOurs(p.bytes, &scratch); }, reps) / reps;
    double b = Time([&] { DecodeGiflib(p.bytes, &scratch); }, reps) / reps;
    oursTotal += a;
    giflibTotal += b;
    std::printf("%-48s %9zu %12.4f %12.4f %7.2f%s\n", p.name.c_str(), p.bytes.size(), a * 1e3, b * 1e3, a / b,
                same ? "" : "  FRAMES DIFFER");
  }
  // The last ratio divides the summed times, so slow pictures weigh more in it than quick ones.
  std::printf("%-48s %9s %12.4f %12.4f %7.2f\n", "all pictures, one decode each", "", oursTotal * 1e3,
              giflibTotal * 1e3, oursTotal / giflibTotal);
  std::printf("ratio = our time / giflib's time (below 1: ours is faster)\n");
  // A picture that either decoder rejects also counts as different, and the exit status of 1 lets
  // a script notice.
  return allSame ? 0 : 1;
}
