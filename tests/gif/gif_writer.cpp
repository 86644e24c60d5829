/*
 * Builds GIF byte streams in memory for the decoder's tests. Pixels go through LzwCodes, which
 * pairs each code with the width a decoder would read it at; ImageData then packs those codes into
 * sub-blocks, and GifWriter appends them after the image's descriptor and table. The writer's
 * calls append to one buffer and check no order, so the caller has to chain header, images and
 * trailer in file order.
 */
#include "gif/gif_writer.h"

#include <map>
#include <random>
#include <utility>

namespace kv::giftest {

namespace {

// Follows the code width as a decoder sees it: its table is one entry behind
// the encoder's, and it widens the codes when its next free entry reaches
// the current limit.
class WidthTracker {
 public:
  // Starts as if a clear code had just been read, so a stream without a leading clear gets the
  // right widths too. With a minimum code size of 8, the first 255 codes after a clear take 9 bits
  // and the 256th takes 10.
  explicit WidthTracker(int minCodeSize) : min_(minCodeSize) { Reset(); }
  int bits() const { return bits_; }
  void Saw(int code) {
    if (code == 1 << min_) {
      Reset();
      return;
    }
    // The first code after a clear has no predecessor to extend, so it adds no entry; that is what
    // keeps this table one behind the encoder's.
    if (hasOld_ && next_ < 4096) {
      ++next_;
      if (next_ == 1 << bits_ && bits_ < 12) ++bits_;
    }
    hasOld_ = true;
  }

 private:
  void Reset() {
    bits_ = min_ + 1;
    next_ = (1 << min_) + 2;
    hasOld_ = false;
  }
  int min_;
  int bits_ = 0;
  int next_ = 0;
  bool hasOld_ = false;
};

}  // namespace

// Pixels {1, 1, 1} with a minimum code size of 2 give 4, 1, 6, 5: clear, the first pixel, the new
// entry for the pair 1, 1, and the end code. Pixels must be below 1 << minCodeSize, or they would
// read as control codes.
std::vector<Code> LzwCodes(const std::vector<uint8_t>& pixels, const LzwOptions& o) {
  const int clear = 1 << o.minCodeSize;
  const int firstFree = clear + 2;
  std::vector<Code> out;
  WidthTracker width(o.minCodeSize);
  auto emit = [&](int code) {
    // The width is taken before Saw, because a code is read at the width the codes before it have
    // set; this holds for a clear as well.
    out.push_back({code, width.bits()});
    width.Saw(code);
  };
  std::map<std::pair<int, int>, int> table;
  int next = firstFree;
  int fullCodes = 0;
  int prefix = -1;
  if (o.leadingClear) emit(clear);
  for (uint8_t px : pixels) {
    if (prefix < 0) {
      prefix = px;
      continue;
    }
    auto it = table.find({prefix, px});
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      table[{prefix, px}] = next++;
      if (next == 4096 && o.clear == ClearRule::kWhenFull) {
        emit(clear);
        table.clear();
        next = firstFree;
      }
    } else if (o.clear == ClearRule::kDeferred && ++fullCodes >= o.deferredCodes) {
      // Counts codes sent after the table filled, not the one that filled it. The count is raised
      // before the comparison, so deferredCodes of 0 or 1 both clear after the first such code.
      emit(clear);
      table.clear();
      next = firstFree;
      fullCodes = 0;
    }
    // The pixel that ended the match starts the next string, also across a clear, so none is lost.
    prefix = px;
  }
  if (prefix >= 0) emit(prefix);
  emit(clear + 1);
  return out;
}

std::vector<Code> CodesAsRead(int minCodeSize, std::initializer_list<int> values) {
  std::vector<Code> out;
  WidthTracker width(minCodeSize);
  for (int v : values) {
    out.push_back({v, width.bits()});
    width.Saw(v);
  }
  return out;
}

// Codes 4, 1, 6, 5 at 3 bits each pack to 8C 0B, and the whole result is 02 02 8C 0B 00. blockSize
// must be 1 to 255: the count is a single byte, and 0 would never advance the loop.
std::vector<uint8_t> ImageData(int minCodeSize, const std::vector<Code>& codes, int blockSize, bool terminate) {
  std::vector<uint8_t> packed;
  uint32_t acc = 0;
  int count = 0;
  for (const Code& c : codes) {
    acc |= static_cast<uint32_t>(c.value & ((1 << c.bits) - 1)) << count;
    count += c.bits;
    while (count >= 8) {
      packed.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      count -= 8;
    }
  }
  if (count > 0) packed.push_back(static_cast<uint8_t>(acc));
  std::vector<uint8_t> out{static_cast<uint8_t>(minCodeSize)};
  for (size_t i = 0; i < packed.size(); i += blockSize) {
    size_t n = std::min(packed.size() - i, static_cast<size_t>(blockSize));
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), packed.begin() + i, packed.begin() + i + n);
  }
  if (terminate) out.push_back(0);
  return out;
}

int TableBits(size_t n) {
  int bits = 1;
  while ((size_t{1} << bits) < n) ++bits;
  return bits;
}

std::vector<Rgb> SomeColours(int n, unsigned seed) {
  std::mt19937 rnd(seed);
  std::vector<Rgb> out(n);
  for (Rgb& c : out) {
    c = {static_cast<uint8_t>(rnd()), static_cast<uint8_t>(rnd()), static_cast<uint8_t>(rnd())};
  }
  return out;
}

// Ten rows come out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. A pass whose first row is beyond the height
// adds nothing.
std::vector<uint8_t> InterlaceRows(const std::vector<uint8_t>& pixels, int width, int height) {
  std::vector<uint8_t> out;
  const int first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = first[pass]; y < height; y += step[pass]) {
      out.insert(out.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
    }
  }
  return out;
}

ImageSpec Spec(int left, int top, int width, int height, std::vector<uint8_t> pixels) {
  ImageSpec s;
  s.left = left;
  s.top = top;
  s.width = width;
  s.height = height;
  s.pixels = std::move(pixels);
  return s;
}

void GifWriter::Word(int v) {
  bytes_.push_back(static_cast<uint8_t>(v));
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

// Pads with black up to the power of two that the size field can express: 5 colours are written as
// 8 entries, 24 bytes.
void GifWriter::Table(const std::vector<Rgb>& table) {
  const size_t entries = size_t{1} << TableBits(table.size());
  for (size_t i = 0; i < entries; ++i) {
    Rgb c = i < table.size() ? table[i] : Rgb{};
    bytes_.insert(bytes_.end(), {c.r, c.g, c.b});
  }
}

GifWriter& GifWriter::Header(int width, int height, const std::vector<Rgb>& global, const std::string& signature) {
  bytes_.insert(bytes_.end(), signature.begin(), signature.end());
  Word(width);
  Word(height);
  bytes_.push_back(global.empty() ? 0 : static_cast<uint8_t>(0x80 | (TableBits(global.size()) - 1)));
  bytes_.push_back(0);  // background
  bytes_.push_back(0);  // aspect
  if (!global.empty()) Table(global);
  return *this;
}

GifWriter& GifWriter::Extension(uint8_t label, const std::vector<std::string>& blocks) {
  bytes_.push_back('!');
  bytes_.push_back(label);
  for (const std::string& b : blocks) {
    bytes_.push_back(static_cast<uint8_t>(b.size()));
    bytes_.insert(bytes_.end(), b.begin(), b.end());
  }
  bytes_.push_back(0);
  return *this;
}

GifWriter& GifWriter::Descriptor(int left, int top, int width, int height, uint8_t flags) {
  bytes_.push_back(',');
  Word(left);
  Word(top);
  Word(width);
  Word(height);
  bytes_.push_back(flags);
  return *this;
}

GifWriter& GifWriter::Image(const ImageSpec& im) {
  uint8_t flags = im.interlaced ? 0x40 : 0;
  // The low three bits hold the table bits less one, so an interlaced image with 4 local colours
  // gets 0xC1.
  if (!im.local.empty()) flags |= static_cast<uint8_t>(0x80 | (TableBits(im.local.size()) - 1));
  Descriptor(im.left, im.top, im.width, im.height, flags);
  if (!im.local.empty()) Table(im.local);
  // Rows are reordered before compression, since the LZW strings run on from one stored row to the
  // next.
  const std::vector<uint8_t> stored =
      im.interlaced ? InterlaceRows(im.pixels, im.width, im.height) : im.pixels;
  return Raw(ImageData(im.lzw.minCodeSize, LzwCodes(stored, im.lzw), im.blockSize));
}

GifWriter& GifWriter::Raw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

GifWriter& GifWriter::Trailer() {
  bytes_.push_back(';');
  return *this;
}

}  // namespace kv::giftest
