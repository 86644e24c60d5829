#pragma once
// The text model of the kit's text editor: a text of at most `limit` bytes
// in which CR (0Dh) ends a line, shown wrapped at a width, with a cursor.
// Drawing and key reading are the editor's; this part turns commands into
// edits, so it can be tested on its own.
//
// Wrapping: a line longer than the wrap width breaks after the blanks that
// follow its last word that fits in the width (the blanks stay at the end
// of the upper line); a word longer than the width is cut at the width. A
// wrap width of 0 breaks lines only at their CR. The wrapped lines are only
// a view: typing and deleting rewrap the text, and Backspace at a line's
// start or Delete at its end joins two lines by taking the CR out.
//
// Every byte other than CR is kept as it is: bytes 80h-FFh are typed and
// stored unchanged, and InsertByte puts in any byte (the reply split mark
// 13h, say). Typing needs room: at the limit a key that would make the
// text longer is refused (and the editor beeps); overwriting, moving and
// deleting still work. A text given longer than the limit is kept whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class EditorEvent {
  kNone,     // the command is not the editor's, or changed nothing
  kMoved,    // the cursor or the view moved
  kChanged,  // the text changed
  kRefused,  // no room: the text is at its limit
};

class TextEditModel {
 public:
  // limit: the most bytes the text may grow to (CR counted as one).
  TextEditModel(size_t limit, int wrapWidth);

  // New text: CR LF, LF and CR each end a line. The cursor goes to the
  // start, the changed flag is cleared.
  void SetText(std::string_view text);
  // The text with CR ending each line but the last.
  const std::string& Text() const { return text_; }
  // The text as its wrapped lines (blanks at the breaks dropped), CR after
  // each but the last: what a reader of fixed lines should get.
  std::string WrappedText() const;
  size_t Size() const { return text_.size(); }
  size_t Limit() const { return limit_; }
  void SetLimit(size_t limit) { limit_ = limit; }
  int WrapWidth() const { return wrap_; }

  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }
  bool InsertMode() const { return insert_; }
  void SetInsertMode(bool on) { insert_ = on; }

  // One command of the kit's command processor with the key that gave it:
  // the arrows, word left and right (Ctrl-Left, Ctrl-Right), Home and End
  // of the line, Ctrl-Home and Ctrl-End of the text, PgUp and PgDn, Ins,
  // Del; Enter (select) ends a line; a character command types its
  // character, except Backspace (delete to the left), Tab (blanks to the
  // next multiple of 8) and Ctrl-Y (delete the line). Other control
  // characters are not typed (InsertByte puts them in).
  EditorEvent HandleCommand(uint16_t command, uint16_t key);
  // Puts one byte in at the cursor as if typed (overwriting in overwrite
  // mode, except a CR).
  EditorEvent InsertByte(uint8_t byte);

  // The wrapped lines, each without its CR.
  int LineCount() const { return static_cast<int>(lines_.size()); }
  std::string Line(int index) const;  // from 0
  std::vector<std::string> Lines() const;

  size_t Cursor() const { return cursor_; }  // byte offset in the text
  // Puts the cursor at a byte offset (clamped), or at a place in the view.
  void SetCursor(size_t offset);
  void SetCursorAt(int line, int column);
  int CursorLine() const;    // wrapped line, from 0
  int CursorColumn() const;  // from 0

  // The view: rows by columns, scrolled so the cursor stays in it.
  void SetView(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int Top() const { return top_; }    // first line shown, from 0
  int Left() const { return left_; }  // columns scrolled off on the left
  // Row r of the view (from 1): the part of its line that shows, padded
  // with blanks to the view's width.
  std::string Visible(int row) const;

 private:
  struct Span {
    size_t start;
    size_t length;  // without the CR
    bool soft;      // broken by the wrap, not by a CR
  };

  void Rewrap();
  void WrapParagraph(size_t from, size_t to);
  void ScrollToCursor();
  size_t OffsetAt(int line, int column);  // sets the end-of-line affinity
  void MoveToLine(int line);
  EditorEvent Insert(std::string_view bytes);
  EditorEvent Erase(size_t from, size_t count);
  EditorEvent MovedTo(size_t offset);
  size_t WordLeft() const;
  size_t WordRight() const;

  std::string text_;
  size_t limit_;
  int wrap_;
  std::vector<Span> lines_;
  size_t cursor_ = 0;
  // The cursor stands at the end of a wrapped line rather than at the
  // start of the next, which is the same offset.
  bool atLineEnd_ = false;
  int goal_ = -1;  // the column that Up and Down keep, -1 for none
  bool insert_ = true;
  bool changed_ = false;
  int rows_ = 1;
  int cols_ = 1;
  int top_ = 0;
  int left_ = 0;
};

}  // namespace kv
