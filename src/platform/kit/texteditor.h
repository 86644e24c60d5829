#pragma once
// The kit's text editor: a window in which a text is edited as the model
// (texteditor_model.h) describes, wrapped at a width and scrolled to keep
// the cursor in sight. A framed editor shows on its bottom edge where the
// cursor is, Ins or Ovr, how full the buffer is, and "*" once the text has
// changed. A key that would make a full text longer is refused with the
// kit's beep. Keys bound with BindInsertByte put their byte in (the reply
// split mark, say); a click in the text puts the cursor there.
//
// Process() draws the editor and edits until a key ends it; then
// LastCommand() is kCmdQuit (Esc, the right button), a mouse command for a
// click outside the window, or a program command from 200 up bound in the
// key table (the caller's "save", say). F1 runs the help hook and goes on.
// Enter ends a line; it does not end the editing. Process() may be called
// again to go on where it stopped. Its command processor, like every one in
// the kit, waits through the program's key test (the idle routine).
//
//   TextEditor ed({2, 3, 79, 23}, colours, 16000, 72);
//   ed.SetText(body);
//   ed.BindInsertByte(kKeyAltS, 0x13);
//   ed.Processor().Bind(kKeyF10, kCmdSave);   // on the caller's processor
//   ed.Process();
//   if (ed.LastCommand() == kCmdSave && ed.Model().Changed()) ...

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/kit/command_window.h"
#include "platform/kit/texteditor_model.h"

namespace kv {

// The command processor that every text editor uses unless given its own:
// the kit's standard keys with Ctrl-Home and Ctrl-End.
CommandProcessor& TextEditorCommands();

class TextEditor : public CommandWindow {
 public:
  // limit: the most bytes of text; wrapWidth: the column at which lines
  // wrap (0: only at their ends).
  TextEditor(const Rect& interior, const ColourPairs& colours, size_t limit, int wrapWidth,
             uint32_t options = kDefaultWindowOptions | kWinFramed, CommandProcessor* processor = nullptr);

  void SetText(std::string_view text);
  TextEditModel& Model() { return model_; }
  const TextEditModel& Model() const { return model_; }

  // The key puts the byte in at the cursor, whatever else it is bound to.
  void BindInsertByte(uint16_t key, uint8_t byte) { insertKeys_[key] = byte; }

  // Draws the text, the cursor and the bottom edge again (when shown).
  void Redraw() override;
  void Process() override;

 private:
  void Show(EditorEvent event);
  bool HandleMouse(uint16_t command);  // true when processing ends

  TextEditModel model_;
  std::map<uint16_t, uint8_t> insertKeys_;
};

}  // namespace kv
