#pragma once
// The virtual text screen: a grid of cells (80 columns by 25, 43 or 50 rows)
// with a cursor, and the back end that shows it. Everything the programs
// draw goes into these cells; the back end brings a terminal (or a dump
// file) up to date from them.
//
// Points are (row, col), 1-based. Writes are clipped at the screen's edges.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/cells.h"

namespace kv {

enum class CursorShape { Hidden, Underline, HalfBlock, Block };

// The four attributes of the switching write: it starts in [0]; the
// characters 01h, 02h and 03h take no column and switch to [1], [2] or [3],
// or back to [0] when that one is already in force.
using SwitchAttrs = std::array<uint8_t, 4>;

class Screen;

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
  // Brings the display up to date with the screen (the program is about to
  // wait for a key, or wants it shown now).
  virtual void Present(const Screen& screen) = 0;
  // Cells changed; a back end may show them now or wait for Present.
  virtual void Changed(const Screen&) {}
  // The display's rows or columns changed.
  virtual void Resized(const Screen&) {}
  // How many rows the display can show; 0 when it sets no limit.
  virtual int DisplayRows() const { return 0; }
  // Lets go of the terminal for a child program, and takes it back.
  virtual void Suspend() {}
  virtual void Resume(const Screen&) {}
  // The program ends: the last state is shown and the terminal restored.
  virtual void Close(const Screen&) {}
};

class Screen {
 public:
  explicit Screen(int rows = 25, int cols = 80);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  Rect Bounds() const { return {1, 1, cols_, rows_}; }
  // Switches to 25, 43 or 50 rows (anything else is refused); the cells are
  // cleared and the cursor goes home.
  bool SetRows(int rows);
  // The rows the back end can show (0: no limit, or no back end).
  int DisplayRows() const { return backend_ ? backend_->DisplayRows() : 0; }

  // A cell; positions off the screen read as a blank in 07h.
  Cell At(int row, int col) const;
  void Put(int row, int col, Cell cell) {
    EndLane();
    if (Cell* c = CellAt(row, col)) {
      *c = cell;
      Touch();
    }
  }

  // Text in one attribute from (row, col) to the right.
  void WriteText(int row, int col, std::string_view text, uint8_t attr);
  // Characters only; the cells keep their attributes.
  void WriteChars(int row, int col, std::string_view text);
  // Attributes only, over count cells.
  void WriteAttrs(int row, int col, int count, uint8_t attr);
  // The switching write; returns the number of columns the text took.
  int WriteSwitching(int row, int col, std::string_view text, const SwitchAttrs& attrs);
  // A rectangle of one character in one attribute.
  void Fill(const Rect& r, uint8_t ch, uint8_t attr);
  void FillAttrs(const Rect& r, uint8_t attr);
  void Clear(uint8_t attr = 0x07) { Fill(Bounds(), ' ', attr); }

  // Saves the cells of a rectangle (clipped to the screen) and puts them back.
  CellBlock Save(const Rect& r) const;
  void Restore(const CellBlock& block);

  // Moves the cells of a rectangle up (or down) by lines rows; the rows that
  // come free are blanks in attr. Moving by the height or more clears it.
  void ScrollUp(const Rect& r, int lines, uint8_t attr);
  void ScrollDown(const Rect& r, int lines, uint8_t attr);

  void SetCursor(int row, int col) {
    EndLane();
    if (row == cursorRow_ && col == cursorCol_) return;
    cursorRow_ = row;
    cursorCol_ = col;
    Touch();
  }
  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_ + LaneRun(); }
  void SetCursorShape(CursorShape shape);
  CursorShape GetCursorShape() const { return cursorShape_; }

  // Counts every change of a cell, the cursor or the size.
  uint64_t Generation() const { return generation_ + static_cast<uint64_t>(LaneRun()); }

  // The teletype's lane: plain characters put at the cursor along its row,
  // in one attribute, up to a last column, go straight into the cells, and
  // the cursor moves on with them, without the cost of a whole screen write
  // each (a burst from the line is millions of them). The cursor and the
  // change count always include what the lane wrote; every other change of
  // the screen ends the lane first, so it never writes where the cursor no
  // longer is. The owner (the window whose output opened it) keeps the lane
  // only while nothing else has changed: the window kit ends it when a
  // window's colours, size or stacking change.
  void OpenLane(int lastCol, uint8_t attr, const void* owner);
  void EndLane() {
    if (laneOwner_) CloseLane();
  }
  const void* LaneOwner() const { return laneOwner_; }
  // False, with nothing written, when the lane is full (or none is open).
  bool LanePut(uint8_t ch) {
    if (laneNext_ == laneEnd_) return false;
    *laneNext_++ = Cell{ch, laneAttr_};
    return true;
  }

  // A row as UTF-8 (code page 437 glyphs), trailing blanks removed.
  std::string RowText(int row) const;
  // Every row, one line each ending in "\n".
  std::string DumpText() const;
  // The attributes of a row as two hex digits a cell, blank separated.
  std::string RowAttrs(int row) const;

  // The back end that shows this screen (none: nothing is shown).
  void SetBackend(std::unique_ptr<ScreenBackend> backend);
  ScreenBackend* Backend() const { return backend_.get(); }
  // Brings the display up to date.
  void Refresh();
  void Suspend();
  void Resume();
  // Shows the last state and restores the terminal; later calls do nothing.
  void Close();

 private:
  Cell* CellAt(int row, int col) {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return nullptr;
    return &cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))];
  }
  void Touch() {
    ++generation_;
    if (backend_) backend_->Changed(*this);
  }
  int LaneRun() const { return static_cast<int>(laneNext_ - laneStart_); }
  void CloseLane();

  int rows_;
  int cols_;
  std::vector<Cell> cells_;
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  CursorShape cursorShape_ = CursorShape::Underline;
  uint64_t generation_ = 0;
  std::unique_ptr<ScreenBackend> backend_;
  bool closed_ = false;
  const void* laneOwner_ = nullptr;
  Cell* laneStart_ = nullptr;  // where the cursor stood when the lane opened
  Cell* laneNext_ = nullptr;
  Cell* laneEnd_ = nullptr;
  uint8_t laneAttr_ = 0x07;
};

// The screen the program draws on. Until a program installs one, a plain
// 80x25 screen without a back end stands in.
namespace detail {
inline Screen* gInstalledScreen = nullptr;
Screen& StandInScreen();
}  // namespace detail
// Inline: the teletype output asks for it at every character.
inline Screen& TheScreen() { return detail::gInstalledScreen ? *detail::gInstalledScreen : detail::StandInScreen(); }
// Installs a screen (not owned); nullptr goes back to the stand-in.
void SetScreen(Screen* screen);

}  // namespace kv
