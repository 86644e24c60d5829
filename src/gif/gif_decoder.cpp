#include "gif/gif_decoder.h"

#include <algorithm>
#include <cstring>

namespace kv {

GifByteSource GifMemorySource(const uint8_t* data, size_t size) {
  size_t at = 0;
  return [data, size, at](uint8_t* buf, size_t max) mutable {
    size_t n = std::min(max, size - at);
    if (n > 0) std::memcpy(buf, data + at, n);
    at += n;
    return n;
  };
}

GifDecoder::GifDecoder(GifByteSource source, GifSink& sink) : source_(std::move(source)), sink_(sink) {}

int GifDecoder::Refill() {
  if (ended_) return -1;
  size_t n = source_(buffer_, sizeof buffer_);
  if (n == 0) {
    ended_ = true;
    return -1;
  }
  pos_ = buffer_;
  end_ = buffer_ + std::min(n, sizeof buffer_);
  return *pos_++;
}

bool GifDecoder::SkipBytes(int n) {
  while (n > 0) {
    if (pos_ == end_) {
      if (Refill() < 0) return false;
      --n;
      continue;
    }
    int take = static_cast<int>(std::min<ptrdiff_t>(n, end_ - pos_));
    pos_ += take;
    n -= take;
  }
  return true;
}

bool GifDecoder::SkipSubBlocks() {
  for (;;) {
    int size = NextByte();
    if (size < 0) return false;
    if (size == 0) return true;
    if (!SkipBytes(size)) return false;
  }
}

int GifDecoder::ReadGifWord() {
  int lo = NextByte();
  int hi = NextByte();
  if (lo < 0 || hi < 0) return -1;
  return lo | hi << 8;
}

bool GifDecoder::ReadSignature(std::string* signature) {
  signature->clear();
  for (int i = 0; i < 6; ++i) {
    int b = NextByte();
    if (b < 0) return false;
    signature->push_back(static_cast<char>(b));
  }
  return true;
}

bool GifDecoder::ReadColourTable(int flags, GifColourTable* table) {
  table->present = (flags & 0x80) != 0;
  table->bits = (flags & 7) + 1;
  table->highest = (1 << table->bits) - 1;
  if (!table->present) return true;
  for (int i = 0; i < (table->highest + 1) * 3; ++i) {
    int b = NextByte();
    if (b < 0) return false;
    table->rgb[i] = static_cast<uint8_t>(b);
  }
  return true;
}

bool GifDecoder::ReadScreenDescriptor() {
  screen_.width = ReadGifWord();
  screen_.height = ReadGifWord();
  screen_.flags = NextByte();
  screen_.background = NextByte();
  screen_.aspect = NextByte();
  if (ended_) return false;
  return ReadColourTable(screen_.flags, &globalTable_);
}

bool GifDecoder::ReadImageDescriptor() {
  image_.left = ReadGifWord();
  image_.top = ReadGifWord();
  image_.width = ReadGifWord();
  image_.height = ReadGifWord();
  int flags = NextByte();
  if (ended_) return false;
  image_.interlaced = (flags & 0x40) != 0;
  image_.localTable = (flags & 0x80) != 0;
  return ReadColourTable(flags, &localTable_);
}

bool GifDecoder::SkipGifExtension() { return NextByte() >= 0 && SkipSubBlocks(); }

// Hands the finished row to the sink; false once the image has all its rows.
bool GifDecoder::FinishRow() {
  int y = rows_.Next();
  if (y >= 0) sink_.Row(y, row_, std::min(image_.width, kRowPixels));
  return --rowsLeft_ > 0;
}

GifResult GifDecoder::DecodeGifImage() {
  const int minSize = NextByte();
  if (minSize < 0) return GifResult::kSourceEnded;
  if (minSize < 2 || minSize > 8) return GifResult::kBadCodeSize;

  const int width = image_.width;
  rowsLeft_ = image_.height;
  // An image without pixels has nothing to draw (and no row to wrap at).
  if (width == 0 || rowsLeft_ == 0) return SkipSubBlocks() ? GifResult::kOk : GifResult::kSourceEnded;
  rows_.Start({image_.top, image_.height, image_.interlaced, display_.doubled, display_.screenHeight});

  const uint8_t* map = image_.localTable ? localMap_.data() : globalMap_.data();
  const int keep = std::min(width, kRowPixels);
  const int clear = 1 << minSize;
  const int endCode = clear + 1;
  const int firstFree = clear + 2;
  int codeSize = minSize + 1;
  int limit = 1 << codeSize;
  int nextFree = firstFree;
  // The previous code, -1 while there is none (at the start and after a
  // clear): then no entry can be added.
  int old = -1;
  int first = 0;  // first character of the previous code's string
  uint32_t bits = 0;
  int bitCount = 0;
  int blockLeft = 0;  // bytes left in the current data sub-block
  int column = 0;

  for (;;) {
    while (bitCount < codeSize) {
      if (blockLeft == 0) {
        int size = NextByte();
        if (size < 0) return GifResult::kSourceEnded;
        // The data ends before its end code: the image ends here.
        if (size == 0) return GifResult::kOk;
        blockLeft = size;
      }
      int b = NextByte();
      if (b < 0) return GifResult::kSourceEnded;
      --blockLeft;
      bits |= static_cast<uint32_t>(b) << bitCount;
      bitCount += 8;
    }
    const int code = static_cast<int>(bits & static_cast<uint32_t>(limit - 1));
    bits >>= codeSize;
    bitCount -= codeSize;

    if (code == clear) {
      codeSize = minSize + 1;
      limit = 1 << codeSize;
      nextFree = firstFree;
      old = -1;
      continue;
    }
    if (code == endCode) break;

    // The string is unwound onto the stack last character first. Every entry's
    // prefix is a lower code, so the stack holds at most one character per
    // entry plus two: it cannot overflow.
    uint8_t* sp = stack_;
    if (old < 0) {
      // Only a single character can open the string table.
      if (code > endCode) return GifResult::kCorrupt;
      first = code;
      *sp++ = static_cast<uint8_t>(code);
    } else {
      // Entries at and above the next free one are left from before the last
      // clear (or were never made): a stream that uses them is corrupt.
      if (code > nextFree) return GifResult::kCorrupt;
      int c = code;
      if (c == nextFree) {
        *sp++ = static_cast<uint8_t>(first);
        c = old;
      }
      while (c >= firstFree) {
        *sp++ = suffix_[c];
        c = prefix_[c];
      }
      first = c;
      *sp++ = static_cast<uint8_t>(c);
      // A full table takes no more entries until the next clear; the codes
      // stay 12 bits wide meanwhile.
      if (nextFree < kMaxCodes) {
        prefix_[nextFree] = static_cast<uint16_t>(old);
        suffix_[nextFree] = static_cast<uint8_t>(first);
        ++nextFree;
        if (nextFree == limit && codeSize < 12) {
          ++codeSize;
          limit <<= 1;
        }
      }
    }
    old = code;

    // Pop the string into the row; columns wrap at the image width, and only
    // the first 2048 of a row are kept.
    while (sp > stack_) {
      int run = std::min(static_cast<int>(sp - stack_), width - column);
      if (column + run <= keep) {
        uint8_t* dst = row_ + column;
        for (int i = 0; i < run; ++i) dst[i] = map[*--sp];
      } else {
        for (int i = 0; i < run; ++i) {
          uint8_t px = map[*--sp];
          if (column + i < keep) row_[column + i] = px;
        }
      }
      column += run;
      if (column == width) {
        column = 0;
        if (!FinishRow()) goto done;  // every row is drawn; what follows is not
      }
    }
  }
done:
  // Whatever the image's data holds after its end is skipped to the empty
  // sub-block, so no stray byte is taken for the next block.
  if (!SkipBytes(blockLeft) || !SkipSubBlocks()) return GifResult::kSourceEnded;
  return GifResult::kOk;
}

void GifDecoder::LoadPaletteFor(const GifImageInfo& image) {
  if (image.localTable) {
    MapGifColours(localTable_, display_.colours, &localPalette_, &localMap_);
    sink_.Palette(localPalette_);
    localInForce_ = true;
  } else if (localInForce_) {
    // The global colours come back for an image that has none of its own.
    localInForce_ = false;
    if (globalTable_.present) sink_.Palette(globalPalette_);
  }
}

GifResult GifDecoder::DecodePicture() {
  if (!ReadScreenDescriptor()) return GifResult::kSourceEnded;
  display_ = sink_.Screen(screen_);
  if (display_.colours == 0) return GifResult::kNoDisplay;
  localInForce_ = false;
  if (globalTable_.present) {
    MapGifColours(globalTable_, display_.colours, &globalPalette_, &globalMap_);
    sink_.Palette(globalPalette_);
  } else {
    DefaultColourMap(&globalMap_);
  }
  for (;;) {
    int b = NextByte();
    if (b < 0) return GifResult::kSourceEnded;
    if (b == ',') {
      if (!ReadImageDescriptor()) return GifResult::kSourceEnded;
      sink_.StartImage(image_);
      LoadPaletteFor(image_);
      GifResult r = DecodeGifImage();
      if (r != GifResult::kOk) return r;
    } else if (b == '!') {
      if (!SkipGifExtension()) return GifResult::kSourceEnded;
    } else if (b == ';') {
      return GifResult::kOk;
    }
    // Any other byte between blocks is skipped.
  }
}

GifResult GifDecoder::DecodeStream() {
  std::string signature;
  if (!ReadSignature(&signature)) return GifResult::kSourceEnded;
  if (!IsGifSignature(signature)) return GifResult::kBadSignature;
  return DecodePicture();
}

bool IsGifSignature(const std::string& s) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return s.size() == 6 && s.compare(0, 3, "GIF") == 0 && digit(s[3]) && digit(s[4]) && s[5] >= 'a' &&
         s[5] <= 'z';
}

}  // namespace kv
