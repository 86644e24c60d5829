#pragma once
// The screen pieces the reader and the QuickScan tagger share: the area
// their windows take (over the menu bar, up to the row above the last) and
// the key hints on the last row.

#include <memory>
#include <string>
#include <string_view>

#include "platform/kit/command_processor.h"
#include "platform/kit/window.h"

namespace kv {

// Columns 2 to W - 1, rows 3 to H - 2: framed, the window covers rows 2 to
// H - 1.
Rect ReaderArea();

// The last row holds the keys of the window in use: the text in the
// banner attributes, where 01h switches to the key colour and back. What
// stood there comes back when the hints go.
class KeyHints {
 public:
  KeyHints();
  void Show(std::string_view text);

 private:
  std::unique_ptr<Window> row_;
};

// Binds a letter in both cases.
void BindLetter(CommandProcessor& processor, char letter, uint8_t command);

}  // namespace kv
