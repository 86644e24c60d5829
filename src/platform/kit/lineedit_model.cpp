/*
 * Applies editing commands to a text, a cursor and the first shown position. HandleCommand changes
 * the text or cursor, then Scroll moves the shown part until the cursor lies inside it. Visible
 * reads the result and changes nothing.
 */
#include "platform/kit/lineedit_model.h"

#include "platform/kit/commands.h"

namespace kv {

// A width of 0 becomes 1 because Scroll and CursorColumn subtract from width_ in unsigned
// arithmetic.
LineEditModel::LineEditModel(std::string_view text, size_t maxLength, size_t width)
    : text_(text.substr(0, maxLength)), maxLength_(maxLength), width_(width == 0 ? 1 : width) {
  cursor_ = text_.size();
  Scroll();
}

EditResult LineEditModel::HandleCommand(uint16_t command, uint16_t key) {
  // Any command uses up the first-key state, even one that does nothing, so typing after a cursor
  // move inserts instead of replacing.
  bool first = !edited_;
  edited_ = true;
  switch (command) {
    case kCmdSelect: return EditResult::kAccept;
    case kCmdQuit:
    case kCmdMouseQuit: return EditResult::kQuit;
    case kCmdLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case kCmdRight:
      if (cursor_ < text_.size()) ++cursor_;
      break;
    case kCmdHome: cursor_ = 0; break;
    case kCmdEnd: cursor_ = text_.size(); break;
    case kCmdWordLeft: cursor_ = WordLeft(); break;
    case kCmdWordRight: cursor_ = WordRight(); break;
    case kCmdInsert: insert_ = !insert_; break;
    case kCmdDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case kCmdChar: {
      uint8_t ch = static_cast<uint8_t>(key & 0xFF);
      if (ch == kBackspaceChar) {
        if (cursor_ > 0) text_.erase(--cursor_, 1);
      } else if (ch == kCtrlYChar) {
        text_.clear();
        cursor_ = 0;
      } else if (ch >= 0x20 && ch != 0x7F) {
        if (first && replaceOnFirst_) {
          text_.clear();
          cursor_ = 0;
          first_ = 0;
        }
        Insert(static_cast<char>(ch));
      }
      break;
    }
    default: break;
  }
  Scroll();
  return EditResult::kContinue;
}

void LineEditModel::Insert(char c) {
  // Overwrite mode appends at the end of the text. The length limit applies just to growth, so a
  // full text can still be overwritten.
  if (insert_ || cursor_ >= text_.size()) {
    if (text_.size() >= maxLength_) return;
    text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(cursor_), c);
  } else {
    text_[cursor_] = c;
  }
  ++cursor_;
}

void LineEditModel::Scroll() {
  if (cursor_ > text_.size()) cursor_ = text_.size();
  // A field as wide as the longest text never scrolls: the cursor after a
  // full text stands on its last column.
  if (maxLength_ <= width_) {
    first_ = 0;
    return;
  }
  if (cursor_ < first_) first_ = cursor_;
  // With width 10 and first_ 0, cursor 10 gives first_ 1 and stands on column 9, the last.
  if (cursor_ >= first_ + width_) first_ = cursor_ - width_ + 1;
}

size_t LineEditModel::WordLeft() const {
  // From position 6 in "ab cd " this passes the blank to 5, then the word to 3.
  size_t p = cursor_;
  while (p > 0 && text_[p - 1] == ' ') --p;
  while (p > 0 && text_[p - 1] != ' ') --p;
  return p;
}

size_t LineEditModel::WordRight() const {
  size_t p = cursor_;
  while (p < text_.size() && text_[p] != ' ') ++p;
  while (p < text_.size() && text_[p] == ' ') ++p;
  return p;
}

std::string LineEditModel::Visible(char mask) const {
  std::string out;
  out.reserve(width_);
  for (size_t i = 0; i < width_; ++i) {
    size_t p = first_ + i;
    if (p < text_.size()) out += mask ? mask : text_[p];
    else out += ' ';
  }
  return out;
}

}  // namespace kv
