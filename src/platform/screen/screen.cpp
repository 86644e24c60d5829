/*
 * Keeps the screen as a grid of character and attribute cells, counted from 1, and shows it
 * through an optional backend. Methods that draw change memory only; Refresh presents the result.
 * A lane is a run of cells from the cursor onward, held as raw pointers into the grid, and its
 * effect on the cursor and the generation count is booked only when CloseLane runs. Methods that
 * change the grid therefore end the lane before anything else.
 */
#include "platform/screen/screen.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/screen/attributes.h"
#include "platform/screen/cp437.h"

namespace kv {

namespace {
bool gMonochrome = false;
}  // namespace

void SetMonochrome(bool on) { gMonochrome = on; }
bool IsMonochrome() { return gMonochrome; }

Screen& detail::StandInScreen() {
  static Screen standIn;
  return standIn;
}

void SetScreen(Screen* screen) {
  // The lane of the screen left behind would outlive the window stack's
  // changes made meanwhile on the other one.
  if (detail::gInstalledScreen) detail::gInstalledScreen->EndLane();
  detail::gInstalledScreen = screen;
}

Screen::Screen(int rows, int cols) : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows * cols)) {}

// Close runs while the cells still exist, because the backend is handed this screen. The pointer
// is cleared only if it is this one, so destroying an old screen after a new one was installed
// leaves the new one in place.
Screen::~Screen() {
  Close();
  if (detail::gInstalledScreen == this) detail::gInstalledScreen = nullptr;
}

bool Screen::SetRows(int rows) {
  if (rows != 25 && rows != 43 && rows != 50) return false;
  // The lane's pointers would dangle once assign() replaces the cells, so it has to end first. The
  // old contents are not carried over, and the cursor returns to the top left.
  EndLane();
  rows_ = rows;
  cells_.assign(static_cast<size_t>(rows_ * cols_), Cell{});
  cursorRow_ = cursorCol_ = 1;
  Touch();
  if (backend_) backend_->Resized(*this);
  return true;
}

Cell Screen::At(int row, int col) const {
  // The cast only reaches the non-const CellAt; nothing is written. A position off the screen
  // reads as a default Cell.
  const Cell* c = const_cast<Screen*>(this)->CellAt(row, col);
  return c ? *c : Cell{};
}

void Screen::WriteText(int row, int col, std::string_view text, uint8_t attr) {
  EndLane();
  if (row < 1 || row > rows_) return;
  // Columns are clipped cell by cell, so text may start left of the screen: from column -1 the
  // first two characters are dropped and the third lands in column 1.
  for (size_t i = 0; i < text.size(); ++i) {
    if (Cell* c = CellAt(row, col + static_cast<int>(i))) *c = {static_cast<uint8_t>(text[i]), attr};
  }
  Touch();
}

void Screen::WriteChars(int row, int col, std::string_view text) {
  EndLane();
  if (row < 1 || row > rows_) return;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Cell* c = CellAt(row, col + static_cast<int>(i))) c->ch = static_cast<uint8_t>(text[i]);
  }
  Touch();
}

void Screen::WriteAttrs(int row, int col, int count, uint8_t attr) {
  EndLane();
  if (row < 1 || row > rows_) return;
  for (int i = 0; i < count; ++i) {
    if (Cell* c = CellAt(row, col + i)) c->attr = attr;
  }
  Touch();
}

int Screen::WriteSwitching(int row, int col, std::string_view text, const SwitchAttrs& attrs) {
  EndLane();
  int current = 0;
  int x = col;
  for (char ch : text) {
    auto b = static_cast<uint8_t>(ch);
    if (b >= 1 && b <= 3) {
      // Bytes 1 to 3 switch attributes and take no cell. The same byte again returns to attrs[0],
      // while a different one switches directly: "a", 1, "b", 1, "c" draws b with attrs[1], a and
      // c with attrs[0], and returns 3.
      current = current == b ? 0 : b;
      continue;
    }
    if (Cell* c = CellAt(row, x)) *c = {b, attrs[current]};
    ++x;
  }
  Touch();
  // The width counts clipped characters too, so a caller can go on from the column the text would
  // have reached.
  return x - col;
}

void Screen::Fill(const Rect& r, uint8_t ch, uint8_t attr) {
  EndLane();
  Rect in = r.Intersect(Bounds());
  if (!in.Empty()) {
    // The first row by doubling what is already written, the others as
    // copies of it: a few block moves instead of a store a cell (the window
    // blanks a row at every line it scrolls).
    const ptrdiff_t width = in.Width();
    Cell* first = CellAt(in.top, in.left);
    first[0] = Cell{ch, attr};
    // For a width of 10 the copies are 1, 2, 4 and then 2 cells. A copy is never longer than what
    // is already written, so source and target do not overlap.
    for (ptrdiff_t done = 1; done < width; done *= 2) std::copy_n(first, std::min(done, width - done), first + done);
    for (int row = in.top + 1; row <= in.bottom; ++row) std::copy_n(first, width, CellAt(row, in.left));
  }
  Touch();
}

void Screen::FillAttrs(const Rect& r, uint8_t attr) {
  EndLane();
  Rect in = r.Intersect(Bounds());
  for (int row = in.top; row <= in.bottom; ++row)
    for (int col = in.left; col <= in.right; ++col) CellAt(row, col)->attr = attr;
  Touch();
}

CellBlock Screen::Save(const Rect& r) const {
  CellBlock block;
  // The block records the clipped rectangle, not the requested one, so its cells, stored row by
  // row, match its rect exactly.
  block.rect = r.Intersect(Bounds());
  if (block.rect.Empty()) return block;
  block.cells.reserve(static_cast<size_t>(block.rect.Width() * block.rect.Height()));
  for (int row = block.rect.top; row <= block.rect.bottom; ++row)
    for (int col = block.rect.left; col <= block.rect.right; ++col) block.cells.push_back(At(row, col));
  return block;
}

void Screen::Restore(const CellBlock& block) {
  EndLane();
  if (block.Empty()) return;
  // Each cell is checked again because the screen may have fewer rows now than when the block was
  // saved, for instance after going from 50 to 25.
  for (int row = block.rect.top; row <= block.rect.bottom; ++row)
    for (int col = block.rect.left; col <= block.rect.right; ++col)
      if (Cell* c = CellAt(row, col)) *c = *block.At(row, col);
  Touch();
}

// Rows are moved whole: a rectangle's row is one run of cells.
void Screen::ScrollUp(const Rect& r, int lines, uint8_t attr) {
  EndLane();
  Rect in = r.Intersect(Bounds());
  if (in.Empty() || lines <= 0) return;
  // When nothing would remain, the rectangle is just blanked; below this point at least one row
  // survives the move.
  if (lines >= in.Height()) {
    Fill(in, ' ', attr);
    return;
  }
  const int width = in.Width();
  if (width == cols_) {
    // Rows the width of the screen lie in one piece: one move for all.
    const Cell* from = CellAt(in.top + lines, 1);
    // Source and target may overlap. A forward copy is right here because the target lies before
    // the source.
    std::copy(from, from + static_cast<ptrdiff_t>(width) * (in.Height() - lines), CellAt(in.top, 1));
  } else {
    for (int row = in.top; row <= in.bottom - lines; ++row) {
      const Cell* from = CellAt(row + lines, in.left);
      std::copy(from, from + width, CellAt(row, in.left));
    }
  }
  // Scrolling rows 5 to 10 by 2 moves rows 7 to 10 into 5 to 8 and blanks 9 and 10.
  Fill({in.left, in.bottom - lines + 1, in.right, in.bottom}, ' ', attr);
}

void Screen::ScrollDown(const Rect& r, int lines, uint8_t attr) {
  EndLane();
  Rect in = r.Intersect(Bounds());
  if (in.Empty() || lines <= 0) return;
  if (lines >= in.Height()) {
    Fill(in, ' ', attr);
    return;
  }
  const int width = in.Width();
  if (width == cols_) {
    const Cell* from = CellAt(in.top, 1);
    // The target lies after the source, so the copy has to run from the end or it would overwrite
    // rows not yet moved. The last argument is one past the bottom row's final cell.
    std::copy_backward(from, from + static_cast<ptrdiff_t>(width) * (in.Height() - lines),
                       CellAt(in.bottom, 1) + width);
  } else {
    // Bottom row first, for the same reason: with rows 5 to 10 and 2 lines, row 10 takes row 8,
    // down to row 7 taking row 5, and then 5 and 6 are blanked.
    for (int row = in.bottom; row >= in.top + lines; --row) {
      const Cell* from = CellAt(row - lines, in.left);
      std::copy(from, from + width, CellAt(row, in.left));
    }
  }
  Fill({in.left, in.top, in.right, in.top + lines - 1}, ' ', attr);
}

void Screen::SetCursorShape(CursorShape shape) {
  EndLane();
  // Setting the same shape again is not a change, so it does not reach Touch().
  if (shape == cursorShape_) return;
  cursorShape_ = shape;
  Touch();
}

std::string Screen::RowText(int row) const {
  std::string line;
  // Trailing blanks and zero characters are trimmed whatever their attribute, so a coloured but
  // empty row gives an empty string.
  int last = cols_;
  while (last >= 1 && (At(row, last).ch == ' ' || At(row, last).ch == 0)) --last;
  for (int col = 1; col <= last; ++col) AppendUtf8(line, Cp437ToUnicode(At(row, col).ch));
  return line;
}

std::string Screen::DumpText() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    out += RowText(row);
    out += '\n';
  }
  return out;
}

std::string Screen::RowAttrs(int row) const {
  std::string out;
  char buf[4];
  for (int col = 1; col <= cols_; ++col) {
    std::snprintf(buf, sizeof buf, "%02X", At(row, col).attr);
    if (col > 1) out += ' ';
    out += buf;
  }
  return out;
}

void Screen::OpenLane(int lastCol, uint8_t attr, const void* owner) {
  EndLane();
  // When the cursor is off the screen or already past lastCol, no lane is opened and the call has
  // no other effect than ending the previous one.
  if (cursorRow_ < 1 || cursorRow_ > rows_ || cursorCol_ < 1) return;
  lastCol = std::min(lastCol, cols_);
  if (cursorCol_ > lastCol) return;
  laneOwner_ = owner;
  laneStart_ = laneNext_ = CellAt(cursorRow_, cursorCol_);
  // One past the last usable cell: from column 10 with lastCol 80 the lane has room for 71 cells.
  laneEnd_ = laneStart_ + (lastCol - cursorCol_ + 1);
  laneAttr_ = attr;
}

void Screen::CloseLane() {
  // The run must be read before the pointers are cleared.
  const int run = LaneRun();
  laneOwner_ = nullptr;
  laneStart_ = laneNext_ = laneEnd_ = nullptr;
  if (run == 0) return;
  // A lane filled to the last column leaves the cursor one past it, for example at 81 of 80;
  // OpenLane then refuses to start there.
  cursorCol_ += run;
  // The count rises by one per cell written, and the backend is told once for the whole run.
  generation_ += static_cast<uint64_t>(run);
  if (backend_) backend_->Changed(*this);
}

void Screen::SetBackend(std::unique_ptr<ScreenBackend> backend) {
  backend_ = std::move(backend);
  // A new backend makes a closed screen usable again.
  closed_ = false;
}

void Screen::Refresh() {
  if (backend_ && !closed_) backend_->Present(*this);
}

void Screen::Suspend() {
  if (backend_ && !closed_) backend_->Suspend();
}

void Screen::Resume() {
  if (backend_ && !closed_) backend_->Resume(*this);
}

void Screen::Close() {
  if (closed_) return;
  // Set before the backend is called, so a Refresh or a second Close made from inside its Close
  // does nothing.
  closed_ = true;
  if (backend_) backend_->Close(*this);
}

}  // namespace kv
