/*
 * Joins the editing model to a window. Process reads a command, lets the model turn it into an
 * edit or a move, and draws the result, until a quit, an error, an outside click or a program
 * command ends the loop. The model owns the text, cursor and scroll position; the window only
 * copies its visible rows, so whatever changes the model has to be followed by Redraw.
 */
#include "platform/kit/texteditor.h"

#include "platform/kit/beep.h"
#include "platform/kit/commands.h"
#include "platform/kit/cursor_keeper.h"
#include "platform/kit/textview.h"
#include "platform/screen/screen.h"

namespace kv {

CommandProcessor& TextEditorCommands() {
  static CommandProcessor processor(TextKeyTable());
  return processor;
}

TextEditor::TextEditor(const Rect& interior, const ColourPairs& colours, size_t limit, int wrapWidth,
                       uint32_t options, CommandProcessor* processor)
    : CommandWindow(interior, colours, options, processor ? processor : &TextEditorCommands()),
      model_(limit, wrapWidth) {
  model_.SetView(Height(), Width());
}

void TextEditor::SetText(std::string_view text) {
  model_.SetText(text);
  Redraw();
}

void TextEditor::Redraw() {
  if (!IsShown()) return;
  // The model scrolls by the view size, so it gets the window's current size before any row is
  // read from it.
  model_.SetView(Height(), Width());
  for (int row = 1; row <= Height(); ++row) WriteText(row, 1, model_.Visible(row), TextAttr());
  if (Options() & kWinFramed) {
    DrawFrame();
    std::string status = " Line " + std::to_string(model_.CursorLine() + 1) + " Col " +
                         std::to_string(model_.CursorColumn() + 1) + (model_.InsertMode() ? "  Ins  " : "  Ovr  ") +
                         std::to_string(model_.Size()) + "/" + std::to_string(model_.Limit()) +
                         (model_.Changed() ? " * " : " ");
    PutOnBottomEdge(status, Attr(kTitlePair));
  }
  GotoXY(model_.CursorLine() - model_.Top() + 1, model_.CursorColumn() - model_.Left() + 1);
  TheScreen().SetCursorShape(model_.InsertMode() ? CursorShape::Underline : CursorShape::Block);
}

void TextEditor::Show(EditorEvent event) {
  if (event == EditorEvent::kRefused) KitBeep();
  Redraw();
}

bool TextEditor::HandleMouse(uint16_t command) {
  NoteMouse();
  const Rect& in = Interior();
  if (in.Contains(MouseRow(), MouseCol())) {
    if (command == kCmdMousePress)
      model_.SetCursorAt(model_.Top() + MouseRow() - in.top, model_.Left() + MouseCol() - in.left);
    return false;
  }
  return !Outer().Contains(MouseRow(), MouseCol());
}

void TextEditor::Process() {
  CursorKeeper keep;
  if (!StartProcess()) return;
  for (;;) {
    const uint16_t cmd = ReadCommand();
    // Looked up before the switch, so a bound key never reaches its ordinary command.
    if (auto it = insertKeys_.find(LastKey()); it != insertKeys_.end()) {
      Show(model_.InsertByte(it->second));
      continue;
    }
    switch (cmd) {
      case kCmdMouseQuit: SetLastCommand(kCmdQuit); return;
      case kCmdMousePress:
      case kCmdMouseSelect:
        if (HandleMouse(cmd)) return;
        break;
      case kCmdHelp: RunHelp(); break;
      case kCmdQuit:
      case kCmdError: return;
      default:
        if (cmd >= kCmdUser) return;
        Show(model_.HandleCommand(cmd, LastKey()));
        // Show has already drawn the window, so the Redraw below is skipped.
        continue;
    }
    Redraw();
  }
}

}  // namespace kv
