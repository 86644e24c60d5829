#pragma once
// The navigation model of the menus: a one-row horizontal bar (or a lone
// vertical menu) with vertical pull-downs that may open further pull-downs.
// Items carry a key (what the menu returns), a hot position and an enabled
// flag. Drawing and key reading belong to the menu; this part turns commands
// into moves, so it can be tested on its own.

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

enum class SeparatorKind { kSingle, kDouble };

struct MenuItem {
  std::string text;
  int position = 0;   // column in a bar, row in a pull-down (1-based, inside)
  int hotPosition = 1;  // 1-based character of the text; 0 for none
  int key = 0;
  bool enabled = true;
  int submenu = -1;   // pane opened by the item, or -1
  char HotLetter() const;
};

struct MenuSeparator {
  int row = 0;  // 1-based row inside the pull-down
  SeparatorKind kind = SeparatorKind::kSingle;
};

struct MenuPane {
  bool horizontal = false;
  // Interior corners, 1-based screen cells.
  int left = 1, top = 1, right = 1, bottom = 1;
  std::vector<MenuItem> items;
  std::vector<MenuSeparator> separators;
  int current = 0;  // index of the highlighted item
};

enum class MenuMove { kNone, kMoved, kOpened, kClosed, kChosen, kQuit };

class MenuModel {
 public:
  // Pane 0 is the bar (or the lone menu); AddPane gives the further panes.
  explicit MenuModel(bool horizontal);
  int AddPane(int left, int top, int right, int bottom);
  MenuPane& Pane(int index) { return panes_[static_cast<size_t>(index)]; }
  const MenuPane& Pane(int index) const { return panes_[static_cast<size_t>(index)]; }
  int PaneCount() const { return static_cast<int>(panes_.size()); }
  // Adds an item to a pane; a submenu pane opens under it.
  void AddItem(int pane, const MenuItem& item);
  void AddSeparator(int pane, int row, SeparatorKind kind);

  // Enables or disables the item with this key wherever it stands.
  bool SetEnabled(int key, bool enabled);
  bool IsEnabled(int key) const;
  const MenuItem* FindItem(int key) const;

  // The open panes, bar first; the last one has the keyboard.
  const std::vector<int>& OpenPanes() const { return open_; }
  int ActivePane() const { return open_.back(); }
  // The key of the highlighted item of the active pane; -1 when none.
  int HighlightedKey() const;
  // Makes the item with this key the highlighted one, opening the panes
  // above it; false when there is no such item.
  bool Highlight(int key);
  void CloseAll() { open_.resize(1); }
  // Key of the item last chosen.
  int ChosenKey() const { return chosen_; }
  void SetChosenKey(int key) { chosen_ = key; }

  // One command of the kit's command processor with the key that gave it:
  // select, quit, the four arrows, home and end, a character (hot letter)
  // and an unbound Alt-letter key (the bar's hot letter).
  MenuMove HandleCommand(uint16_t command, uint16_t key);
  // A click on an item of an open pane: the item is highlighted (the panes
  // above it closed) and, with activate, chosen or opened. kNone when the
  // cell holds no item or a disabled one.
  MenuMove Click(int column, int row, bool activate = true);
  // The item of an open pane at a cell: pane and item index, false for none.
  bool ItemAt(int column, int row, int& pane, int& item) const;
  // The open pane whose frame or interior holds the cell, or -1.
  int PaneAt(int column, int row, bool framed) const;

 private:
  MenuMove Activate(int pane);
  MenuMove Step(int pane, int delta);
  MenuMove Sideways(int delta);
  MenuMove HotLetter(int pane, char letter);
  int FirstEnabled(int pane) const;

  std::vector<MenuPane> panes_;
  std::vector<int> open_;
  int chosen_ = -1;
};

// The letter an Alt-key combination stands for (Alt-A 1E00h gives 'A'); 0 for none.
char AltKeyLetter(uint16_t key);

}  // namespace kv
