// The colour selection: the 31 pairs of colour set 1 or 2 in a list, each
// with a sample in its attribute, and beside them a small window drawn in
// the pairs being edited, so every change shows at once. The screen's own
// frame and texts stay in the live colours, which change only on Enter.

#include <algorithm>
#include <cstdio>
#include <string>

#include "frontend/colour_model.h"
#include "frontend/config_screens.h"
#include "frontend/help.h"
#include "frontend/modules.h"
#include "platform/kit/command_window.h"
#include "platform/kit/commands.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

// These codes are bound through a uint8_t cast, so they must stay below 256 to match in Run.
constexpr uint16_t kCmdOtherSet = 213;
constexpr uint16_t kCmdOtherMember = 214;
constexpr uint16_t kCmdBuiltIn = 215;
// Covers a full list row: the name in columns 1 to 28 and the sample in 30 to 37. The panel starts
// clear of it at 42.
constexpr int kListWidth = 38;
constexpr int kPanelCol = 42;

// Built once, at the first call. The window is given its address, so it has to be static and
// outlive the screen.
CommandProcessor& ColourCommands() {
  static CommandProcessor processor = [] {
    CommandProcessor p;
    p.Bind(kKeyTab, static_cast<uint8_t>(kCmdOtherSet));
    p.Bind(kKeyF2, static_cast<uint8_t>(kCmdOtherMember));
    p.Bind(ScanKey(0x3D), static_cast<uint8_t>(kCmdBuiltIn));  // F3
    return p;
  }();
  return processor;
}

std::string Hex(uint8_t v) {
  // Two digits, the "h" and the closing zero fill the four bytes.
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02Xh", v);
  return buf;
}

// Also cuts longer text. The fixed width lets a shorter text wipe out what a longer one left on
// the screen; a negative width gives an empty text.
std::string Padded(std::string text, int width) {
  text.resize(static_cast<size_t>(std::max(0, width)), ' ');
  return text;
}

// Shows the model and turns keys into edits. Run redraws everything and reads one command in turn
// until the user accepts or cancels. It never writes the live sets itself; SelectColours does that
// through Commit.
class ColourScreen {
 public:
  explicit ColourScreen(ColourModel& model)
      : model_(model),
        window_(Area(), SetColours(2), kDefaultWindowOptions | kWinFramed | kWinShadow, &ColourCommands()) {
    UseDialogFrame(window_);
    window_.SetTitle(" Colors selection ");
    window_.SetFooter(" Enter Accept  Esc Cancel ");
    window_.SetHelpHook([] {
      if (Modules().showHelp) Modules().showHelp(kHelpColourKeys);
    });
  }

  // True when accepted.
  bool Run() {
    // A window that cannot be drawn ends like a cancel, so nothing is committed.
    if (!window_.Draw()) return false;
    for (;;) {
      DrawAll();
      const uint16_t cmd = window_.ReadCommand();
      switch (cmd) {
        case kCmdSelect: window_.Erase(); return true;
        case kCmdQuit:
        case kCmdMouseQuit: window_.Erase(); return false;
        case kCmdHelp: window_.RunHelp(); break;
        case kCmdDown: model_.Apply(ColourEdit::kNextPair); break;
        case kCmdUp: model_.Apply(ColourEdit::kPrevPair); break;
        case kCmdRight: model_.Apply(ColourEdit::kNextForeground); break;
        case kCmdLeft: model_.Apply(ColourEdit::kPrevForeground); break;
        case kCmdPageDown: model_.Apply(ColourEdit::kNextBackground); break;
        case kCmdPageUp: model_.Apply(ColourEdit::kPrevBackground); break;
        case kCmdOtherSet: model_.Apply(ColourEdit::kOtherSet); break;
        case kCmdOtherMember: model_.Apply(ColourEdit::kOtherMember); break;
        case kCmdBuiltIn: model_.Apply(ColourEdit::kBuiltIn); break;
        default: break;
      }
    }
  }

 private:
  static Rect Area() {
    const Screen& s = TheScreen();
    // On an 80 by 25 screen this is columns 3 to 78 and rows 4 to 22. Taller screens stop at row
    // 24. The panel and preview use fixed positions, so a smaller area could cut them off.
    return {3, 4, s.Cols() - 2, std::min(s.Rows() - 3, 24)};
  }

  // Takes the attribute from the working set, while w.Attr gives the window's own colours. Samples
  // and preview use this one, the surrounding texts the other.
  uint8_t A(int pair) const { return model_.AttributeOf(pair); }

  void DrawAll() {
    Window& w = window_;
    const uint8_t text = w.Attr(kTextPair), emph = w.Attr(kEmphasisPair);
    const std::string set = model_.Set() == 1 ? "Colour set 1: the desktop and the question bar"
                                              : "Colour set 2: menus, lists, input, the bottom line and the banner";
    w.WriteText(1, 2, Padded(set + (model_.Mono() ? ", monochrome values" : ", colour values"), w.Width() - 2), emph);
    DrawList();
    DrawPanel();
    const int h = w.Height();
    w.WriteText(h - 1, 2, Padded("Up/Down pair  Left/Right foreground  PgUp/PgDn background  Tab other set", w.Width() - 2),
                text);
    w.WriteText(h, 2, Padded("F2 colour/monochrome values  F3 built-in value", w.Width() - 2), text);
  }

  void DrawList() {
    Window& w = window_;
    const int rows = w.Height() - 4;  // rows 3 .. h-2
    const int pair = model_.Pair();
    // Scrolls just enough to keep the pair visible. With 15 rows and top_ at 0, pair 15 moves top_
    // to 1; stepping back from pair 0 to 30 moves it to 16, and stepping on to 0 returns it to 0.
    if (pair < top_) top_ = pair;
    if (pair >= top_ + rows) top_ = pair - rows + 1;
    for (int i = 0; i < rows; ++i) {
      const int p = top_ + i;
      const int row = 3 + i;
      if (p >= ColourSet::kPairs) {
        w.WriteText(row, 1, std::string(kListWidth, ' '), w.Attr(kTextPair));
        continue;
      }
      std::string num = std::to_string(p);
      if (num.size() < 2) num.insert(0, " ");
      const bool current = p == pair;
      const std::string name = Padded(std::string(1, current ? '\x10' : ' ') + num + " " + std::string(ColourPairName(p)), 28);
      // The name is drawn in the window's list colours, so it stays readable even if the pair's
      // own attribute, shown by the sample, is not.
      w.WriteText(row, 1, name, w.Attr(current ? kSelectedItemPair : kItemPair));
      w.WriteText(row, 30, " Sample ", A(p));
    }
  }

  void DrawPanel() {
    Window& w = window_;
    const uint8_t text = w.Attr(kTextPair);
    const int pair = model_.Pair();
    const uint8_t a = model_.Attribute();
    w.WriteText(3, kPanelCol, Padded("Pair " + std::to_string(pair) + ": " + std::string(ColourPairName(pair)), 34), text);
    w.WriteText(4, kPanelCol, Padded(std::string(ColourPairUse(model_.Set(), pair)), 34), text);
    // For 1Fh this reads "Foreground 15  Background 1  1Fh".
    w.WriteText(5, kPanelCol,
                Padded("Foreground " + std::to_string(a & 0x0F) + "  Background " + std::to_string(a >> 4) + "  " + Hex(a),
                       34),
                text);
    DrawPreview(7, kPanelCol);
  }

  // A small window in the pairs being edited: frame and title, texts, a
  // form, a list with its scroll bar and more mark, a menu line, the shadow.
  void DrawPreview(int top, int left) {
    Window& w = window_;
    constexpr int kW = 30;  // inside the frame
    constexpr int kH = 8;
    const uint8_t frame = A(kFramePair);
    std::string edge = "\xC9" + std::string(kW, '\xCD') + "\xBB";
    w.WriteText(top, left, edge, frame);
    const std::string title = " Preview ";
    // The nine characters of the title leave 21 of the 30 columns; half of that, rounded down,
    // puts it 10 columns in from the corner.
    w.WriteText(top, left + 1 + (kW - static_cast<int>(title.size())) / 2, title, A(kTitlePair));
    for (int r = 1; r <= kH; ++r) {
      w.WriteText(top + r, left, "\xBA", frame);
      w.WriteText(top + r, left + 1, std::string(kW, ' '), A(kTextPair));
      w.WriteText(top + r, left + kW + 1, "\xBA", frame);
      // The shadow column starts one row below the top edge, and the bottom shadow row starts one
      // column in from the left, so the two meet at the lower right corner.
      w.WriteText(top + r, left + kW + 2, " ", A(kShadowPair));
    }
    w.WriteText(top + kH + 1, left, "\xC8" + std::string(kW, '\xCD') + "\xBC", frame);
    w.WriteText(top + kH + 1, left + kW + 2, " ", A(kShadowPair));
    w.WriteText(top + kH + 2, left + 1, std::string(kW + 2, ' '), A(kShadowPair));

    const int c = left + 1;
    // The contents below fill exactly the kH rows inside the frame. Another row needs a larger kH,
    // or it would overwrite the bottom edge.
    int r = top + 1;
    w.WriteText(r, c, "Text ", A(kTextPair));
    w.WriteText(r, c + 5, "emphasis", A(kEmphasisPair));
    w.WriteText(r, c + 14, "highlight", A(kHighlightPair));
    ++r;
    w.WriteText(r, c, "Name: ", A(kPromptPair));
    w.WriteText(r, c + 6, "Sim      ", A(kFieldPair));
    w.WriteText(r, c + 16, "Id: ", A(kProtectedPromptPair));
    w.WriteText(r, c + 20, "70000,1", A(kProtectedFieldPair));
    ++r;
    w.WriteText(r, c, "Dial: ", A(kSelectedPromptPair));
    w.WriteText(r, c + 6, "555-1234 ", A(kSelectedFieldPair));
    w.WriteText(r, c + 16, "[", A(kDelimiterPair));
    w.WriteText(r, c + 17, "]", A(kSelectedDelimiterPair));
    w.WriteText(r, c + 18, "|", A(kProtectedDelimiterPair));
    w.WriteText(r, c + 20, "block", A(kBlockPair));
    w.WriteText(r, c + 26, "1", A(kMarkerPair));
    ++r;
    // List rows are 28 wide, which leaves the next column for the scroll bar: arrow, slider and
    // track in three successive rows.
    w.WriteText(r, c, Padded(" IBM Users", 28), A(kSelectedItemPair));
    w.WriteText(r, c + 28, "\x1E", A(kScrollBarPair));
    ++r;
    w.WriteText(r, c, Padded(" Modem Help", 28), A(kItemPair));
    w.WriteText(r, c + 28, "\xFE", A(kSliderPair));
    ++r;
    w.WriteText(r, c, Padded(" Marked item", 14), A(kMarkedItemPair));
    w.WriteText(r, c + 14, Padded(" Chosen marked", 14), A(kSelectedMarkedItemPair));
    w.WriteText(r, c + 28, "\xB0", A(kScrollBarPair));
    ++r;
    w.WriteText(r, c, " .. More \x1F", A(kMoreMarkPair));
    w.WriteText(r, c + 12, "[\xFE]", A(kHotSpotPair));
    w.WriteText(r, c + 17, "\x04", A(kMouseCursorPair));
    ++r;
    int col = c;
    // Writes the hot letter and the rest in separate pairs and moves col past both and a blank.
    // "File" advances it by 5, so "Disabled" begins 10 columns after c.
    auto item = [&](std::string_view hot, std::string_view rest, int itemPair, int hotPair) {
      w.WriteText(r, col, std::string(hot), A(hotPair));
      w.WriteText(r, col + static_cast<int>(hot.size()), std::string(rest) + " ", A(itemPair));
      col += static_cast<int>(hot.size() + rest.size()) + 1;
    };
    item("F", "ile", kMenuItemPair, kMenuHotKeyPair);
    item("E", "dit", kSelectedMenuItemPair, kSelectedHotKeyPair);
    w.WriteText(r, col, "Disabled", A(kDisabledItemPair));
  }

  // Held by reference, so the model must outlive the screen; SelectColours declares it first for
  // that.
  ColourModel& model_;
  CommandWindow window_;
  // The pair shown in the first list row; it is kept between redraws so the list moves only when
  // it has to.
  int top_ = 0;
};

}  // namespace

// True only when the user accepted and a set really changed; accepting without a change gives
// false, just as cancelling does.
bool SelectColours() {
  ColourModel model;
  ColourScreen screen(model);
  if (!screen.Run()) return false;
  return model.Commit();
}

}  // namespace kv
