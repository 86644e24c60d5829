/*
 * Shows a menu on the screen and runs its command loop. The model decides what is open,
 * highlighted or chosen, and the windows are made to follow it: SyncWindows erases closed
 * pull-downs and draws open ones, while the bar is drawn separately. Model panes and windows share
 * one index, with pane 0 held in bar_. Process reads a command, passes it to the model, updates
 * the windows and reports a changed highlight, until a choice, a quit or a command for the caller
 * ends it.
 */
#include "platform/kit/menu.h"

#include <algorithm>

#include "platform/kit/commands.h"
#include "platform/screen/screen.h"

namespace kv {

namespace {

struct SeparatorChars {
  uint8_t left, line, right;
};

SeparatorChars CharsOf(SeparatorKind kind) {
  return kind == SeparatorKind::kDouble ? SeparatorChars{0xC6, 0xCD, 0xB5} : SeparatorChars{0xC3, 0xC4, 0xB4};
}

}  // namespace

// The processor is built on the first call and lives until the program ends, so a menu may keep a
// plain pointer to it.
CommandProcessor& MenuCommands() {
  static CommandProcessor processor;
  return processor;
}

Menu::Menu(bool horizontal, const Rect& area, const ColourPairs& colours, uint32_t options,
           CommandProcessor* processor)
    : model_(horizontal), colours_(colours), options_(options),
      processor_(processor ? processor : &MenuCommands()) {
  // Pane 0 gets the same corners as the window. The model tests mouse cells against these corners,
  // so the two must agree.
  Rect a = area;
  if (horizontal) a.bottom = a.top;  // one row
  MenuPane& bar = model_.Pane(0);
  bar.left = a.left;
  bar.top = a.top;
  bar.right = a.right;
  bar.bottom = a.bottom;
  uint32_t winOptions = horizontal ? options : (options | kWinFramed);
  bar_ = std::make_unique<Window>(a, colours, winOptions);
  bar_->SetFrame(kSingleFrame);
  // Slot 0 stays null so that a pane number can index windows_ directly; code walking the vector
  // starts at 1 or skips pane 0.
  windows_.resize(1);
}

Menu::~Menu() { Erase(); }

// Panes are searched in order and the first item with the key becomes the parent, so the item must
// be added before its pull-down.
int Menu::AddPullDown(int parentKey, const Rect& interior) {
  for (int pi = 0; pi < model_.PaneCount(); ++pi) {
    for (size_t i = 0; i < model_.Pane(pi).items.size(); ++i) {
      if (model_.Pane(pi).items[i].key != parentKey) continue;
      // Adding a pane moves the panes in memory: index, do not hold on.
      int pane = model_.AddPane(interior.left, interior.top, interior.right, interior.bottom);
      model_.Pane(pi).items[i].submenu = pane;
      auto w = std::make_unique<Window>(interior, colours_, (options_ & kWinShadow) | kWinFramed | kWinClear);
      w->SetFrame(kSingleFrame);
      windows_.resize(static_cast<size_t>(pane) + 1);
      windows_[static_cast<size_t>(pane)] = std::move(w);
      return pane;
    }
  }
  return -1;
}

void Menu::AddItem(int pane, const std::string& text, int position, int hotPosition, int key) {
  MenuItem it;
  it.text = text;
  it.position = position;
  it.hotPosition = hotPosition;
  it.key = key;
  model_.AddItem(pane, it);
}

void Menu::AddSeparator(int pane, int row, SeparatorKind kind) { model_.AddSeparator(pane, row, kind); }

void Menu::SetItemEnabled(int key, bool enabled) {
  // An unknown key changes nothing and needs no repaint. Closed panes are left alone, as they are
  // drawn from the model when they open.
  if (!model_.SetEnabled(key, enabled)) return;
  if (IsShown()) {
    for (int pane : model_.OpenPanes()) DrawPane(pane);
  }
}

// The hook works on a copy, so its changes last for one drawing. The model's hit test goes on
// measuring the stored text.
std::string Menu::ItemText(const MenuItem& item) const {
  std::string text = item.text;
  if (textHook_) textHook_(item.key, text);
  return text;
}

void Menu::DrawPane(int pane) {
  Window& w = PaneWindow(pane);
  if (!w.IsShown()) return;
  const MenuPane& p = model_.Pane(pane);
  const uint8_t normal = colours_.Attr(kMenuItemPair), hot = colours_.Attr(kMenuHotKeyPair),
                sel = colours_.Attr(kSelectedMenuItemPair), selHot = colours_.Attr(kSelectedHotKeyPair),
                disabled = colours_.Attr(kDisabledItemPair);
  w.Clear(normal);
  for (size_t i = 0; i < p.items.size(); ++i) {
    const MenuItem& it = p.items[i];
    // A disabled item is never painted as highlighted, even when the pane's index still points at
    // it.
    const bool current = static_cast<int>(i) == p.current && it.enabled;
    const std::string text = ItemText(it);
    const uint8_t base = current ? sel : (it.enabled ? normal : disabled);
    int row, col;
    if (p.horizontal) {
      row = 1;
      col = it.position;
      // The highlight takes a blank on each side of the text.
      if (current) w.WriteText(row, col - 1, " " + text + " ", base);
      else w.WriteText(row, col, text, base);
    } else {
      row = it.position;
      col = 2;
      // The blanks carry the highlight across the whole row, and the text then goes over them from
      // column 2.
      if (current) w.WriteText(row, 1, std::string(static_cast<size_t>(w.Width()), ' '), base);
      w.WriteText(row, col, text, base);
    }
    // The position is checked against the text after the hook, which may have shortened it. With
    // the text at column 5, hot position 3 repaints column 7.
    if (it.enabled && it.hotPosition >= 1 && static_cast<size_t>(it.hotPosition) <= text.size()) {
      w.WriteText(row, col + it.hotPosition - 1, text.substr(static_cast<size_t>(it.hotPosition - 1), 1),
                  current ? selHot : hot);
    }
  }
  if (!p.horizontal) DrawSeparators(pane);
}

void Menu::DrawSeparators(int pane) {
  Window& w = PaneWindow(pane);
  const MenuPane& p = model_.Pane(pane);
  const uint8_t fa = colours_.Attr(kFramePair);
  const Rect o = w.Outer();
  // The joints are written straight to the screen at absolute cells. If another window were on top
  // they could paint over it, so they are left out then.
  const bool onTop = TheWindowStack().Top() == &w;
  for (const MenuSeparator& s : p.separators) {
    SeparatorChars c = CharsOf(s.kind);
    w.WriteText(s.row, 1, std::string(static_cast<size_t>(w.Width()), static_cast<char>(c.line)), fa);
    // The joints sit in the frame.
    if (onTop && (w.Options() & kWinFramed)) {
      // Separator rows count from 1 inside the window: row 1 is the interior's top line itself.
      int row = w.Interior().top + s.row - 1;
      TheScreen().Put(row, o.left, {c.left, fa});
      TheScreen().Put(row, o.right, {c.right, fa});
    }
  }
}

void Menu::SyncWindows() {
  const std::vector<int>& open = model_.OpenPanes();
  // The index is tested before it is lowered, so a size of 3 visits panes 2 and 1 and stops short
  // of the bar.
  for (size_t pane = windows_.size(); pane-- > 1;) {
    if (!windows_[pane] || !windows_[pane]->IsShown()) continue;
    if (std::find(open.begin(), open.end(), static_cast<int>(pane)) == open.end()) windows_[pane]->Erase();
  }
  // Open panes are listed from parent to child, so a pull-down is drawn after the one it hangs
  // from.
  for (size_t i = 1; i < open.size(); ++i) {
    Window& w = PaneWindow(open[i]);
    if (!w.Draw()) {
      if (errorProc_) errorProc_(static_cast<uint16_t>(w.Status()), "");
      // CloseAll leaves pane 0 alone in the open list. The nested call therefore just erases
      // windows and cannot fail in this way again.
      model_.CloseAll();
      SyncWindows();
      return;
    }
    DrawPane(open[i]);
  }
}

bool Menu::Draw() {
  if (!bar_->Draw()) {
    if (errorProc_) errorProc_(static_cast<uint16_t>(bar_->Status()), "");
    return false;
  }
  DrawPane(0);
  SyncWindows();
  return true;
}

// Pull-downs go before the bar beneath them. The model's open list is untouched, so a later Draw
// brings the same panes back.
void Menu::Erase() {
  for (size_t pane = windows_.size(); pane-- > 1;) {
    if (windows_[pane]) windows_[pane]->Erase();
  }
  if (bar_) bar_->Erase();
}

void Menu::ClosePullDowns() {
  model_.CloseAll();
  if (IsShown()) {
    SyncWindows();
    DrawPane(0);
  }
}

bool Menu::SetHighlightedKey(int key) {
  if (!model_.Highlight(key)) return false;
  if (IsShown()) {
    SyncWindows();
    DrawPane(0);
  }
  return true;
}

bool Menu::Holds(int row, int col) const {
  if (bar_->IsShown() && bar_->Outer().Contains(row, col)) return true;
  for (int pane : model_.OpenPanes()) {
    if (pane == 0) continue;
    const Window& w = *windows_[static_cast<size_t>(pane)];
    if (w.IsShown() && w.Outer().Contains(row, col)) return true;
  }
  return false;
}

// The key is stored before the hook runs, so a nested report from inside the hook finds nothing
// new and does not call it again.
void Menu::ReportHighlight() {
  int k = model_.HighlightedKey();
  if (k == reportedKey_) return;
  reportedKey_ = k;
  if (changedHook_) changedHook_(*this);
}

void Menu::Process() {
  lastCommand_ = kCmdNone;
  if (!Draw()) {
    lastCommand_ = kCmdError;
    return;
  }
  ReportHighlight();
  for (;;) {
    uint16_t cmd = processor_->GetCommand();
    lastKey_ = processor_->LastKey();
    MenuMove move = MenuMove::kNone;
    if (cmd == kCmdMousePress || cmd == kCmdMouseSelect) {
      mouseCol_ = processor_->MouseCol();
      mouseRow_ = processor_->MouseRow();
      int pane = 0, item = 0;
      if (model_.ItemAt(mouseCol_, mouseRow_, pane, item)) {
        const MenuItem& it = model_.Pane(pane).items[static_cast<size_t>(item)];
        // A press opens a pull-down; a release chooses any other item.
        bool activate = it.submenu >= 0 ? cmd == kCmdMousePress : cmd == kCmdMouseSelect;
        move = model_.Click(mouseCol_, mouseRow_, activate);
      } else if (!Holds(mouseRow_, mouseCol_)) {
        // A click on the menu's frame or a blank part of the bar fails this test and the loop goes
        // on with no move.
        lastCommand_ = cmd;  // outside: the caller decides
        return;
      }
    } else if (cmd == kCmdHelp && helpHook_) {
      helpHook_(*this);
    } else if (cmd >= kCmdUser || cmd == kCmdError) {
      lastCommand_ = cmd;
      return;
    } else {
      move = model_.HandleCommand(cmd, lastKey_);
    }
    switch (move) {
      case MenuMove::kChosen:
        lastCommand_ = kCmdSelect;
        ReportHighlight();
        return;
      case MenuMove::kQuit: lastCommand_ = kCmdQuit; return;
      case MenuMove::kNone: break;
      // Moved, opened and closed all end here. SyncWindows starts after pane 0, so the bar needs
      // its own repaint to show a new highlight.
      default:
        SyncWindows();
        DrawPane(0);
        break;
    }
    ReportHighlight();
  }
}

}  // namespace kv
