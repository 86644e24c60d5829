#pragma once
// The kit's text viewer: a window that shows lines of text and scrolls
// through them. Up and Down (and the mouse wheel, which arrives as those
// keys) move a line, PgUp and PgDn a page, Home and End go to the first and
// last page, Left and Right scroll sideways. A framed viewer has a scroll
// bar on its right edge (its ends step a line, the cells beside the slider
// a page) and the position ("Line 12 of 340") on its bottom edge; an
// unframed one keeps its last row for the position.
//
// Process() draws the viewer and reads keys until one ends it; then
// LastCommand() is kCmdQuit (Esc, the right button), kCmdSelect (Enter), a
// mouse command for a click outside the window (MouseCol(), MouseRow() tell
// where), or a program command from 200 up bound in the key table. F1 runs
// the help hook and goes on. Its command processor, like every one in the
// kit, waits through the program's key test (the idle routine).
//
//   TextViewer v({3, 3, 78, 22}, colours);
//   v.SetTitle(" README ");
//   v.SetLines(lines);
//   v.Process();

#include <string>
#include <vector>

#include "platform/kit/command_window.h"
#include "platform/kit/textview_model.h"

namespace kv {

// The command processor that every text viewer uses unless given its own:
// the kit's standard keys with Ctrl-Home and Ctrl-End.
CommandProcessor& TextViewerCommands();

class TextViewer : public CommandWindow {
 public:
  TextViewer(const Rect& interior, const ColourPairs& colours,
             uint32_t options = kDefaultWindowOptions | kWinFramed, CommandProcessor* processor = nullptr);

  void SetLines(std::vector<std::string> lines);
  const TextViewModel& Model() const { return model_; }
  // Scrolls so that the line (from 1) is the first one shown.
  void SetTop(int line);

  // Draws the text, the scroll bar and the position again (when shown).
  void Redraw() override;
  void Process() override;

 private:
  int TextRows() const;
  bool HandleMouse(uint16_t command);  // true when processing ends

  TextViewModel model_;
};

// The kit's key table with Ctrl-Home and Ctrl-End for the text's first and
// last line; shared by the viewer and the editor.
KeyTable TextKeyTable();

}  // namespace kv
