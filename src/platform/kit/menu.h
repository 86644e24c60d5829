#pragma once
// The kit's menus: a one-row horizontal bar with vertical pull-downs (and
// pull-downs of pull-downs), or a lone framed vertical menu. Items carry a
// key, a hot letter and an enabled flag; pull-downs have single-line frames
// and separator lines across them.
//
// Process() draws the menu and reads commands until one ends it; then
// LastCommand() is kCmdSelect with ChosenKey() the item chosen, kCmdQuit
// (Esc on the bar, or on a lone menu), a mouse command for a click outside
// the menu (MouseCol(), MouseRow() tell where), or a program command from 200
// up bound in the key table. Open pull-downs stay open until the caller
// closes them or the user does. F1 runs the help hook (HighlightedKey()
// tells the item) and the menu goes on.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/command_processor.h"
#include "platform/kit/menu_model.h"
#include "platform/kit/window.h"

namespace kv {

// The command processor that every menu uses unless given its own.
CommandProcessor& MenuCommands();

class Menu {
 public:
  // Called for every item text the menu draws; may change the text.
  using ItemTextHook = std::function<void(int key, std::string& text)>;
  // Called whenever the highlight moves to another item.
  using ItemChangedHook = std::function<void(Menu& menu)>;
  using ErrorProc = std::function<void(uint16_t code, const std::string& text)>;
  using HelpHook = std::function<void(Menu& menu)>;

  // A bar over the one row of area (horizontal), or a lone vertical menu
  // whose interior is area. options are window option bits; a lone menu
  // and every pull-down are framed, and cast shadows with kWinShadow.
  Menu(bool horizontal, const Rect& area, const ColourPairs& colours, uint32_t options = kDefaultWindowOptions,
       CommandProcessor* processor = nullptr);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // 0, or the kit's error code when the menu's window cannot be made.
  int Status() const { return bar_->Status(); }

  // A pull-down opened by the item with parentKey (pane 0 is the bar or the
  // lone menu). Returns its pane, or -1 when no item has that key.
  int AddPullDown(int parentKey, const Rect& interior);
  // An item: column within the bar, or row within a pull-down (from 1).
  void AddItem(int pane, const std::string& text, int position, int hotPosition, int key);
  void AddSeparator(int pane, int row, SeparatorKind kind);

  void SetItemEnabled(int key, bool enabled);
  bool IsItemEnabled(int key) const { return model_.IsEnabled(key); }

  void SetItemTextHook(ItemTextHook hook) { textHook_ = std::move(hook); }
  void SetItemChangedHook(ItemChangedHook hook) { changedHook_ = std::move(hook); }
  void SetErrorProc(ErrorProc proc) { errorProc_ = std::move(proc); }
  void SetHelpHook(HelpHook hook) { helpHook_ = std::move(hook); }

  // Draws the bar and the open pull-downs (again).
  bool Draw();
  // Takes the whole menu off the screen.
  void Erase();
  void ClosePullDowns();
  bool IsShown() const { return bar_->IsShown(); }

  void Process();
  uint16_t LastCommand() const { return lastCommand_; }
  void SetLastCommand(uint16_t command) { lastCommand_ = command; }
  uint16_t LastKey() const { return lastKey_; }
  int ChosenKey() const { return model_.ChosenKey(); }
  void SetChosenKey(int key) { model_.SetChosenKey(key); }
  int HighlightedKey() const { return model_.HighlightedKey(); }
  // Moves the highlight to the item, opening the pull-downs above it.
  bool SetHighlightedKey(int key);
  int MouseCol() const { return mouseCol_; }
  int MouseRow() const { return mouseRow_; }

  CommandProcessor& Processor() { return *processor_; }
  Window& BarWindow() { return *bar_; }
  // True when the cell lies on the bar or an open pull-down.
  bool Holds(int row, int col) const;
  const MenuModel& Model() const { return model_; }

 private:
  Window& PaneWindow(int pane) { return pane == 0 ? *bar_ : *windows_[static_cast<size_t>(pane)]; }
  void SyncWindows();
  void DrawPane(int pane);
  void DrawSeparators(int pane);
  void ReportHighlight();
  std::string ItemText(const MenuItem& item) const;

  MenuModel model_;
  ColourPairs colours_;
  uint32_t options_;
  CommandProcessor* processor_;
  std::unique_ptr<Window> bar_;
  std::vector<std::unique_ptr<Window>> windows_;  // by pane; [0] unused
  ItemTextHook textHook_;
  ItemChangedHook changedHook_;
  ErrorProc errorProc_;
  HelpHook helpHook_;
  uint16_t lastCommand_ = 0;
  uint16_t lastKey_ = 0;
  int mouseCol_ = 0;
  int mouseRow_ = 0;
  int reportedKey_ = -1;
};

}  // namespace kv
