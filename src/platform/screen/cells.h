#pragma once
// The cells of a text screen and rectangles of them. Coordinates are 1-based
// screen positions: column 1, row 1 is the top left cell. Calls that take a
// point take (row, col) in that order.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kv {

struct Cell {
  uint8_t ch = ' ';     // code page 437 character
  uint8_t attr = 0x07;  // attribute: background in bits 4-6, blink 80h, foreground in bits 0-3
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Rect {
  int left = 1;
  int top = 1;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool Empty() const { return right < left || bottom < top; }
  bool Contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
  bool Contains(const Rect& r) const {
    return !r.Empty() && r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  Rect Grown(int by) const { return {left - by, top - by, right + by, bottom + by}; }
  Rect Intersect(const Rect& r) const {
    return {std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A saved rectangle of cells, row by row, with the place it came from.
struct CellBlock {
  Rect rect{1, 1, 0, 0};
  std::vector<Cell> cells;

  bool Empty() const { return rect.Empty(); }
  Cell* At(int row, int col) {
    return rect.Contains(row, col) ? &cells[(row - rect.top) * rect.Width() + (col - rect.left)] : nullptr;
  }
  const Cell* At(int row, int col) const { return const_cast<CellBlock*>(this)->At(row, col); }
};

}  // namespace kv
