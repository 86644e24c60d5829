/*
 * Runs an entry form: the model holds the fields and decides what a key does, while this code
 * draws them, turns clicks into field changes and reports refusals. Process loads the model at a
 * fresh start, then for each command acts, redraws and announces a changed field. started_ carries
 * an unfinished run over from one Process call to the next.
 */
#include "platform/kit/form.h"

#include "platform/kit/beep.h"
#include "platform/kit/commands.h"
#include "platform/kit/cursor_keeper.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"

namespace kv {

CommandProcessor& FormCommands() {
  static CommandProcessor processor = [] {
    KeyTable t = StandardKeyTable();
    t.Bind(kKeyTab, kCmdNextField);
    t.Bind(kKeyShiftTab, kCmdPrevField);
    t.Bind(kKeyCtrlEnter, kCmdAccept);
    return CommandProcessor(std::move(t));
  }();
  return processor;
}

EntryForm::EntryForm(const Rect& interior, const ColourPairs& colours, uint32_t options, CommandProcessor* processor)
    : CommandWindow(interior, colours, options, processor ? processor : &FormCommands()) {}

void EntryForm::Redraw() {
  if (!IsShown()) return;
  for (int i = 0; i < model_.FieldCount(); ++i) {
    const FormField& f = model_.Field(i);
    const bool current = i == model_.Current();
    // Protected wins over current, so a protected field looks the same even when it is the current
    // one.
    const int promptPair = f.isProtected ? kProtectedPromptPair : current ? kSelectedPromptPair : kPromptPair;
    const int fieldPair = f.isProtected ? kProtectedFieldPair : current ? kSelectedFieldPair : kFieldPair;
    WriteText(f.row, f.col, f.prompt, Attr(promptPair));
    WriteText(f.row, f.FieldCol(), model_.Shown(i), Attr(fieldPair));
  }
  if (model_.Current() >= 0) {
    const FormField& f = model_.Field(model_.Current());
    GotoXY(f.row, f.FieldCol() + model_.CursorColumn());
    TheScreen().SetCursorShape(model_.InsertMode() ? CursorShape::Underline : CursorShape::Block);
  }
}

void EntryForm::NoteField() {
  if (model_.Current() == shownField_) return;
  shownField_ = model_.Current();
  if (fieldChanged_) fieldChanged_(shownField_);
}

void EntryForm::Refuse() {
  // A refusal without a message, or with nobody to show it, still has to be noticed, so it beeps.
  if (!model_.Error().empty() && HasErrorProc()) ReportError(0, model_.Error());
  else KitBeep();
}

int EntryForm::FieldAt(int row, int col) const {
  for (int i = 0; i < model_.FieldCount(); ++i) {
    const FormField& f = model_.Field(i);
    // The prompt counts as part of the field: with col 2, FieldCol() 13 and width 30, columns 2 to
    // 42 match.
    if (f.row == row && col >= f.col && col < f.FieldCol() + f.width) return i;
  }
  return -1;
}

bool EntryForm::HandleMouse(uint16_t command) {
  NoteMouse();
  const Rect& in = Interior();
  // A click on the frame is swallowed; one beyond it ends processing.
  if (!in.Contains(MouseRow(), MouseCol())) return !Outer().Contains(MouseRow(), MouseCol());
  if (command != kCmdMousePress) return false;
  // Fields count rows and columns from 1 inside the window: with in.top 6, screen row 7 is row 2.
  const int field = FieldAt(MouseRow() - in.top + 1, MouseCol() - in.left + 1);
  if (field < 0) return false;
  const bool choice = model_.Field(field).kind == FieldKind::kYesNo || model_.Field(field).kind == FieldKind::kChoice;
  if (field == model_.Current() && choice) model_.HandleCommand(kCmdRight, 0);
  else if (!model_.SetCurrent(field)) Refuse();
  return false;
}

bool EntryForm::Edit() {
  // Drops a run left unfinished, so the record is loaded again.
  started_ = false;
  // Process also returns for outside clicks and program commands; started_ is still set then, so
  // the next round goes on with what was typed.
  do {
    Process();
  } while (LastCommand() != kCmdSelect && LastCommand() != kCmdQuit && LastCommand() != kCmdError);
  return LastCommand() == kCmdSelect;
}

void EntryForm::Process() {
  CursorKeeper keep;
  if (!started_) {
    model_.Load();
    started_ = true;
    // Matches no field index, so the hook is called for the first field too.
    shownField_ = -2;
  }
  if (!StartProcess()) return;
  NoteField();
  for (;;) {
    const uint16_t cmd = ReadCommand();
    switch (cmd) {
      case kCmdMousePress:
      case kCmdMouseSelect:
        if (HandleMouse(cmd)) return;
        break;
      case kCmdHelp: RunHelp(); break;
      case kCmdError: return;
      default: {
        if (cmd >= kCmdUser) return;
        const FormResult r = model_.HandleCommand(cmd, LastKey());
        if (r == FormResult::kAccepted || r == FormResult::kCancelled) {
          // The caller sees select or quit whichever key ended the form, Ctrl-Enter included.
          SetLastCommand(r == FormResult::kAccepted ? kCmdSelect : kCmdQuit);
          started_ = false;
          Redraw();
          return;
        }
        if (r == FormResult::kRefused) Refuse();
        break;
      }
    }
    // Drawn before NoteField, so the hook finds the new field already on the screen.
    Redraw();
    NoteField();
  }
}

}  // namespace kv
