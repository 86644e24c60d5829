/*
 * Works out the area the reading windows share and keeps a one-row hint window on the last screen
 * row. KeyHints creates its window undrawn, draws it at the first Show and overwrites the whole
 * row at each later one.
 */
#include "frontend/reader/reader_screen.h"

#include "platform/screen/screen.h"
#include "shared/text.h"
#include "shared/ui/furniture.h"
#include "shared/ui/ui_state.h"

namespace kv {

Rect ReaderArea() {
  const Screen& s = TheScreen();
  return Rect{2, 3, s.Cols() - 1, s.Rows() - 2};
}

KeyHints::KeyHints() {
  const Screen& s = TheScreen();
  row_ = std::make_unique<Window>(Rect{1, s.Rows(), s.Cols(), s.Rows()}, SetColours(2), kDefaultWindowOptions);
}

void KeyHints::Show(std::string_view text) {
  if (row_->Status() != 0) return;
  if (!row_->IsShown() && !row_->Draw()) return;
  std::string line(text);
  // Switch bytes take no column, so the padding grows by their count: 80 columns and 4 switches
  // make 84 bytes.
  line.resize(static_cast<size_t>(row_->Width() + AttributeSwitchCount(line)), ' ');
  row_->WriteSwitching(1, 1, line, BannerAttributes());
}

void BindLetter(CommandProcessor& processor, char letter, uint8_t command) {
  const char lower = static_cast<char>(letter | 0x20);
  const char upper = static_cast<char>(letter & ~0x20);
  processor.Bind(static_cast<uint8_t>(lower), command);
  processor.Bind(static_cast<uint8_t>(upper), command);
}

}  // namespace kv
