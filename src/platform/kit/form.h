#pragma once
// The kit's entry form: a window of prompts and fields (form_model.h says
// what each kind of field takes and how the keys move). The current field's
// prompt and contents show in the selected pairs, protected fields in the
// protected pairs. A click on a field makes it current (a click on a
// current yes/no or choice field steps to its next value). A refused key
// beeps; a number out of range goes to the error procedure ("Enter a
// number from 1 to 255"), which beeps as it shows it, or beeps when there
// is none.
//
// Edit() loads the record, runs the form and returns true when the user
// accepted, which wrote every field back to the record; after Esc the
// record is as it was. Process() is the same loop for callers with
// commands of their own: it loads the record when it starts afresh and
// returns with LastCommand() kCmdSelect (accepted, written), kCmdQuit
// (cancelled), a mouse command for a click outside the window, or a
// program command from 200 up; called again after such a command it goes
// on where it stopped. F1 runs the help hook (Model().Current() tells the
// field) and goes on. Its command processor, like every one in the kit,
// waits through the program's key test (the idle routine).
//
//   EntryForm form({10, 6, 70, 12}, colours);
//   form.SetTitle(" Host ");
//   form.Model().AddText("Host name: ", 1, 2, 40, 30, [&] { return h.HostName(); },
//                        [&](const std::string& v) { h.SetHostName(v); });
//   form.Model().AddNumber("Dial wait: ", 2, 2, 0, 255, [&] { return long{h.DialWait()}; },
//                          [&](long v) { h.SetDialWait(static_cast<uint8_t>(v)); });
//   if (form.Edit()) SaveHosts();

#include <functional>

#include "platform/kit/command_window.h"
#include "platform/kit/form_model.h"

namespace kv {

// The command processor that every entry form uses unless given its own:
// the kit's standard keys with Tab, Shift-Tab and Ctrl-Enter.
CommandProcessor& FormCommands();

class EntryForm : public CommandWindow {
 public:
  EntryForm(const Rect& interior, const ColourPairs& colours, uint32_t options = kDefaultWindowOptions | kWinFramed,
            CommandProcessor* processor = nullptr);

  FormModel& Model() { return model_; }
  const FormModel& Model() const { return model_; }
  // Called each time another field becomes current (for a hint line, say).
  void SetFieldChangedHook(std::function<void(int field)> hook) { fieldChanged_ = std::move(hook); }

  bool Edit();
  // Draws every prompt and field again (when shown).
  void Redraw() override;
  void Process() override;

 private:
  void Refuse();
  bool HandleMouse(uint16_t command);  // true when processing ends
  int FieldAt(int row, int col) const;
  void NoteField();

  FormModel model_;
  bool started_ = false;
  int shownField_ = -2;
  std::function<void(int)> fieldChanged_;
};

}  // namespace kv
