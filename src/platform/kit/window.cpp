/*
 * Draws overlapping windows on one screen by letting each shown window keep the cells it covers. A
 * write climbs from its window's level through the saved cells of the windows above, and reaches
 * the screen only if none of them hides it; a read stops at the first saved copy on the same path.
 * To take out or raise a window, those above it are lifted off from the top down and put back from
 * the bottom up. A window that nothing covers skips the climb when it scrolls or prints teletype
 * text, and each change of the stack's order makes it check that again.
 */
#include "platform/kit/window.h"

#include <algorithm>

namespace kv {


// ---- the stack

bool WindowStack::Contains(const Window* w) const { return IndexOf(w) >= 0; }

int WindowStack::IndexOf(const Window* w) const {
  for (size_t i = 0; i < windows_.size(); ++i)
    if (windows_[i] == w) return static_cast<int>(i);
  return -1;
}

// The loop ends because Erase() takes the window off the stack; an override has to reach
// Window::Erase() or back() would stay the same window.
void WindowStack::EraseAll() {
  while (!windows_.empty()) windows_.back()->Erase();
}

// Top first, since a window's saved cells include the look of those below it and fit the screen
// only once all above are gone. With from equal to the size nothing is lifted.
void WindowStack::Lift(size_t from) {
  for (size_t i = windows_.size(); i-- > from;) windows_[i]->TakeDown(true);
}

// Bottom first, so that each window saves a screen on which the ones below it already stand.
void WindowStack::Relay(size_t from) {
  for (size_t i = from; i < windows_.size(); ++i) windows_[i]->PutUp();
}

// From A, B, C, removing B lifts C, puts back what B covered, and relays from B's old index, where
// C now is.
void WindowStack::Remove(Window* w) {
  int idx = IndexOf(w);
  if (idx < 0) return;
  auto i = static_cast<size_t>(idx);
  Lift(i + 1);
  w->TakeDown(false);
  windows_.erase(windows_.begin() + idx);
  OrderChanged();
  Relay(i);
}

// From A, B, C, raising A lifts C and B, takes A down with its look kept, and relays B, C, A from
// index 0.
void WindowStack::Raise(Window* w) {
  int idx = IndexOf(w);
  if (idx < 0 || static_cast<size_t>(idx) + 1 == windows_.size()) return;
  auto i = static_cast<size_t>(idx);
  Lift(i + 1);
  w->TakeDown(true);
  windows_.erase(windows_.begin() + idx);
  windows_.push_back(w);
  OrderChanged();
  Relay(i);
}

void WindowStack::StoreFrom(int level, int row, int col, Cell cell) {
  for (size_t i = static_cast<size_t>(level + 1); i < windows_.size(); ++i) {
    Window* w = windows_[i];
    Cell* slot = w->under_.At(row, col);
    if (!w->Covers(row, col)) {
      // The corner of the saved rectangle that the shadow leaves free goes
      // back with the rest when the window is erased: it keeps up too.
      if (slot) *slot = cell;
      continue;
    }
    // The slot gets the cell before it is shaded, so that erasing the window brings back the true
    // colour. Past a shadow the cell climbs on with its character and the shadow's attribute.
    if (slot) *slot = cell;
    if (w->drawnOuter_.Contains(row, col)) return;  // hidden under that window
    cell.attr = w->Attr(kShadowPair);               // seen through its shadow
  }
  TheScreen().Put(row, col, cell);
}

// The lowest covering window holds the cell unshaded, so a reader gets the attribute that was
// written and not the one seen through a shadow.
Cell WindowStack::LoadFrom(int level, int row, int col) const {
  for (size_t i = static_cast<size_t>(level + 1); i < windows_.size(); ++i) {
    const Window* w = windows_[i];
    if (!w->Covers(row, col)) continue;
    if (const Cell* slot = w->under_.At(row, col)) return *slot;
  }
  return TheScreen().At(row, col);
}

// ---- windows

Window::Window(const Rect& interior, const ColourPairs& colours, uint32_t options)
    : interior_(interior), colours_(colours), options_(options) {
  frames_[1].chars = kSingleFrame;
  if (interior_.Empty() || !TheScreen().Bounds().Contains(Outer())) status_ = kKitErrBadWindow;
}

Window::~Window() {
  if (shown_) Erase();
  // The screen knows the lane's owner by its address, which must not outlive the window.
  if (TheScreen().LaneOwner() == this) TheScreen().EndLane();
}

void Window::SetInterior(const Rect& interior) {
  TheScreen().EndLane();  // it may run past the new interior's edge
  interior_ = interior;
  // The stack's order starts at 1 and only grows, so 0 matches none and the next Uncovered()
  // searches again with the new interior.
  coverOrder_ = 0;
}

Rect Window::Outer() const { return (options_ & kWinFramed) ? interior_.Grown(1) : interior_; }

void Window::SetOptions(uint32_t options) { options_ = options; }

// For a window drawn on rows 5 to 10 and columns 10 to 30, the shadow is columns 31 and 32 on rows
// 6 to 11, and row 11 from column 12 to 32.
bool Window::InShadow(int row, int col) const {
  if (!drawnShadow_) return false;
  const Rect& o = drawnOuter_;
  bool right = col >= o.right + 1 && col <= o.right + 2 && row >= o.top + 1 && row <= o.bottom + 1;
  bool below = row == o.bottom + 1 && col >= o.left + 2 && col <= o.right + 2;
  return right || below;
}

Rect Window::SavedArea() const {
  Rect a = drawnOuter_;
  if (drawnShadow_) {
    a.right += 2;
    a.bottom += 1;
  }
  return a;
}

void Window::DrawShadow() {
  if (!drawnShadow_) return;
  Screen& s = TheScreen();
  // Only the outer rectangle is required to lie on the screen; the shadow may stick out and is cut
  // here.
  Rect a = SavedArea().Intersect(s.Bounds());
  uint8_t attr = Attr(kShadowPair);
  for (int row = a.top; row <= a.bottom; ++row)
    for (int col = a.left; col <= a.right; ++col)
      if (InShadow(row, col)) s.Put(row, col, {s.At(row, col).ch, attr});
}

void Window::Store(int row, int col, Cell cell) {
  TheWindowStack().StoreFrom(TheWindowStack().IndexOf(this), row, col, cell);
}

Cell Window::Load(int row, int col) const { return TheWindowStack().LoadFrom(TheWindowStack().IndexOf(this), row, col); }

// The look has to be saved before Restore() overwrites it. It leaves out the shadow, which PutUp()
// makes anew from whatever then lies below. A window lifted with its look kept still counts as
// shown.
void Window::TakeDown(bool keepLook) {
  if (keepLook) look_ = TheScreen().Save(drawnOuter_);
  TheScreen().Restore(under_);
  if (!keepLook) {
    shown_ = false;
    under_ = {};
    look_ = {};
  }
}

void Window::PutUp() {
  // Saving comes before the shadow is drawn, or the shaded cells would be put back when the window
  // is erased.
  under_ = TheScreen().Save(SavedArea());
  DrawShadow();
  TheScreen().Restore(look_);
  look_ = {};
}

bool Window::Draw() {
  if (status_) return false;
  if (shown_) {
    BringToFront();
    DrawFrame();
    return true;
  }
  Rect outer = Outer();
  // Checked again because SetInterior() or SetOptions() may have changed the rectangle since the
  // constructor looked at it.
  if (!TheScreen().Bounds().Contains(outer)) {
    status_ = kKitErrBadWindow;
    return false;
  }
  // The rectangle, shadow and frame are fixed as drawn, so that later changes of interior or
  // options do not part the window from the cells it saved.
  drawnOuter_ = outer;
  drawnShadow_ = (options_ & kWinShadow) != 0;
  drawnFramed_ = (options_ & kWinFramed) != 0;
  under_ = TheScreen().Save(SavedArea());
  shown_ = true;
  // The window must be on the stack before its frame is drawn, since Store() starts from its index
  // there.
  TheWindowStack().Push(this);
  DrawShadow();
  DrawFrame();
  if (options_ & kWinClear) Clear();
  return true;
}

void Window::Erase() {
  if (shown_) TheWindowStack().Remove(this);
}

void Window::BringToFront() {
  if (shown_) TheWindowStack().Raise(this);
}

void Window::UseFrame(int which) {
  activeFrame_ = which & 1;
  DrawFrame();
}

void Window::SetScrollBar(bool on, uint8_t barChar, uint8_t sliderChar) {
  scrollBar_ = on;
  barChar_ = barChar;
  sliderChar_ = sliderChar;
  DrawFrame();
}

void Window::SetScrollValue(int value, int maximum) {
  scrollMax_ = std::max(1, maximum);
  scrollValue_ = std::clamp(value, 1, scrollMax_);
  if (scrollBar_) DrawFrame();
}

// The slider's row below the bar's first cell, as the frame draws it.
static int SliderOffset(int barCells, int value, int maximum) {
  // In a bar of 18 cells, value 170 of 340 gives 169 * 17 / 339 = 8; the first value gives 0 and
  // the last 17. A maximum of 1 is caught first, as it would divide by zero.
  return (barCells <= 1 || maximum <= 1) ? 0 : (value - 1) * (barCells - 1) / (maximum - 1);
}

ScrollBarPart Window::ScrollBarAt(int row, int col) const {
  const Rect& o = drawnOuter_;
  if (!shown_ || !scrollBar_ || !drawnFramed_ || col != o.right || row <= o.top || row >= o.bottom)
    return ScrollBarPart::kNone;
  if (row == o.top + 1) return ScrollBarPart::kLineUp;
  if (row == o.bottom - 1) return ScrollBarPart::kLineDown;
  const int slider = SliderOffset(o.Height() - 2, scrollValue_, scrollMax_);
  // The end cells were settled above, even if the slider stands on one. A press on the slider
  // itself is not above it and so counts as a page down.
  return row - (o.top + 1) < slider ? ScrollBarPart::kPageUp : ScrollBarPart::kPageDown;
}

void Window::PutOnFrame(int row, int col, uint8_t ch, uint8_t attr) {
  const Rect& o = drawnOuter_;
  if (!shown_ || !drawnFramed_ || !o.Contains(row, col) || o.Grown(-1).Contains(row, col)) return;
  Store(row, col, {ch, attr});
}

void Window::PutOnFrame(int row, int col, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) PutOnFrame(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

void Window::PutOnBottomEdge(std::string_view text, uint8_t attr) {
  const Rect& o = drawnOuter_;
  // With the right edge at column 79, a text of 14 characters starts at 64 and ends at 77, leaving
  // column 78 as plain edge.
  const int start = o.right - 1 - static_cast<int>(text.size());
  if (start > o.left) PutOnFrame(o.bottom, start, text, attr);
}

// Works on the rectangle as drawn, and each layer overwrites the one before: edges, then title and
// footer, then bar and slider. Texts put there with PutOnFrame() are lost too and have to be put
// on again afterwards.
void Window::DrawFrame() {
  const Rect& o = drawnOuter_;
  if (!shown_ || !drawnFramed_ || o.Width() < 2 || o.Height() < 2) return;
  const FrameData& f = frames_[activeFrame_];
  const uint8_t fa = Attr(kFramePair), ta = Attr(kTitlePair);
  Store(o.top, o.left, {f.chars.TopLeft(), fa});
  Store(o.bottom, o.left, {f.chars.BottomLeft(), fa});
  Store(o.top, o.right, {f.chars.TopRight(), fa});
  Store(o.bottom, o.right, {f.chars.BottomRight(), fa});
  for (int col = o.left + 1; col < o.right; ++col) {
    Store(o.top, col, {f.chars.Top(), fa});
    Store(o.bottom, col, {f.chars.Bottom(), fa});
  }
  for (int row = o.top + 1; row < o.bottom; ++row) {
    Store(row, o.left, {f.chars.Left(), fa});
    Store(row, o.right, {f.chars.Right(), fa});
  }
  const int inner = o.Width() - 2;
  auto centred = [&](int row, const std::string& text) {
    size_t len = std::min(text.size(), static_cast<size_t>(inner));
    int start = o.left + 1 + (inner - static_cast<int>(len)) / 2;
    for (size_t i = 0; i < len; ++i) Store(row, start + static_cast<int>(i), {static_cast<uint8_t>(text[i]), ta});
  };
  centred(o.top, f.title);
  centred(o.bottom, f.footer);
  if (scrollBar_) {
    const int h = o.Height() - 2;
    for (int i = 0; i < h; ++i) Store(o.top + 1 + i, o.right, {barChar_, Attr(kScrollBarPair)});
    const int pos = SliderOffset(h, scrollValue_, scrollMax_);
    if (h >= 1) Store(o.top + 1 + pos, o.right, {sliderChar_, Attr(kSliderPair)});
  }
}

void Window::WriteText(int row, int col, std::string_view text, uint8_t attr) {
  if (row < 1 || row > Height()) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    // A start left of the interior drops the leading characters: "abcd" at column -1 shows "cd"
    // from column 1.
    if (c < 1) continue;
    if (c > Width()) break;
    Store(interior_.top + row - 1, interior_.left + c - 1, {static_cast<uint8_t>(text[i]), attr});
  }
}

void Window::WriteChars(int row, int col, std::string_view text) {
  if (row < 1 || row > Height()) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c < 1) continue;
    if (c > Width()) break;
    int sr = interior_.top + row - 1, sc = interior_.left + c - 1;
    Store(sr, sc, {static_cast<uint8_t>(text[i]), Load(sr, sc).attr});
  }
}

void Window::WriteAttrs(int row, int col, int count, uint8_t attr) {
  if (row < 1 || row > Height()) return;
  for (int c = std::max(col, 1); c < col + count && c <= Width(); ++c) {
    int sr = interior_.top + row - 1, sc = interior_.left + c - 1;
    Store(sr, sc, {Load(sr, sc).ch, attr});
  }
}

// Bytes 1 to 3 take no cell: one picks its attribute, the same one again returns to attribute 0,
// and a different one switches directly. The result is the number of columns the text takes,
// including those clipped away.
int Window::WriteSwitching(int row, int col, std::string_view text, const SwitchAttrs& attrs) {
  int current = 0;
  int c = col;
  for (char ch : text) {
    auto b = static_cast<uint8_t>(ch);
    if (b >= 1 && b <= 3) {
      current = current == b ? 0 : b;
      continue;
    }
    if (row >= 1 && row <= Height() && c >= 1 && c <= Width())
      Store(interior_.top + row - 1, interior_.left + c - 1, {b, attrs[current]});
    ++c;
  }
  return c - col;
}

void Window::Fill(const Rect& r, uint8_t ch, uint8_t attr) {
  Rect in = r.Intersect({1, 1, Width(), Height()});
  for (int row = in.top; row <= in.bottom; ++row)
    for (int col = in.left; col <= in.right; ++col)
      Store(interior_.top + row - 1, interior_.left + col - 1, {ch, attr});
}

void Window::Clear(uint8_t attr) { Fill({1, 1, Width(), Height()}, ' ', attr); }

Cell Window::ReadCell(int row, int col) const {
  if (row < 1 || row > Height() || col < 1 || col > Width()) return Cell{};
  return Load(interior_.top + row - 1, interior_.left + col - 1);
}

bool Window::FindUncovered() const {
  const WindowStack& stack = TheWindowStack();
  // Noted before the search, so that a negative answer is remembered too until the order changes.
  coverOrder_ = stack.order_;
  uncovered_ = false;
  const int idx = stack.IndexOf(this);
  if (idx < 0) return false;
  for (size_t i = static_cast<size_t>(idx) + 1; i < stack.Size(); ++i)
    if (!stack.At(i)->SavedArea().Intersect(interior_).Empty()) return false;
  uncovered_ = true;
  return true;
}

// An uncovered window moves whole rows on the screen; one that others cover
// in part moves its cells through the stack.
void Window::ScrollUp(int lines) {
  const int h = Height(), w = Width();
  if (lines <= 0) return;
  lines = std::min(lines, h);
  if (Uncovered()) {
    TheScreen().ScrollUp(interior_, lines, TextAttr());
    return;
  }
  // Goes from the top down, so each source row is read before it is overwritten; ScrollDown() goes
  // the other way for the same reason.
  for (int row = 1; row <= h - lines; ++row)
    for (int col = 1; col <= w; ++col) {
      Cell c = ReadCell(row + lines, col);
      Store(interior_.top + row - 1, interior_.left + col - 1, c);
    }
  Fill({1, h - lines + 1, w, h}, ' ', TextAttr());
}

void Window::ScrollDown(int lines) {
  const int h = Height(), w = Width();
  if (lines <= 0) return;
  lines = std::min(lines, h);
  if (Uncovered()) {
    TheScreen().ScrollDown(interior_, lines, TextAttr());
    return;
  }
  for (int row = h; row > lines; --row)
    for (int col = 1; col <= w; ++col) {
      Cell c = ReadCell(row - lines, col);
      Store(interior_.top + row - 1, interior_.left + col - 1, c);
    }
  Fill({1, 1, w, lines}, ' ', TextAttr());
}

void Window::GotoXY(int row, int col) { TheScreen().SetCursor(interior_.top + row - 1, interior_.left + col - 1); }

int Window::CursorRow() const { return TheScreen().CursorRow() - interior_.top + 1; }

int Window::CursorCol() const { return TheScreen().CursorCol() - interior_.left + 1; }

bool Window::PutTtyCharAtCursor(char c) {
  if (!Uncovered()) return false;
  Screen& screen = TheScreen();
  const int row = screen.CursorRow(), col = screen.CursorCol();
  // The last column is refused because writing there must wrap and perhaps scroll, which
  // WriteTty() does.
  if (row < interior_.top || row > interior_.bottom || col < interior_.left || col >= interior_.right) return false;
  const uint8_t attr = TextAttr();
  screen.Put(row, col, {static_cast<uint8_t>(c), attr});
  screen.SetCursor(row, col + 1);
  // The characters after it on this row, up to the one before the last
  // column (the last one wraps), take the screen's lane.
  screen.OpenLane(interior_.right - 1, attr, this);
  return true;
}

void Window::WriteTty(std::string_view text) {
  if (text.size() == 1 && PutTtyChar(text[0])) return;
  const int h = Height(), w = Width();
  // The cursor belongs to the whole screen and may stand outside this window, so it is brought
  // inside first.
  int row = std::clamp(CursorRow(), 1, h);
  int col = std::clamp(CursorCol(), 1, w);
  const bool uncovered = Uncovered();
  const uint8_t attr = TextAttr();
  size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == '\r' || ch == '\n' || ch == '\b' || ch == '\a') {
      if (ch == '\r') col = 1;
      else if (ch == '\n') ++row;
      else if (ch == '\b' && col > 1) --col;
      ++i;
    } else {
      // A run of characters up to the next control or the row's end goes
      // onto the row in one piece.
      size_t end = i;
      // At column 8 of 10 a run takes at most 3 characters. As col never exceeds w here, a run has
      // at least one character and the loop moves on.
      while (end < text.size() && end - i < static_cast<size_t>(w - col + 1) && text[end] != '\r' &&
             text[end] != '\n' && text[end] != '\b' && text[end] != '\a')
        ++end;
      const std::string_view run = text.substr(i, end - i);
      if (uncovered) {
        TheScreen().WriteText(interior_.top + row - 1, interior_.left + col - 1, run, attr);
      } else {
        for (size_t k = 0; k < run.size(); ++k)
          Store(interior_.top + row - 1, interior_.left + col - 1 + static_cast<int>(k),
                {static_cast<uint8_t>(run[k]), attr});
      }
      col += static_cast<int>(run.size());
      if (col > w) {
        col = 1;
        ++row;
      }
      i = end;
    }
    // A pass adds at most one row, so this scrolls by one line and the next run lands on the last
    // row.
    if (row > h) {
      ScrollUp(row - h);
      row = h;
    }
  }
  GotoXY(row, col);
}

}  // namespace kv
