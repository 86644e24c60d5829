#pragma once
// The text model of the one-line editor: a text of at most maxLength
// characters edited in a field of `width` columns that scrolls sideways to
// keep the cursor visible. Drawing and key reading are the editor's; this
// part only turns commands into edits, so it can be tested on its own.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

enum class EditResult { kContinue, kAccept, kQuit };

class LineEditModel {
 public:
  LineEditModel(std::string_view text, size_t maxLength, size_t width);

  // One command of the kit's command processor with the key that gave it.
  // Select accepts and quit quits; the cursor, delete and insert commands
  // do their work; a character command types its character, except
  // Backspace (delete to the left) and Ctrl-Y (clear the text).
  EditResult HandleCommand(uint16_t command, uint16_t key);

  // The first typed character replaces the whole text (until any other key).
  void SetReplaceOnFirstChar(bool on) { replaceOnFirst_ = on; }
  void SetInsertMode(bool on) { insert_ = on; }
  bool InsertMode() const { return insert_; }

  const std::string& Text() const { return text_; }
  size_t Cursor() const { return cursor_; }       // 0-based position in the text
  size_t FirstShown() const { return first_; }    // first text position in the field
  size_t Width() const { return width_; }
  size_t MaxLength() const { return maxLength_; }
  // The field's columns: the visible part of the text padded with blanks;
  // with a mask character every text character shows as the mask.
  std::string Visible(char mask = 0) const;
  // 0-based in the field; at most its last column.
  size_t CursorColumn() const { return cursor_ - first_ < width_ ? cursor_ - first_ : width_ - 1; }

 private:
  void Insert(char c);
  void Scroll();
  size_t WordLeft() const;
  size_t WordRight() const;

  std::string text_;
  size_t maxLength_;
  size_t width_;
  size_t cursor_ = 0;
  size_t first_ = 0;
  bool insert_ = true;
  bool replaceOnFirst_ = false;
  bool edited_ = false;
};

}  // namespace kv
