/*
 * Holds a position over a list of lines, the top line counted from 1 and the left column from 0,
 * and moves it by commands. A move may overshoot; Clamp() then pulls it back, so each change of
 * position or view size ends inside the text. The text drawn and the position shown are worked out
 * from that state when asked for.
 */
#include "platform/kit/textview_model.h"

#include <algorithm>

#include "platform/kit/commands.h"

namespace kv {

TextViewModel::TextViewModel(int rows, int cols) : rows_(std::max(1, rows)), cols_(std::max(1, cols)) {}

void TextViewModel::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  widest_ = 0;
  for (const std::string& l : lines_) widest_ = std::max(widest_, static_cast<int>(l.size()));
  top_ = 1;
  left_ = 0;
}

void TextViewModel::SetView(int rows, int cols) {
  rows_ = std::max(1, rows);
  cols_ = std::max(1, cols);
  Clamp();
}

int TextViewModel::Bottom() const { return std::min(LineCount(), top_ + rows_ - 1); }

// With 340 lines and 20 rows this is 321. A text shorter than the view gives 1, which also keeps
// Clamp()'s upper bound from falling below its lower one.
int TextViewModel::MaxTop() const { return std::max(1, LineCount() - rows_ + 1); }

int TextViewModel::MaxLeft() const { return std::max(0, widest_ - cols_); }

void TextViewModel::SetTop(int line) {
  top_ = line;
  Clamp();
}

void TextViewModel::Clamp() {
  top_ = std::clamp(top_, 1, MaxTop());
  left_ = std::clamp(left_, 0, MaxLeft());
}

bool TextViewModel::HandleCommand(uint16_t command) {
  switch (command) {
    case kCmdUp: --top_; break;
    case kCmdDown: ++top_; break;
    case kCmdPageUp: top_ -= rows_; break;
    case kCmdPageDown: top_ += rows_; break;
    case kCmdHome:
    case kCmdTextStart:
      top_ = 1;
      left_ = 0;
      break;
    case kCmdEnd:
    case kCmdTextEnd:
      top_ = MaxTop();
      left_ = 0;
      break;
    case kCmdLeft: --left_; break;
    case kCmdRight: ++left_; break;
    default: return false;
  }
  Clamp();
  return true;
}

std::string TextViewModel::Visible(int row) const {
  std::string out;
  const int line = top_ + row - 1;
  if (row >= 1 && row <= rows_ && line >= 1 && line <= LineCount()) {
    const std::string& l = lines_[static_cast<size_t>(line - 1)];
    // substr() throws when it starts past the end, so a line scrolled wholly off to the left stays
    // empty and is padded below.
    if (static_cast<size_t>(left_) < l.size()) out = l.substr(static_cast<size_t>(left_), static_cast<size_t>(cols_));
  }
  out.resize(static_cast<size_t>(cols_), ' ');
  return out;
}

std::string TextViewModel::PositionText() const {
  std::string text = "Line " + std::to_string(LineCount() == 0 ? 0 : top_) + " of " + std::to_string(LineCount());
  if (left_ > 0) text += ", Col " + std::to_string(left_ + 1);
  return text;
}

}  // namespace kv
