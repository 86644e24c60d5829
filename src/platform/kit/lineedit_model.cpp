#include "platform/kit/lineedit_model.h"

#include <algorithm>

namespace kv {

namespace {

// BIOS key codes the editor understands.
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kLeft = 0x4B00;
constexpr uint16_t kRight = 0x4D00;
constexpr uint16_t kHome = 0x4700;
constexpr uint16_t kEnd = 0x4F00;
constexpr uint16_t kIns = 0x5200;
constexpr uint16_t kDel = 0x5300;
constexpr uint16_t kCtrlLeft = 0x7300;
constexpr uint16_t kCtrlRight = 0x7400;
constexpr uint16_t kCtrlEnd = 0x7500;  // delete to the end
constexpr uint16_t kCtrlY = 0x1519;    // clear the field

}  // namespace

LineEditModel::LineEditModel(std::string_view text, size_t maxLength, size_t width)
    : text_(text.substr(0, maxLength)), maxLength_(maxLength), width_(width == 0 ? 1 : width) {
  cursor_ = text_.size();
  Scroll();
}

EditResult LineEditModel::HandleKey(uint16_t key) {
  uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  bool first = !edited_;
  edited_ = true;
  // Enter and Esc by character, so keypad Enter and Ctrl-[ count too.
  if (key == kEnter || ch == 0x0D) return EditResult::kAccept;
  if (key == kEsc || ch == 0x1B) return EditResult::kQuit;

  switch (key) {
    case kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case kRight:
      if (cursor_ < text_.size()) ++cursor_;
      break;
    case kHome:
      cursor_ = 0;
      break;
    case kEnd:
      cursor_ = text_.size();
      break;
    case kCtrlLeft:
      cursor_ = WordLeft();
      break;
    case kCtrlRight:
      cursor_ = WordRight();
      break;
    case kIns:
      insert_ = !insert_;
      break;
    case kDel:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case kCtrlEnd:
      text_.erase(cursor_);
      break;
    case kCtrlY:
      text_.clear();
      cursor_ = 0;
      break;
    default:
      if (key == kBackspace || ch == 0x08) {
        if (cursor_ > 0) text_.erase(--cursor_, 1);
      } else if (ch >= 0x20 && ch != 0x7F && ch != 0xE0) {
        if (first && replaceOnFirst_) {
          text_.clear();
          cursor_ = 0;
          first_ = 0;
        }
        Insert(static_cast<char>(ch));
      }
      break;
  }
  Scroll();
  return EditResult::kContinue;
}

void LineEditModel::Insert(char c) {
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
  if (cursor_ < first_) first_ = cursor_;
  if (cursor_ >= first_ + width_) first_ = cursor_ - width_ + 1;
}

size_t LineEditModel::WordLeft() const {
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
