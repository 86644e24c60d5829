/*
 * Shows a scrolling list of items in a window and lets the user pick one. The model holds the
 * choice, the top item and the search text, while the item texts come from a callback when they
 * are needed. Process reads commands, changes the model and calls Redraw after each one. Redraw
 * paints the rows first and the marks on the frame last. HandleMouse tells Process whether a click
 * ends the loop.
 */
#include "platform/kit/picklist.h"

#include <algorithm>

#include "platform/kit/commands.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"

namespace kv {

namespace {
constexpr uint8_t kUpArrow = 0x1E;
constexpr uint8_t kDownArrow = 0x1F;
constexpr uint8_t kCloseBoxChar = 0xFE;
constexpr std::string_view kMoreText = " .. More ";
}  // namespace

CommandProcessor& PickListCommands() {
  static CommandProcessor processor;
  return processor;
}

// An item width below 1 is raised to 1, so the line building and padding never work with a zero or
// negative width.
PickList::PickList(const Rect& interior, const ColourPairs& colours, uint32_t options, int itemWidth, int count,
                   ItemText text, CommandProcessor* processor)
    : CommandWindow(interior, colours, options, processor ? processor : &PickListCommands()),
      model_(count, interior.Height()),
      text_(std::move(text)),
      itemWidth_(std::max(1, itemWidth)) {}

void PickList::SetItemCount(int count) { model_.SetCount(count); }

void PickList::SetChoice(int item) { model_.SetChoice(item); }

void PickList::SetMarks(uint8_t left, uint8_t right) {
  marks_ = true;
  leftMark_ = left;
  rightMark_ = right;
}

// The result is exactly itemWidth_ characters long, so it covers whatever the row showed before.
// Marks take two of them: width 10 leaves 8 for the text. At width 1 the line is cut back to the
// left mark's column.
std::string PickList::ItemLine(int item, bool chosen) const {
  const size_t width = static_cast<size_t>(itemWidth_);
  std::string text = (item >= 1 && item <= model_.Count() && text_) ? text_(item) : std::string();
  if (!marks_) {
    text.resize(width, ' ');
    return text;
  }
  size_t inner = width >= 2 ? width - 2 : 0;
  text.resize(inner, ' ');
  std::string line;
  line += static_cast<char>(chosen ? leftMark_ : ' ');
  line += text;
  line += static_cast<char>(chosen ? rightMark_ : ' ');
  line.resize(width, ' ');
  return line;
}

void PickList::Redraw() {
  if (!IsShown()) return;
  // The row count is taken from the window again before Top is read, so the model scrolls by the
  // height now on the screen.
  model_.SetRows(Height());
  for (int row = 1; row <= Height(); ++row) {
    // Items count from 1 like rows: with item 5 on top, row 3 shows item 7. Rows past the last
    // item are painted blank to remove old text.
    int item = model_.Top() + row - 1;
    bool isItem = item <= model_.Count();
    bool chosen = isItem && item == model_.Choice();
    std::string line = isItem ? ItemLine(item, chosen) : std::string(static_cast<size_t>(itemWidth_), ' ');
    uint8_t attr = chosen ? Attr(kSelectedItemPair) : Attr(kItemPair);
    WriteText(row, 1, line, attr);
    // Columns right of the items are plain window.
    if (itemWidth_ < Width()) WriteText(row, itemWidth_ + 1, std::string(Width() - itemWidth_, ' '), Attr(kItemPair));
  }
  // The upper limit is kept at 1 or more, so an empty list does not give the scroll bar a limit of
  // 0. Without a bar the frame is repainted, and the marks must follow or it would cover them.
  if (HasScrollBar()) SetScrollValue(model_.Choice(), std::max(1, model_.Count()));
  else DrawFrame();
  DrawFrameMarks();
}

void PickList::DrawFrameMarks() {
  if (!IsShown() || !(Options() & kWinFramed)) return;
  Rect o = Outer();
  if (HasScrollBar()) {
    if (model_.MoreAbove()) PutOnFrame(o.top + 1, o.right, kUpArrow, Attr(kMoreMarkPair));
    if (model_.MoreBelow()) PutOnFrame(o.bottom - 1, o.right, kDownArrow, Attr(kMoreMarkPair));
  }
  // The words go on the bottom edge when it carries nothing else.
  if (Footer(FrameInUse()).empty() && model_.MoreBelow()) {
    std::string more = std::string(1, static_cast<char>(kDownArrow)) + std::string(kMoreText);
    // The arrow and words make 10 characters. With the right edge at column 40 they start at 29
    // and end at 38, leaving one frame cell before the corner.
    int start = o.right - 1 - static_cast<int>(more.size());
    if (start > o.left) PutOnFrame(o.bottom, start, more, Attr(kMoreMarkPair));
  }
  if (search_ && !model_.SearchText().empty()) {
    std::string shown = " " + model_.SearchText() + " ";
    int room = o.Width() / 2 - 2;
    if (static_cast<int>(shown.size()) > room) shown = shown.substr(shown.size() - static_cast<size_t>(room));
    PutOnFrame(o.bottom, o.left + 2, shown, Attr(kTitlePair));
  }
  // The box takes the three cells after the left corner, the same cells that HandleMouse tests for
  // a click.
  if (closeBox_ && o.Width() >= 6) {
    PutOnFrame(o.top, o.left + 1, '[', Attr(kFramePair));
    PutOnFrame(o.top, o.left + 2, kCloseBoxChar, Attr(kTitlePair));
    PutOnFrame(o.top, o.left + 3, ']', Attr(kFramePair));
  }
}

// Returns true when Process should end. Inside the list a press moves the choice and a release
// accepts it, so both must be handled.
bool PickList::HandleMouse(uint16_t command) {
  NoteMouse();
  const int col = MouseCol(), row = MouseRow();
  const Rect& in = Interior();
  const Rect o = Outer();
  if (in.Contains(row, col)) {
    int item = 0;
    // The model wants a row offset from 0, hence the subtraction. A row without an item leaves the
    // choice and the search text alone.
    if (!model_.ItemAtRow(row - in.top, item)) return false;
    model_.ClearSearch();
    model_.SetChoice(item);
    if (command == kCmdMouseSelect) {
      SetLastCommand(kCmdSelect);
      return true;
    }
    return false;
  }
  if (Options() & kWinFramed) {
    if (closeBox_ && row == o.top && col >= o.left + 1 && col <= o.left + 3) {
      if (command == kCmdMouseSelect) {
        SetLastCommand(kCmdQuit);
        return true;
      }
      return false;
    }
    if (ScrollBarPart part = ScrollBarAt(row, col); part != ScrollBarPart::kNone) {
      // The bar acts on the press alone; acting on the release too would move twice for one click.
      if (command != kCmdMousePress) return false;
      model_.ClearSearch();
      switch (part) {
        case ScrollBarPart::kLineUp: model_.Up(); break;
        case ScrollBarPart::kLineDown: model_.Down(); break;
        case ScrollBarPart::kPageUp: model_.PageUp(); break;
        default: model_.PageDown(); break;
      }
      return false;
    }
    if (o.Contains(row, col)) return false;  // elsewhere on the frame
  }
  // No command is set on this path, unlike the accept and close box cases.
  return true;  // outside: the caller looks at where
}

void PickList::Process() {
  if (!StartProcess()) return;
  for (;;) {
    uint16_t cmd = ReadCommand();
    bool done = false;
    switch (cmd) {
      case kCmdSelect:
      case kCmdQuit:
      case kCmdError: done = true; break;
      case kCmdMouseQuit:
        // A mouse quit is reported as a plain quit, so callers need to test for just one.
        SetLastCommand(kCmdQuit);
        done = true;
        break;
      case kCmdMousePress:
      case kCmdMouseSelect: done = HandleMouse(cmd); break;
      // Moving the choice by key drops the search text, so the next typed character starts a new
      // search.
      case kCmdUp: model_.ClearSearch(); model_.Up(); break;
      case kCmdDown: model_.ClearSearch(); model_.Down(); break;
      case kCmdPageUp: model_.ClearSearch(); model_.PageUp(); break;
      case kCmdPageDown: model_.ClearSearch(); model_.PageDown(); break;
      case kCmdHome: model_.ClearSearch(); model_.Home(); break;
      case kCmdEnd: model_.ClearSearch(); model_.End(); break;
      case kCmdChar:
        if (search_) {
          uint8_t ch = KeyChar(LastKey());
          // Backspace lies below 20h and must be tested first. Other control characters are
          // ignored.
          if (ch == kBackspaceChar) model_.SearchBackspace(text_);
          else if (ch >= 0x20) model_.SearchChar(static_cast<char>(ch), text_);
        }
        break;
      // Program commands end the list; anything else unlisted just leads to a redraw.
      default: done = cmd >= kCmdUser; break;
    }
    if (done) {
      // A click may have changed the choice in the same step that ends the loop, so the list is
      // painted once more before returning.
      Redraw();
      return;
    }
    Redraw();
  }
}

}  // namespace kv
