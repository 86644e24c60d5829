#pragma once
// The scrolling model of the text viewer: lines of code page 437 text shown
// `rows` at a time and `cols` wide, scrolled down and sideways. Drawing and
// key reading are the viewer's; this part turns commands into moves, so it
// can be tested on its own.

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TextViewModel {
 public:
  TextViewModel(int rows = 1, int cols = 1);

  // New text; the view goes back to its top left.
  void SetLines(std::vector<std::string> lines);
  const std::vector<std::string>& Lines() const { return lines_; }
  int LineCount() const { return static_cast<int>(lines_.size()); }

  // The size of the view; the position stays inside the text.
  void SetView(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

  int Top() const { return top_; }    // first line shown, from 1
  int Left() const { return left_; }  // columns scrolled off on the left, from 0
  // Last line shown (0 for an empty text).
  int Bottom() const;
  // Scrolls so that the line is the first shown, as far as the text allows.
  void SetTop(int line);
  // The largest Top: the last page shows the text's last line at its bottom.
  int MaxTop() const;
  int MaxLeft() const;
  bool MoreAbove() const { return top_ > 1; }
  bool MoreBelow() const { return Bottom() < LineCount(); }

  // A command of the kit's command processor: Up and Down a line, PgUp and
  // PgDn a page, Home and Ctrl-Home the first page, End and Ctrl-End the last,
  // Left and Right a column. False for any other command (nothing moves).
  bool HandleCommand(uint16_t command);

  // Row r of the view (from 1): the part of its line that shows, padded with
  // blanks to cols.
  std::string Visible(int row) const;
  // "Line t of n" (t the first line shown), with ", Col c" while the text
  // is scrolled sideways.
  std::string PositionText() const;

 private:
  void Clamp();

  std::vector<std::string> lines_;
  int rows_;
  int cols_;
  int top_ = 1;
  int left_ = 0;
  int widest_ = 0;
};

}  // namespace kv
