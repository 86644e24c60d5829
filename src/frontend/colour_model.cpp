/*
 * Holds the colour edits apart from the live sets until they are accepted. The constructor copies
 * live sets 1 and 2, Apply moves the selection or changes the selected attribute, and Commit
 * copies both sets back. Set, pair and the monochrome flag together say which attribute Attribute
 * reads and SetAttribute writes.
 */
#include "frontend/colour_model.h"

namespace kv {

namespace {

constexpr std::string_view kPairNames[ColourSet::kPairs] = {
    "Text",
    "Emphasised text",
    "Frame",
    "Title on the frame",
    "Shadow",
    "Highlighted text",
    "Prompt",
    "Prompt being edited",
    "Protected prompt",
    "Field",
    "Field being edited",
    "Protected field",
    "Scroll bar",
    "Scroll bar slider",
    "Mouse boxes on the frame",
    "Marked text in editors",
    "Place markers in editors",
    "Field delimiter",
    "Delimiter being edited",
    "Protected delimiter",
    "Chosen item",
    "Item",
    "Marked item",
    "Chosen marked item",
    "More marks",
    "Menu item",
    "Menu hot letter",
    "Highlighted menu item",
    "Highlighted hot letter",
    "Disabled item",
    "Mouse cursor",
};

}  // namespace

// A pair outside 0 to 30 gives an empty name.
std::string_view ColourPairName(int pair) {
  return pair >= 0 && pair < ColourSet::kPairs ? kPairNames[pair] : std::string_view();
}

std::string_view ColourPairUse(int set, int pair) {
  if (set == 1 && pair == 0) return "also the cleared desktop";
  if (set == 1 && pair == 6) return "also the yes/no question bar";
  if (set == 2 && pair == 0) return "also the bottom line and the banner";
  if (set == 2 && pair == 7) return "also the banner's highlight";
  if (set == 2 && pair == 30) return "also the banner's fourth colour";
  return {};
}

ColourModel::ColourModel() : sets_{LiveColourSet(1), LiveColourSet(2)} {}

uint8_t ColourModel::AttributeOf(int pair) const { return Working(set_).Attribute(pair, mono_); }

uint8_t ColourModel::Attribute() const { return AttributeOf(pair_); }

// SetPair takes both values of a pair, so the one not being edited is passed back as it stands.
void ColourModel::SetAttribute(uint8_t attr) {
  ColourSet& s = sets_[static_cast<size_t>(set_ - 1)];
  if (mono_) s.SetPair(pair_, s.Colour(pair_), attr);
  else s.SetPair(pair_, attr, s.Mono(pair_));
}

void ColourModel::Apply(ColourEdit edit) {
  const uint8_t a = Attribute();
  // The low four bits are the foreground and the high four the background: 1Fh is foreground 15 on
  // background 1.
  const uint8_t fg = a & 0x0F, bg = a >> 4;
  switch (edit) {
    case ColourEdit::kNextPair: pair_ = (pair_ + 1) % ColourSet::kPairs; break;
    // Adding one less than the number of pairs steps back without going negative: 0 becomes 30.
    case ColourEdit::kPrevPair: pair_ = (pair_ + ColourSet::kPairs - 1) % ColourSet::kPairs; break;
    case ColourEdit::kNextForeground: SetAttribute(static_cast<uint8_t>((bg << 4) | ((fg + 1) & 0x0F))); break;
    // Adding 15 and masking steps back by one within four bits, so 0 becomes 15 and the background
    // is not disturbed.
    case ColourEdit::kPrevForeground: SetAttribute(static_cast<uint8_t>((bg << 4) | ((fg + 15) & 0x0F))); break;
    case ColourEdit::kNextBackground: SetAttribute(static_cast<uint8_t>((((bg + 1) & 0x0F) << 4) | fg)); break;
    case ColourEdit::kPrevBackground: SetAttribute(static_cast<uint8_t>((((bg + 15) & 0x0F) << 4) | fg)); break;
    case ColourEdit::kOtherSet: set_ = set_ == 1 ? 2 : 1; break;
    case ColourEdit::kOtherMember: mono_ = !mono_; break;
    case ColourEdit::kBuiltIn: SetAttribute(BuiltinColourSet(set_).Attribute(pair_, mono_)); break;
  }
}

bool ColourModel::Changed() const { return sets_[0] != LiveColourSet(1) || sets_[1] != LiveColourSet(2); }

bool ColourModel::Commit() const {
  // The comparison must come before the copying; afterwards the sets would be equal.
  const bool changed = Changed();
  LiveColourSet(1) = sets_[0];
  LiveColourSet(2) = sets_[1];
  return changed;
}

}  // namespace kv
