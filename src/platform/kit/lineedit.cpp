/*
 * Runs two blocking prompts on the screen, one for a line of text and one for a single character.
 * Each loop draws the field, places the cursor, then waits for a command from the processor.
 * ReadString() leaves the editing to a LineEditModel, while ReadChar() handles its few commands
 * itself. Both write the caller's variable only on accept.
 */
#include "platform/kit/lineedit.h"

#include <cctype>

#include "platform/kit/commands.h"
#include "platform/kit/cursor_keeper.h"
#include "platform/kit/lineedit_model.h"
#include "platform/screen/screen.h"

namespace kv {

namespace {

// Strips blanks only, not tabs; a text of nothing but blanks becomes empty.
std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

// One shared instance, built on first use, so a binding changed here reaches every editor without
// its own processor.
CommandProcessor& LineEditorCommands() {
  static CommandProcessor processor;
  return processor;
}

LineEditor::LineEditor(const ColourPairs& colours, uint16_t options1, uint16_t options2, CommandProcessor* processor)
    : colours_(colours), options1_(options1), options2_(options2),
      processor_(processor ? processor : &LineEditorCommands()) {}

uint16_t LineEditor::ReadString(std::string_view prompt, int row, int col, size_t maxLength, size_t width,
                                std::string& text) {
  Screen& s = TheScreen();
  CursorKeeper keep;
  s.WriteText(row, col, prompt, PromptAttr());
  const int fieldCol = col + static_cast<int>(prompt.size());
  // The field never reaches past the screen's right edge.
  int room = s.Cols() - fieldCol + 1;
  if (room < 1) room = 1;
  if (width > static_cast<size_t>(room)) width = static_cast<size_t>(room);

  LineEditModel model(text, maxLength, width);
  model.SetReplaceOnFirstChar((options1_ & kEditReplaceFirst) != 0);
  const char mask = (options2_ & kEditMasked) ? kEditMaskChar : 0;

  for (;;) {
    s.WriteText(row, fieldCol, model.Visible(mask), FieldAttr());
    s.SetCursor(row, fieldCol + static_cast<int>(model.CursorColumn()));
    s.SetCursorShape(model.InsertMode() ? CursorShape::Underline : CursorShape::Block);
    uint16_t cmd = processor_->GetCommand();
    lastCommand_ = cmd;
    // Returns before the model sees the command; the caller's text stays unchanged and the typing
    // so far is dropped.
    if (cmd >= kCmdUser) return cmd;  // a program's own binding
    EditResult r = model.HandleCommand(cmd, processor_->LastKey());
    if (r == EditResult::kQuit) {
      // However the edit was given up, the caller sees the one command kCmdQuit.
      lastCommand_ = kCmdQuit;
      return lastCommand_;
    }
    if (r == EditResult::kAccept) {
      text = (options2_ & kEditTrim) ? Trimmed(model.Text()) : model.Text();
      return lastCommand_;
    }
  }
}

uint16_t LineEditor::ReadChar(std::string_view prompt, int row, int col, std::string_view accepted, char& answer) {
  Screen& s = TheScreen();
  CursorKeeper keep;
  const bool upper = (options2_ & kEditUpperCase) != 0;
  auto norm = [&](char c) { return upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c; };
  auto isAccepted = [&](char c) {
    for (char a : accepted) {
      // Both sides are put in upper case when the option is on, so "yn" then accepts y and Y
      // alike.
      if (norm(a) == c) return true;
    }
    return false;
  };
  s.WriteText(row, col, prompt, PromptAttr());
  const int fieldCol = col + static_cast<int>(prompt.size());
  char shown = answer;
  for (;;) {
    s.WriteText(row, fieldCol, std::string(1, shown), FieldAttr());
    s.SetCursor(row, fieldCol);
    s.SetCursorShape(CursorShape::Underline);
    uint16_t cmd = processor_->GetCommand();
    lastCommand_ = cmd;
    // Takes the shown character without testing it against accepted, so the caller's starting
    // answer can be returned as it is.
    if (cmd == kCmdSelect) {
      answer = shown;
      return cmd;
    }
    if (cmd == kCmdQuit || cmd == kCmdMouseQuit) {
      lastCommand_ = kCmdQuit;
      return lastCommand_;
    }
    if (cmd >= kCmdUser) return cmd;
    if (cmd != kCmdChar) continue;
    char c = norm(static_cast<char>(processor_->LastKey() & 0xFF));
    if (!isAccepted(c)) continue;
    shown = c;
    if (options2_ & kEditAutoAccept) {
      // The return skips the loop's next drawing, so the typed letter is drawn here to stay
      // visible.
      s.WriteText(row, fieldCol, std::string(1, shown), FieldAttr());
      answer = shown;
      lastCommand_ = kCmdSelect;
      return lastCommand_;
    }
  }
}

}  // namespace kv
