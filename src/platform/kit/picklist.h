#pragma once
// The kit's pick list: a window of items in one column, their texts from an
// item-text callback, one of them chosen. The list scrolls under the arrow
// and page keys, shows a scroll bar on its frame (with arrows at its ends
// while there are more items above or below), can search by typed first
// letters (the typed text shows on the bottom edge), answers the mouse, and
// may draw the chosen line between two marks.
//
// Process() returns with LastCommand(): kCmdSelect (Enter, a click on an
// item) with Choice() the chosen item, kCmdQuit (Esc, the right button, the
// close box), a mouse command for a click outside the window (MouseCol(),
// MouseRow() tell where), or a program command from 200 up bound in the
// key table.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/kit/command_window.h"
#include "platform/kit/picklist_model.h"

namespace kv {

// The command processor that every pick list uses unless given its own.
CommandProcessor& PickListCommands();

class PickList : public CommandWindow {
 public:
  using ItemText = std::function<std::string(int item)>;

  PickList(const Rect& interior, const ColourPairs& colours, uint32_t options, int itemWidth, int count,
           ItemText text, CommandProcessor* processor = nullptr);

  int ItemCount() const { return model_.Count(); }
  void SetItemCount(int count);
  int Choice() const { return model_.Choice(); }
  void SetChoice(int item);
  int ItemWidth() const { return itemWidth_; }

  // Gives the items a column for a mark on each side; the chosen line shows
  // left and right there (blanks show none).
  void SetMarks(uint8_t left, uint8_t right);
  // Typing the first letters of an item moves to it.
  void SetLetterSearch(bool on) { search_ = on; }
  // A close box "[" FEh "]" at the left of the top edge.
  void SetCloseBox(bool on) { closeBox_ = on; }

  // Draws the items and the frame's marks again (when shown).
  void Redraw() override;
  void Process() override;

 private:
  std::string ItemLine(int item, bool chosen) const;
  void DrawFrameMarks();
  bool HandleMouse(uint16_t command);  // true when processing ends

  PickListModel model_;
  ItemText text_;
  int itemWidth_;
  bool marks_ = false;
  uint8_t leftMark_ = ' ';
  uint8_t rightMark_ = ' ';
  bool search_ = false;
  bool closeBox_ = false;
};

}  // namespace kv
