#pragma once
// A sink that keeps everything the decoder hands over, and the expected
// dumps of the fixture pictures (as giflib decodes them).

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gif/gif_decoder.h"
#include "gif/gif_writer.h"

namespace kv::giftest {

struct RecordingSink : GifSink {
  GifDisplay display;  // what Screen answers
  std::vector<std::string> events;  // "screen", "palette", "image" in order
  GifScreenInfo screen;
  std::vector<GifPalette> palettes;
  std::vector<GifImageInfo> images;
  // Per image: screen row -> the pixels handed over for it, each time.
  std::vector<std::map<int, std::vector<std::vector<uint8_t>>>> rows;

  GifDisplay Screen(const GifScreenInfo& s) override {
    events.push_back("screen");
    screen = s;
    return display;
  }
  void Palette(const GifPalette& p) override {
    events.push_back("palette");
    palettes.push_back(p);
  }
  void StartImage(const GifImageInfo& image) override {
    events.push_back("image");
    images.push_back(image);
    rows.emplace_back();
  }
  void Row(int y, const uint8_t* pixels, int count) override {
    EXPECT_FALSE(rows.empty()) << "a row before any image";
    if (rows.empty()) return;
    EXPECT_GE(count, 0);
    EXPECT_LE(count, GifDecoder::kRowPixels);
    rows.back()[y].emplace_back(pixels, pixels + count);
  }

  // Image n's rows from its top, each handed over exactly once; a row never
  // handed over is empty.
  std::vector<std::vector<uint8_t>> Raster(size_t n) const {
    std::vector<std::vector<uint8_t>> out;
    if (n >= images.size()) {
      ADD_FAILURE() << "no image " << n;
      return out;
    }
    out.resize(images[n].height);
    for (const auto& [y, got] : rows[n]) {
      int r = y - images[n].top;
      EXPECT_EQ(got.size(), 1u) << "row " << y << " of image " << n << " handed over " << got.size() << " times";
      if (r < 0 || r >= images[n].height) {
        ADD_FAILURE() << "row " << y << " lies outside image " << n;
        continue;
      }
      out[r] = got.front();
    }
    return out;
  }
  size_t RowCount(size_t n) const { return n < rows.size() ? rows[n].size() : 0; }
};

inline GifResult Decode(const std::vector<uint8_t>& bytes, RecordingSink& sink) {
  GifDecoder decoder(GifMemorySource(bytes.data(), bytes.size()), sink);
  return decoder.DecodeStream();
}

// Rows of width x height pixels.
inline std::vector<std::vector<uint8_t>> Rows(const std::vector<uint8_t>& pixels, int width, int height) {
  std::vector<std::vector<uint8_t>> out;
  for (int y = 0; y < height; ++y) out.emplace_back(pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
  return out;
}

struct DumpImage {
  GifImageInfo info;
  std::vector<uint8_t> local;  // r, g, b of each entry
  std::vector<std::vector<uint8_t>> rows;
};

struct Dump {
  int width = 0, height = 0;
  std::vector<uint8_t> global;
  std::vector<DumpImage> images;
};

// Reads a fixture's expected dump (the format gifdump.c prints).
Dump ReadDump(const std::string& text);

// The fixture folder's file, read whole.
std::vector<uint8_t> FixtureBytes(const std::string& name);
std::string FixtureText(const std::string& name);

}  // namespace kv::giftest
