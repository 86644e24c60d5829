#pragma once
// The colour selection's working state: copies of the live colour sets 1
// and 2, the pair being edited and which of its two values (the colour or
// the monochrome attribute), and the edits the keys make. The screen draws
// from it; the live sets change only when the user accepts.

#include <array>
#include <cstdint>
#include <string_view>

#include "shared/config/colour_sets.h"

namespace kv {

enum class ColourEdit {
  kNextPair,
  kPrevPair,
  kNextForeground,
  kPrevForeground,
  kNextBackground,
  kPrevBackground,
  kOtherSet,     // set 1 <-> set 2
  kOtherMember,  // colour <-> monochrome value
  kBuiltIn,      // the pair's built-in value
};

// What each of the 31 pairs is for.
std::string_view ColourPairName(int pair);
// What a pair of a set also colours in the program's own screens (empty
// when nothing more than the kit's role).
std::string_view ColourPairUse(int set, int pair);

class ColourModel {
 public:
  // Starts from the live sets 1 and 2.
  ColourModel();

  void Apply(ColourEdit edit);

  int Set() const { return set_; }    // 1 or 2
  int Pair() const { return pair_; }  // 0..30
  bool Mono() const { return mono_; } // editing the monochrome values
  const ColourSet& Working(int set) const { return sets_[static_cast<size_t>(set - 1)]; }
  // The attribute being edited.
  uint8_t Attribute() const;
  // The attribute of a pair of the set being edited, by the member edited.
  uint8_t AttributeOf(int pair) const;
  // A working set differs from the live one.
  bool Changed() const;
  // Copies the working sets into the live sets 1 and 2; true when that
  // changed them.
  bool Commit() const;

 private:
  void SetAttribute(uint8_t attr);

  std::array<ColourSet, 2> sets_;
  int set_ = 1;
  int pair_ = 0;
  bool mono_ = false;
};

}  // namespace kv
