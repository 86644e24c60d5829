/*
 * Holds the menu's panes and turns commands and clicks into moves. Panes refer to one another by
 * index, and open_ lists the open ones from pane 0 down to the one that takes the keyboard.
 * HandleCommand and Click find the pane concerned and pass on to Activate, Step, Sideways or
 * HotLetter, which change the highlight or the open list. The returned move tells the caller
 * whether to redraw, stop or do nothing.
 */
#include "platform/kit/menu_model.h"

#include <algorithm>
#include <cctype>

#include "platform/kit/commands.h"

namespace kv {

namespace {

// toupper is undefined for negative values other than EOF, so a char above 0x7F must first become
// unsigned.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

// A position of 0 or one past the text gives 0, which the hot letter search takes as no letter.
char MenuItem::HotLetter() const {
  if (hotPosition < 1 || static_cast<size_t>(hotPosition) > text.size()) return 0;
  return text[static_cast<size_t>(hotPosition - 1)];
}

char AltKeyLetter(uint16_t key) {
  // A key with a character in its low byte is not an Alt combination. For 2000h the low byte is 0
  // and the scan code 20h, which is 2 past 1Eh in the second row and gives 'D'.
  if ((key & 0xFF) != 0) return 0;
  // Scan codes of the letter rows: Q..P, A..L, Z..M; then Alt-1..Alt-0.
  static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const uint8_t firsts[] = {0x10, 0x1E, 0x2C};
  uint8_t scan = static_cast<uint8_t>(key >> 8);
  for (int r = 0; r < 3; ++r) {
    std::string_view row = rows[r];
    if (scan >= firsts[r] && scan < firsts[r] + row.size()) return row[scan - firsts[r]];
  }
  if (scan >= 0x78 && scan <= 0x81) return "1234567890"[scan - 0x78];
  return 0;
}

// From here on open_ is never empty and starts with pane 0. ActivePane and CloseAll depend on
// this, so code that shortens the list must leave that entry.
MenuModel::MenuModel(bool horizontal) {
  MenuPane bar;
  bar.horizontal = horizontal;
  panes_.push_back(bar);
  open_.push_back(0);
}

// Adding to panes_ may move its elements, so a reference got from Pane before this call must not
// be used after it.
int MenuModel::AddPane(int left, int top, int right, int bottom) {
  MenuPane p;
  p.left = left;
  p.top = top;
  p.right = right;
  p.bottom = bottom;
  panes_.push_back(p);
  return static_cast<int>(panes_.size()) - 1;
}

void MenuModel::AddItem(int pane, const MenuItem& item) {
  Pane(pane).items.push_back(item);
  // The first item that may be chosen starts highlighted.
  MenuPane& p = Pane(pane);
  // With nothing enabled FirstEnabled gives -1, and max turns that into 0 so that current stays a
  // valid index.
  if (!p.items[static_cast<size_t>(p.current)].enabled) p.current = std::max(0, FirstEnabled(pane));
}

void MenuModel::AddSeparator(int pane, int row, SeparatorKind kind) { Pane(pane).separators.push_back({row, kind}); }

bool MenuModel::SetEnabled(int key, bool enabled) {
  // The search does not stop at the first match, so items sharing a key change together. The
  // highlight stays put even on an item just disabled; Activate refuses such an item and Step
  // moves off it.
  bool found = false;
  for (MenuPane& p : panes_) {
    for (MenuItem& it : p.items) {
      if (it.key == key) {
        it.enabled = enabled;
        found = true;
      }
    }
  }
  return found;
}

bool MenuModel::IsEnabled(int key) const {
  const MenuItem* it = FindItem(key);
  return it && it->enabled;
}

const MenuItem* MenuModel::FindItem(int key) const {
  for (const MenuPane& p : panes_) {
    for (const MenuItem& it : p.items) {
      if (it.key == key) return &it;
    }
  }
  return nullptr;
}

int MenuModel::HighlightedKey() const {
  const MenuPane& p = Pane(ActivePane());
  if (p.items.empty()) return -1;
  return p.items[static_cast<size_t>(p.current)].key;
}

// Walks from the item's pane up to the bar and changes the model only once the whole chain is
// known, so a failure leaves the open panes as they were. For an item in pane 3, opened from pane
// 1, opened from the bar, the chain runs 3, 1, 0.
bool MenuModel::Highlight(int key) {
  for (int pi = 0; pi < PaneCount(); ++pi) {
    const MenuPane& p = Pane(pi);
    for (size_t i = 0; i < p.items.size(); ++i) {
      if (p.items[i].key != key) continue;
      // The chain of panes from the bar down to this one.
      std::vector<std::pair<int, int>> chain = {{pi, static_cast<int>(i)}};
      int child = pi;
      while (child != 0) {
        bool found = false;
        for (int qi = 0; qi < PaneCount() && !found; ++qi) {
          const MenuPane& q = Pane(qi);
          for (size_t k = 0; k < q.items.size(); ++k) {
            if (q.items[k].submenu == child) {
              chain.push_back({qi, static_cast<int>(k)});
              child = qi;
              found = true;
              break;
            }
          }
        }
        if (!found) return false;  // a pane nobody opens
      }
      open_.clear();
      // The chain was gathered from the bottom up, so it is read backwards to give open_ its
      // order, 0, 1, 3 in that case. Each pane's current is set to the item that leads to the next
      // pane.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Pane(it->first).current = it->second;
        open_.push_back(it->first);
      }
      // The key's own pane stays open; a bar item with a pull-down shows it
      // highlighted on the bar.
      return true;
    }
  }
  return false;
}

int MenuModel::FirstEnabled(int pane) const {
  const MenuPane& p = Pane(pane);
  for (size_t i = 0; i < p.items.size(); ++i) {
    if (p.items[i].enabled) return static_cast<int>(i);
  }
  return -1;
}

MenuMove MenuModel::Activate(int pane) {
  MenuPane& p = Pane(pane);
  if (p.items.empty()) return MenuMove::kNone;
  MenuItem& it = p.items[static_cast<size_t>(p.current)];
  if (!it.enabled) return MenuMove::kNone;
  // Panes below this one are dropped first, so the new one follows its parent directly in open_.
  // That loop needs the given pane to be open, or it would empty the list.
  if (it.submenu >= 0) {
    while (open_.back() != pane) open_.pop_back();
    open_.push_back(it.submenu);
    MenuPane& sub = Pane(it.submenu);
    // A pull-down keeps its highlight from the last time it was open, and that item may have been
    // disabled since.
    if (!sub.items.empty() && !sub.items[static_cast<size_t>(sub.current)].enabled) {
      sub.current = std::max(0, FirstEnabled(it.submenu));
    }
    return MenuMove::kOpened;
  }
  chosen_ = it.key;
  return MenuMove::kChosen;
}

// Tries the items in one direction, wrapping round and passing over disabled ones, for at most n
// steps. An empty pane never enters the loop, so n is not 0 in the remainder.
MenuMove MenuModel::Step(int pane, int delta) {
  MenuPane& p = Pane(pane);
  int n = static_cast<int>(p.items.size());
  for (int k = 1; k <= n; ++k) {
    // The remainder of a negative number is negative in C++, hence the added n: with 4 items,
    // current 0 and delta -1, -1 becomes 3.
    int i = ((p.current + delta * k) % n + n) % n;
    if (p.items[static_cast<size_t>(i)].enabled) {
      if (i == p.current) return MenuMove::kNone;
      p.current = i;
      return MenuMove::kMoved;
    }
  }
  return MenuMove::kNone;
}

// Moves along the bar from within a pull-down. If one was open, the neighbour's pull-down opens in
// its place; a neighbour without one is highlighted but not chosen.
MenuMove MenuModel::Sideways(int delta) {
  if (!Pane(0).horizontal) return MenuMove::kNone;
  bool wasOpen = open_.size() > 1;
  CloseAll();
  MenuMove m = Step(0, delta);
  if (wasOpen) {
    const MenuItem& it = Pane(0).items[static_cast<size_t>(Pane(0).current)];
    if (it.submenu >= 0) Activate(0);
  }
  // When a pull-down was open the move is reported even if the bar's item stayed the same, because
  // the open list was rebuilt and the windows must follow it.
  return m == MenuMove::kNone && !wasOpen ? MenuMove::kNone : MenuMove::kMoved;
}

MenuMove MenuModel::HotLetter(int pane, char letter) {
  MenuPane& p = Pane(pane);
  for (size_t i = 0; i < p.items.size(); ++i) {
    const MenuItem& it = p.items[i];
    // Case is ignored, and the first enabled item wins when two share a letter. The match is
    // activated at once, so a plain item is chosen without Enter.
    if (it.enabled && it.HotLetter() != 0 && Upper(it.HotLetter()) == Upper(letter)) {
      while (open_.back() != pane) open_.pop_back();
      p.current = static_cast<int>(i);
      return Activate(pane);
    }
  }
  return MenuMove::kNone;
}

MenuMove MenuModel::HandleCommand(uint16_t command, uint16_t key) {
  int pane = ActivePane();
  bool horizontal = Pane(pane).horizontal;
  size_t depth = open_.size();

  switch (command) {
    case kCmdSelect: return Activate(pane);
    case kCmdQuit:
    case kCmdMouseQuit:
      if (depth > 1) {
        open_.pop_back();
        return MenuMove::kClosed;
      }
      return MenuMove::kQuit;
    case kCmdLeft:
      if (horizontal) return Step(pane, -1);
      // Depth 3 means the bar, a pull-down and one nested in it. Left closes just the nested one;
      // from a first-level pull-down it goes to the bar's neighbour instead.
      if (depth > 2) {
        open_.pop_back();
        return MenuMove::kClosed;
      }
      return Sideways(-1);
    case kCmdRight:
      if (horizontal) return Step(pane, +1);
      // A disabled item with a submenu also takes this branch, and Activate then gives no move
      // instead of going sideways.
      if (!Pane(pane).items.empty() && Pane(pane).items[static_cast<size_t>(Pane(pane).current)].submenu >= 0) {
        return Activate(pane);
      }
      return Sideways(+1);
    case kCmdUp: return horizontal ? MenuMove::kNone : Step(pane, -1);
    // On the bar, Down acts like select, so an item without a pull-down is chosen by it.
    case kCmdDown: return horizontal ? Activate(pane) : Step(pane, +1);
    case kCmdHome:
    case kCmdEnd: {
      MenuPane& p = Pane(pane);
      int n = static_cast<int>(p.items.size());
      if (n == 0) return MenuMove::kNone;
      int old = p.current;
      bool home = command == kCmdHome;
      // Starting at the far end makes the first step wrap to the wanted end, and Step then passes
      // disabled items. With 5 items and the first disabled, Home starts at 4, tries 0 and lands
      // on 1.
      p.current = home ? n - 1 : 0;
      if (Step(pane, home ? +1 : -1) == MenuMove::kNone) p.current = old;
      return p.current == old ? MenuMove::kNone : MenuMove::kMoved;
    }
    case kCmdChar: {
      uint8_t ch = static_cast<uint8_t>(key & 0xFF);
      if (ch >= 0x20 && ch < 0x7F) return HotLetter(pane, static_cast<char>(ch));
      return MenuMove::kNone;
    }
    case kCmdNone:
      // An Alt letter reaches the bar even from inside a pull-down, while a plain letter searches
      // just the active pane.
      if (char alt = AltKeyLetter(key)) return HotLetter(Pane(0).horizontal ? 0 : pane, alt);
      return MenuMove::kNone;
    default: return MenuMove::kNone;
  }
}

int MenuModel::PaneAt(int column, int row, bool framed) const {
  // The deepest pane is tried first because it may lie over its parents. The bar has no frame, so
  // its margin stays 0.
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    const MenuPane& p = Pane(*it);
    int f = framed && !p.horizontal ? 1 : 0;
    if (column >= p.left - f && column <= p.right + f && row >= p.top - f && row <= p.bottom + f) return *it;
  }
  return -1;
}

bool MenuModel::ItemAt(int column, int row, int& pane, int& item) const {
  for (size_t depth = open_.size(); depth-- > 0;) {
    int pi = open_[depth];
    const MenuPane& p = Pane(pi);
    for (size_t i = 0; i < p.items.size(); ++i) {
      const MenuItem& it = p.items[i];
      bool hit;
      if (p.horizontal) {
        // On the bar just the text itself counts: with left 1, position 3 and a text of 4
        // characters, columns 3 to 6 hit. In a vertical pane the whole row does.
        hit = row == p.top && column >= p.left + it.position - 1 &&
              column < p.left + it.position - 1 + static_cast<int>(it.text.size());
      } else {
        hit = row == p.top + it.position - 1 && column >= p.left && column <= p.right;
      }
      if (hit) {
        pane = pi;
        item = static_cast<int>(i);
        return true;
      }
    }
  }
  return false;
}

MenuMove MenuModel::Click(int column, int row, bool activate) {
  int pi = 0, i = 0;
  if (!ItemAt(column, row, pi, i)) return MenuMove::kNone;
  MenuPane& p = Pane(pi);
  const MenuItem& it = p.items[static_cast<size_t>(i)];
  if (!it.enabled) return MenuMove::kNone;
  // Releasing the button over the item whose pull-down is open keeps it.
  auto at = std::find(open_.begin(), open_.end(), pi);
  // This test must come before deeper panes are closed, since it checks that the item's own
  // pull-down is the next one in the open list.
  if (!activate && p.current == i && it.submenu >= 0 && at + 1 != open_.end() && *(at + 1) == it.submenu)
    return MenuMove::kNone;
  while (open_.back() != pi) open_.pop_back();
  // The old index has to be compared before it is overwritten, as it decides between a move and
  // none.
  bool moved = p.current != i;
  p.current = i;
  if (activate) return Activate(pi);
  return moved ? MenuMove::kMoved : MenuMove::kNone;
}

}  // namespace kv
