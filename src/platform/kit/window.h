#pragma once
// Windows of the kit: an interior rectangle on the screen, a colour set,
// option bits, two frames (main and alternate) of eight characters each with
// a title and a footer, an optional shadow and a vertical scroll bar on the
// frame.
//
// Drawing a window saves what lies under it (frame and shadow included) and
// puts it on the window stack; erasing puts the saved cells back. Windows
// may overlap in any order: a write to a window that others cover goes into
// what those others saved, so it shows when they are erased, and erasing or
// raising a window from the middle of the stack leaves every other window as
// it looked.
//
// Window coordinates are 1-based inside the interior: (1, 1) is the
// interior's top left cell. Writes are clipped to the interior.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/colours.h"
#include "platform/kit/frame.h"
#include "platform/screen/cells.h"
#include "platform/screen/screen.h"

namespace kv {

// Option bits.
inline constexpr uint32_t kWinShadow = 0x0001;  // casts a shadow to the right and below
inline constexpr uint32_t kWinClear = 0x0002;   // the interior is blanked when the window is drawn
inline constexpr uint32_t kWinFramed = 0x0020;  // has a frame, one cell outside the interior
inline constexpr uint32_t kDefaultWindowOptions = kWinClear;

// The parts of the scroll bar that a mouse press may hit.
enum class ScrollBarPart { kNone, kLineUp, kLineDown, kPageUp, kPageDown };

// Status of a window that cannot be made: its rectangle, with its frame, is
// empty or does not lie on the screen.
inline constexpr int kKitErrBadWindow = 1001;

class Window {
 public:
  Window(const Rect& interior, const ColourPairs& colours, uint32_t options = kDefaultWindowOptions);
  // Disposing of a window erases it when it is shown.
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // 0 when the window could be made, else the kit's error code; a window
  // with a status is never drawn.
  int Status() const { return status_; }

  const Rect& Interior() const { return interior_; }
  // Changes the interior (for example to give two rows to an input line). A
  // shown window may shrink and grow back within the area it was drawn in.
  void SetInterior(const Rect& interior);
  int Width() const { return interior_.Width(); }
  int Height() const { return interior_.Height(); }
  // The interior with the frame around it when the window is framed.
  Rect Outer() const;

  uint32_t Options() const { return options_; }
  void SetOptions(uint32_t options);
  void SetOption(uint32_t bits, bool on) { SetOptions(on ? (options_ | bits) : (options_ & ~bits)); }

  const ColourPairs& Colours() const { return colours_; }
  void SetColours(const ColourPairs& colours) {
    TheScreen().EndLane();  // its characters were in the old text colour
    colours_ = colours;
  }
  uint8_t Attr(int pair) const { return colours_.Attr(pair); }
  uint8_t TextAttr() const { return colours_.Attr(kTextPair); }

  // Frames: 0 is the main frame, 1 the alternate one. Each has its own
  // characters, title and footer (centred in the top and bottom edges).
  void SetFrame(const FrameChars& chars, int which = 0) { frames_[which & 1].chars = chars; }
  const FrameChars& Frame(int which = 0) const { return frames_[which & 1].chars; }
  void SetTitle(std::string_view text, int which = 0) { frames_[which & 1].title = text; }
  void SetFooter(std::string_view text, int which = 0) { frames_[which & 1].footer = text; }
  const std::string& Title(int which = 0) const { return frames_[which & 1].title; }
  const std::string& Footer(int which = 0) const { return frames_[which & 1].footer; }
  // Which frame is drawn; a shown window redraws its frame.
  void UseFrame(int which);
  int FrameInUse() const { return activeFrame_; }

  // The vertical scroll bar on the right edge of the frame.
  void SetScrollBar(bool on, uint8_t barChar = 0xB0, uint8_t sliderChar = 0xFE);
  // Places the slider for item value of maximum (both from 1).
  void SetScrollValue(int value, int maximum);
  bool HasScrollBar() const { return scrollBar_; }
  // What a screen cell is on the scroll bar of a shown window: its end
  // cells step a line, the cells above and below the slider a page.
  ScrollBarPart ScrollBarAt(int row, int col) const;

  // Draws the window (or brings a shown one to the front and redraws its
  // frame). False when the window has a status.
  virtual bool Draw();
  // Takes the window off the screen, restoring what was under it.
  virtual void Erase();
  // Puts a shown window on top of all others.
  void BringToFront();
  bool IsShown() const { return shown_; }
  // Draws the frame, its texts and the scroll bar again.
  void DrawFrame();

  // Writes in window coordinates, clipped to the interior.
  void WriteText(int row, int col, std::string_view text, uint8_t attr);
  void WriteText(int row, int col, std::string_view text) { WriteText(row, col, text, TextAttr()); }
  void WriteChars(int row, int col, std::string_view text);
  void WriteAttrs(int row, int col, int count, uint8_t attr);
  int WriteSwitching(int row, int col, std::string_view text, const SwitchAttrs& attrs);
  // A rectangle in window coordinates.
  void Fill(const Rect& r, uint8_t ch, uint8_t attr);
  void Clear(uint8_t attr);
  void Clear() { Clear(TextAttr()); }
  // What the window holds at a cell, covered or not.
  Cell ReadCell(int row, int col) const;

  // Puts a character on the drawn frame (screen coordinates); cells off the
  // frame are left alone. Goes under covering windows as every write does.
  void PutOnFrame(int row, int col, uint8_t ch, uint8_t attr);
  void PutOnFrame(int row, int col, std::string_view text, uint8_t attr);
  // A text at the right end of the bottom edge, before the corner's
  // neighbour; nothing when the edge is too short for it.
  void PutOnBottomEdge(std::string_view text, uint8_t attr);

  // Moves the interior's contents; the rows that come free are blanks in
  // the text attribute. A window that no other covers moves whole rows.
  void ScrollUp(int lines);
  void ScrollDown(int lines);

  // The cursor, in window coordinates; it is the screen's cursor.
  void GotoXY(int row, int col);
  int CursorRow() const;
  int CursorCol() const;
  // Plain teletype output at the cursor in the text attribute: CR to the
  // first column, LF down a row, BS one column back, BEL ignored; writing
  // the last column of a row moves to the next; the window scrolls up at
  // the bottom.
  void WriteTty(std::string_view text);
  // WriteTty of one plain character (no CR, LF, BS or BEL) that stays on
  // its row in an uncovered window, straight to the screen; false, with
  // nothing done, in every other case.
  bool PutTtyChar(char c);

 private:
  friend class WindowStack;

  struct FrameData {
    FrameChars chars = kSingleFrame;
    std::string title;
    std::string footer;
  };

  // Shown, and no window above covers its interior (or shades it): its
  // interior's cells are the screen's own.
  bool Uncovered() const;
  bool FindUncovered() const;
  bool PutTtyCharAtCursor(char c);
  // The screen cells the window covers with its shadow, relative to the
  // rectangle it was drawn in.
  bool InShadow(int row, int col) const;
  bool Covers(int row, int col) const { return drawnOuter_.Contains(row, col) || InShadow(row, col); }
  Rect SavedArea() const;
  void DrawShadow();
  // Puts a cell of this window on the screen, or into what the windows
  // above it saved where they cover it.
  void Store(int row, int col, Cell cell);
  Cell Load(int row, int col) const;
  void TakeDown(bool keepLook);
  void PutUp();

  Rect interior_;
  ColourPairs colours_;
  uint32_t options_;
  int status_ = 0;
  FrameData frames_[2];
  int activeFrame_ = 0;
  bool scrollBar_ = false;
  uint8_t barChar_ = 0xB0;
  uint8_t sliderChar_ = 0xFE;
  int scrollValue_ = 1;
  int scrollMax_ = 1;

  bool shown_ = false;
  Rect drawnOuter_{1, 1, 0, 0};
  bool drawnShadow_ = false;
  bool drawnFramed_ = false;
  CellBlock under_;  // what lies under the window and its shadow
  CellBlock look_;   // the window itself while it is lifted off
  // Uncovered() as last found, for the stack's order then.
  mutable uint64_t coverOrder_ = 0;
  mutable bool uncovered_ = false;
};

// The shown windows, bottom first.
class WindowStack {
 public:
  size_t Size() const { return windows_.size(); }
  Window* Top() const { return windows_.empty() ? nullptr : windows_.back(); }
  Window* At(size_t i) const { return windows_[i]; }
  bool Contains(const Window* w) const;
  // Erases every window, top first (the program's exit does this).
  void EraseAll();

 private:
  friend class Window;
  int IndexOf(const Window* w) const;  // -1 when not shown
  void Push(Window* w) {
    windows_.push_back(w);
    OrderChanged();
  }
  // A window's teletype lane holds only while the window is uncovered.
  void OrderChanged() {
    ++order_;
    TheScreen().EndLane();
  }
  void Remove(Window* w);
  void Raise(Window* w);
  void Lift(size_t from);
  void Relay(size_t from);
  // The cell as seen from above level 'level' (-1: from under every window).
  void StoreFrom(int level, int row, int col, Cell cell);
  Cell LoadFrom(int level, int row, int col) const;

  std::vector<Window*> windows_;
  uint64_t order_ = 1;  // counts the changes of the stack's order
};

inline WindowStack& TheWindowStack() {
  static WindowStack stack;
  return stack;
}

inline bool Window::Uncovered() const {
  return coverOrder_ == TheWindowStack().order_ ? uncovered_ : FindUncovered();
}

inline bool Window::PutTtyChar(char c) {
  if (static_cast<unsigned char>(c) < 0x0E && (c == '\r' || c == '\n' || c == '\b' || c == '\a')) return false;
  Screen& screen = TheScreen();
  if (screen.LaneOwner() == this && screen.LanePut(static_cast<uint8_t>(c))) return true;
  return PutTtyCharAtCursor(c);
}

}  // namespace kv
