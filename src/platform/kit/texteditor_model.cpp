/*
 * Holds the text as one string and derives from it a table of wrapped lines, each a start, a
 * length and a flag for a soft break. The cursor is a byte offset; its line and column are worked
 * out from the table when asked for. Each edit therefore changes the string and cursor first, then
 * calls Rewrap, then ScrollToCursor, since scrolling reads the new table. One offset can mean two
 * places at a soft break, and atLineEnd_ tells which.
 */
#include "platform/kit/texteditor_model.h"

#include <algorithm>

#include "platform/kit/commands.h"

namespace kv {

namespace {

constexpr char kLineEnd = '\r';
constexpr int kTabStop = 8;

bool IsSeparator(char c) { return c == ' ' || c == kLineEnd; }

}  // namespace

TextEditModel::TextEditModel(size_t limit, int wrapWidth) : limit_(limit), wrap_(std::max(0, wrapWidth)) {
  Rewrap();
}

void TextEditModel::SetText(std::string_view text) {
  text_.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    // Skips the CR of a CR LF pair, so the LF alone becomes the line end and no empty line appears
    // between.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    text_ += text[i] == '\n' ? kLineEnd : text[i];
  }
  cursor_ = 0;
  atLineEnd_ = false;
  goal_ = -1;
  changed_ = false;
  top_ = 0;
  left_ = 0;
  Rewrap();
}

std::string TextEditModel::WrappedText() const {
  std::string out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string line = text_.substr(lines_[i].start, lines_[i].length);
    // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole line is erased. Lines that end at a CR keep their trailing blanks.
    if (lines_[i].soft) line.erase(line.find_last_not_of(' ') + 1);
    if (i > 0) out += kLineEnd;
    out += line;
  }
  return out;
}

// ---- wrapping

void TextEditModel::Rewrap() {
  lines_.clear();
  size_t from = 0;
  for (;;) {
    size_t end = text_.find(kLineEnd, from);
    if (end == std::string::npos) {
      WrapParagraph(from, text_.size());
      return;
    }
    WrapParagraph(from, end);
    from = end + 1;
  }
}

void TextEditModel::WrapParagraph(size_t from, size_t to) {
  const auto width = static_cast<size_t>(wrap_);
  size_t pos = from;
  for (;;) {
    if (width == 0 || to - pos <= width) break;
    // The last blank that a line of `width` characters may end before.
    size_t end = pos + width;
    // The search starts one past the width, so a word that fits exactly is kept whole. At width 5,
    // "hello world" finds the blank at 5 and gives "hello " and "world"; "abcdefgh" has no blank
    // and is cut after "abcde".
    size_t blank = end;
    while (blank > pos && text_[blank] != ' ') --blank;
    if (blank > pos) {
      end = blank;
      while (end < to && text_[end] == ' ') ++end;  // the blanks stay up here
    }
    // Only blanks were left over, so they stay on this line instead of making an empty one below.
    if (end >= to) break;
    lines_.push_back({pos, end - pos, true});
    pos = end;
  }
  lines_.push_back({pos, to - pos, false});
}

std::string TextEditModel::Line(int index) const {
  if (index < 0 || index >= LineCount()) return {};
  const Span& s = lines_[static_cast<size_t>(index)];
  return text_.substr(s.start, s.length);
}

std::vector<std::string> TextEditModel::Lines() const {
  std::vector<std::string> out;
  for (int i = 0; i < LineCount(); ++i) out.push_back(Line(i));
  return out;
}

// ---- the cursor and the view

int TextEditModel::CursorLine() const {
  auto after = std::upper_bound(lines_.begin(), lines_.end(), cursor_,
                                [](size_t offset, const Span& s) { return offset < s.start; });
  int k = static_cast<int>(after - lines_.begin()) - 1;
  if (k < 0) k = 0;
  if (atLineEnd_ && k > 0 && lines_[static_cast<size_t>(k)].start == cursor_ && lines_[static_cast<size_t>(k - 1)].soft)
    --k;
  return k;
}

int TextEditModel::CursorColumn() const {
  return static_cast<int>(cursor_ - lines_[static_cast<size_t>(CursorLine())].start);
}

size_t TextEditModel::OffsetAt(int line, int column) {
  line = std::clamp(line, 0, LineCount() - 1);
  const Span& s = lines_[static_cast<size_t>(line)];
  if (column >= 0 && static_cast<size_t>(column) < s.length) {
    atLineEnd_ = false;
    return s.start + static_cast<size_t>(column);
  }
  // Past the end: at the line's end, which a wrapped line shares with the
  // start of the next.
  atLineEnd_ = s.soft;
  return column < 0 ? s.start : s.start + s.length;
}

void TextEditModel::SetCursor(size_t offset) {
  cursor_ = std::min(offset, text_.size());
  atLineEnd_ = false;
  goal_ = -1;
  ScrollToCursor();
}

void TextEditModel::SetCursorAt(int line, int column) {
  cursor_ = OffsetAt(line, column);
  goal_ = -1;
  ScrollToCursor();
}

void TextEditModel::MoveToLine(int line) {
  // The goal is taken on the first vertical move only. From column 20 through a line of 5
  // characters, the cursor returns to column 20 on the next long line.
  if (goal_ < 0) goal_ = CursorColumn();
  cursor_ = OffsetAt(line, goal_);
}

void TextEditModel::SetView(int rows, int cols) {
  rows_ = std::max(1, rows);
  cols_ = std::max(1, cols);
  ScrollToCursor();
}

void TextEditModel::ScrollToCursor() {
  // After a deletion the old top may lie past the last full view, so it is clamped before the
  // cursor is considered.
  top_ = std::clamp(top_, 0, std::max(0, LineCount() - rows_));
  const int line = CursorLine();
  if (line < top_) top_ = line;
  if (line >= top_ + rows_) top_ = line - rows_ + 1;
  // Sideways only as far as the cursor needs.
  const int col = CursorColumn();
  if (col < cols_) left_ = 0;
  else if (col < left_) left_ = col;
  else if (col >= left_ + cols_) left_ = col - cols_ + 1;
}

std::string TextEditModel::Visible(int row) const {
  std::string out;
  const int line = top_ + row - 1;
  if (row >= 1 && row <= rows_ && line < LineCount()) {
    std::string l = Line(line);
    if (static_cast<size_t>(left_) < l.size()) out = l.substr(static_cast<size_t>(left_), static_cast<size_t>(cols_));
  }
  out.resize(static_cast<size_t>(cols_), ' ');
  return out;
}

// ---- edits

EditorEvent TextEditModel::MovedTo(size_t offset) {
  cursor_ = offset;
  atLineEnd_ = false;
  ScrollToCursor();
  return EditorEvent::kMoved;
}

EditorEvent TextEditModel::Insert(std::string_view bytes) {
  // All or nothing: a Tab that needs 8 blanks is refused when only 5 bytes are free.
  if (text_.size() + bytes.size() > limit_) return EditorEvent::kRefused;
  text_.insert(cursor_, bytes);
  cursor_ += bytes.size();
  atLineEnd_ = false;
  changed_ = true;
  Rewrap();
  ScrollToCursor();
  return EditorEvent::kChanged;
}

EditorEvent TextEditModel::Erase(size_t from, size_t count) {
  if (count == 0) return EditorEvent::kNone;
  text_.erase(from, count);
  cursor_ = from;
  atLineEnd_ = false;
  changed_ = true;
  Rewrap();
  ScrollToCursor();
  return EditorEvent::kChanged;
}

EditorEvent TextEditModel::InsertByte(uint8_t byte) {
  goal_ = -1;
  const char c = static_cast<char>(byte);
  // Overwriting stops at a CR, at the text's end and at the end of a wrapped line; there the byte
  // is inserted, so lines are not joined and the next line's first character survives.
  if (!insert_ && c != kLineEnd && !atLineEnd_ && cursor_ < text_.size() && text_[cursor_] != kLineEnd) {
    text_[cursor_++] = c;
    changed_ = true;
    Rewrap();
    ScrollToCursor();
    return EditorEvent::kChanged;
  }
  return Insert(std::string_view(&c, 1));
}

// Steps over separators, then over the word: in "ab  cd", offset 4 goes to 0. CR is a separator,
// so the move crosses lines.
size_t TextEditModel::WordLeft() const {
  size_t p = cursor_;
  while (p > 0 && IsSeparator(text_[p - 1])) --p;
  while (p > 0 && !IsSeparator(text_[p - 1])) --p;
  return p;
}

size_t TextEditModel::WordRight() const {
  size_t p = cursor_;
  while (p < text_.size() && !IsSeparator(text_[p])) ++p;
  while (p < text_.size() && IsSeparator(text_[p])) ++p;
  return p;
}

EditorEvent TextEditModel::HandleCommand(uint16_t command, uint16_t key) {
  const int line = CursorLine();
  // A copy, because an edit rebuilds the table and would leave a reference dangling.
  const Span span = lines_[static_cast<size_t>(line)];
  if (command != kCmdUp && command != kCmdDown && command != kCmdPageUp && command != kCmdPageDown) goal_ = -1;
  switch (command) {
    case kCmdLeft: return cursor_ == 0 ? EditorEvent::kNone : MovedTo(cursor_ - 1);
    case kCmdRight: return cursor_ >= text_.size() ? EditorEvent::kNone : MovedTo(cursor_ + 1);
    case kCmdUp:
    case kCmdDown: {
      const int target = line + (command == kCmdUp ? -1 : 1);
      if (target < 0 || target >= LineCount()) return EditorEvent::kNone;
      MoveToLine(target);
      ScrollToCursor();
      return EditorEvent::kMoved;
    }
    case kCmdPageUp:
    case kCmdPageDown: {
      const int step = command == kCmdPageUp ? -rows_ : rows_;
      top_ = std::clamp(top_ + step, 0, std::max(0, LineCount() - rows_));
      MoveToLine(std::clamp(line + step, 0, LineCount() - 1));
      ScrollToCursor();
      return EditorEvent::kMoved;
    }
    case kCmdHome: return MovedTo(span.start);
    case kCmdEnd:
      MovedTo(span.start + span.length);
      // MovedTo clears the flag, so it is set afterwards and the view scrolled again for the line
      // the cursor really stands on.
      atLineEnd_ = span.soft;
      ScrollToCursor();
      return EditorEvent::kMoved;
    case kCmdTextStart: return MovedTo(0);
    case kCmdTextEnd: return MovedTo(text_.size());
    case kCmdWordLeft: return MovedTo(WordLeft());
    case kCmdWordRight: return MovedTo(WordRight());
    case kCmdInsert: insert_ = !insert_; return EditorEvent::kMoved;
    case kCmdDelete: return cursor_ < text_.size() ? Erase(cursor_, 1) : EditorEvent::kNone;
    // Calls Insert directly, so Enter splits the line in overwrite mode too.
    case kCmdSelect: return Insert(std::string(1, kLineEnd));
    case kCmdChar: break;
    default: return EditorEvent::kNone;
  }
  const uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  switch (ch) {
    case kBackspaceChar: return cursor_ == 0 ? EditorEvent::kNone : Erase(cursor_ - 1, 1);
    // At column 5 this inserts 3 blanks, at column 8 a full 8.
    case kTabChar: return Insert(std::string(static_cast<size_t>(kTabStop - CursorColumn() % kTabStop), ' '));
    case kCtrlYChar: {
      // The line goes with its CR; the last line is only emptied.
      const bool withEnd = !span.soft && span.start + span.length < text_.size();
      return Erase(span.start, span.length + (withEnd ? 1 : 0));
    }
    default: break;
  }
  if (ch < 0x20 || ch == 0x7F) return EditorEvent::kNone;
  return InsertByte(ch);
}

}  // namespace kv
