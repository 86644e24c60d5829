/*
 * Shows lines of text read-only, with a position text and, when framed, a scroll bar. Process
 * hands each key command to the model first, and clicks on the scroll bar are turned into the same
 * model commands, so keys and mouse scroll by one path. Redraw then copies the model's visible
 * rows and position to the window.
 */
#include "platform/kit/textview.h"

#include "platform/kit/commands.h"
#include "platform/screen/key_codes.h"

namespace kv {

KeyTable TextKeyTable() {
  KeyTable t = StandardKeyTable();
  t.Bind(NavKeyCode(NavKey::Home, kModCtrl), kCmdTextStart);
  t.Bind(NavKeyCode(NavKey::End, kModCtrl), kCmdTextEnd);
  return t;
}

CommandProcessor& TextViewerCommands() {
  // One processor shared by the viewers not given their own, so a key bound on it works in them
  // all.
  static CommandProcessor processor(TextKeyTable());
  return processor;
}

TextViewer::TextViewer(const Rect& interior, const ColourPairs& colours, uint32_t options,
                       CommandProcessor* processor)
    : CommandWindow(interior, colours, options, processor ? processor : &TextViewerCommands()) {
  if (options & kWinFramed) SetScrollBar(true);
  model_.SetView(TextRows(), Width());
}

int TextViewer::TextRows() const {
  // Without a frame the position takes the last row.
  return (Options() & kWinFramed) || Height() < 2 ? Height() : Height() - 1;
}

void TextViewer::SetLines(std::vector<std::string> lines) {
  model_.SetLines(std::move(lines));
  Redraw();
}

void TextViewer::SetTop(int line) {
  model_.SetTop(line);
  Redraw();
}

void TextViewer::Redraw() {
  if (!IsShown()) return;
  model_.SetView(TextRows(), Width());
  for (int row = 1; row <= TextRows(); ++row) WriteText(row, 1, model_.Visible(row), TextAttr());
  std::string position = " " + model_.PositionText() + " ";
  if (!(Options() & kWinFramed)) {
    if (TextRows() < Height()) {
      position.resize(static_cast<size_t>(Width()), ' ');
      WriteText(Height(), 1, position, Attr(kTitlePair));
    }
    return;
  }
  // The frame or scroll bar comes before the position, which is written onto the bottom edge and
  // would be lost under a later DrawFrame.
  if (HasScrollBar()) SetScrollValue(model_.Top(), model_.MaxTop());
  else DrawFrame();
  PutOnBottomEdge(position, Attr(kTitlePair));
}

bool TextViewer::HandleMouse(uint16_t command) {
  NoteMouse();
  if (ScrollBarPart part = ScrollBarAt(MouseRow(), MouseCol()); part != ScrollBarPart::kNone) {
    if (command != kCmdMousePress) return false;
    // Indexed by the numeric value of ScrollBarPart, so the entries must follow the order of that
    // enum; the 0 stands for kNone, already excluded above.
    const uint16_t move[] = {0, kCmdUp, kCmdDown, kCmdPageUp, kCmdPageDown};
    model_.HandleCommand(move[static_cast<int>(part)]);
    return false;
  }
  return !Outer().Contains(MouseRow(), MouseCol());  // outside: the caller looks at where
}

void TextViewer::Process() {
  if (!StartProcess()) return;
  for (;;) {
    const uint16_t cmd = ReadCommand();
    bool done = false;
    switch (cmd) {
      case kCmdMouseQuit:
        SetLastCommand(kCmdQuit);
        done = true;
        break;
      case kCmdMousePress:
      case kCmdMouseSelect: done = HandleMouse(cmd); break;
      case kCmdHelp: RunHelp(); break;
      // EndsProcessing is asked only about a command the model did not take, so a scrolling key
      // cannot end the loop.
      default: done = !model_.HandleCommand(cmd) && EndsProcessing(cmd); break;
    }
    if (done) return;
    Redraw();
  }
}

}  // namespace kv
