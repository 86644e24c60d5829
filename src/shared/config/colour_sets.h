#pragma once
// The three live colour sets. Each is 31 attribute pairs: byte 2k is the
// attribute of pair k on a colour screen, byte 2k+1 on a monochrome display.
// Sets 1 and 2 are stored in the configuration; set 3 lives only in memory.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kv {

class ColourSet {
 public:
  static constexpr int kPairs = 31;
  static constexpr size_t kSize = 2 * kPairs;

  ColourSet() { bytes_.fill(0); }
  explicit ColourSet(std::span<const uint8_t, kSize> bytes) { std::copy(bytes.begin(), bytes.end(), bytes_.begin()); }

  uint8_t Colour(int pair) const { return bytes_[2 * pair]; }
  uint8_t Mono(int pair) const { return bytes_[2 * pair + 1]; }
  uint8_t Attribute(int pair, bool mono) const { return mono ? Mono(pair) : Colour(pair); }
  void SetPair(int pair, uint8_t colour, uint8_t mono) {
    bytes_[2 * pair] = colour;
    bytes_[2 * pair + 1] = mono;
  }
  const uint8_t* Data() const { return bytes_.data(); }
  uint8_t* Data() { return bytes_.data(); }
  std::span<const uint8_t, kSize> Span() const { return bytes_; }
  bool operator==(const ColourSet&) const = default;

 private:
  std::array<uint8_t, kSize> bytes_;
};

// The built-in sets 1 to 3.
const ColourSet& BuiltinColourSet(int set);
// The live sets 1 to 3 of this program, built-in until the configuration is read.
ColourSet& LiveColourSet(int set);
// Puts the built-in values back into all three live sets.
void ResetLiveColourSets();

}  // namespace kv
