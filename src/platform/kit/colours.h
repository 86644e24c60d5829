#pragma once
// A window's colour set: 31 attribute pairs, 62 bytes. Pair k is byte 2k,
// the attribute on a colour screen, and byte 2k+1, the one on a monochrome
// screen; Attr(k) picks by the monochrome switch. The roles below are the
// kit's order of pairs; the system's colour sets are stored in this order.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "platform/screen/attributes.h"

namespace kv {

enum ColourRole : int {
  kTextPair = 0,              // ordinary text in a window
  kEmphasisPair = 1,          // emphasised text
  kFramePair = 2,             // the frame
  kTitlePair = 3,             // titles and footers on the frame
  kShadowPair = 4,            // the shadow a window casts
  kHighlightPair = 5,         // highlighted text
  kPromptPair = 6,            // prompts of fields and questions
  kSelectedPromptPair = 7,    // the prompt of the field being edited
  kProtectedPromptPair = 8,   // prompts of fields that cannot be edited
  kFieldPair = 9,             // field contents
  kSelectedFieldPair = 10,    // the field being edited
  kProtectedFieldPair = 11,   // fields that cannot be edited
  kScrollBarPair = 12,        // the scroll bar
  kSliderPair = 13,           // its slider
  kHotSpotPair = 14,          // mouse boxes on the frame
  kBlockPair = 15,            // marked text in editors
  kMarkerPair = 16,           // place markers in editors
  kDelimiterPair = 17,        // field delimiters
  kSelectedDelimiterPair = 18,
  kProtectedDelimiterPair = 19,
  kSelectedItemPair = 20,     // the chosen item of a pick list
  kItemPair = 21,             // other pick-list items
  kMarkedItemPair = 22,       // marked items of a pick list
  kSelectedMarkedItemPair = 23,
  kMoreMarkPair = 24,         // a pick list's "more" marks
  kMenuItemPair = 25,         // menu items
  kMenuHotKeyPair = 26,       // the hot letter of a menu item
  kSelectedMenuItemPair = 27, // the highlighted menu item
  kSelectedHotKeyPair = 28,   // its hot letter
  kDisabledItemPair = 29,     // items that cannot be chosen
  kMouseCursorPair = 30,      // the mouse cursor
  kColourPairCount = 31,
};

struct ColourPairs {
  std::array<uint8_t, 2 * kColourPairCount> bytes{};

  ColourPairs() { bytes.fill(0x07); }
  // From the 62 bytes of a stored colour set.
  static ColourPairs FromBytes(std::span<const uint8_t, 2 * kColourPairCount> p) {
    ColourPairs c;
    std::copy(p.begin(), p.end(), c.bytes.begin());
    return c;
  }
  uint8_t Colour(int pair) const { return bytes[2 * pair]; }
  uint8_t Mono(int pair) const { return bytes[2 * pair + 1]; }
  uint8_t Attr(int pair) const { return ColorMono(Colour(pair), Mono(pair)); }
  void Set(int pair, uint8_t colour, uint8_t mono) {
    bytes[2 * pair] = colour;
    bytes[2 * pair + 1] = mono;
  }
};

}  // namespace kv
