/*
 * Builds and runs a small scene of three overlapping windows on a desktop. The constructor binds
 * keys and prepares the windows, Draw paints everything from the back to the front, and Run then
 * feeds commands from the processor to Handle until one ends the scene. Handle changes the chosen
 * item, the indicator or the window order, then repaints the list and reports the key. Draw has to
 * come before Handle, which repaints into windows that Draw has put on the screen.
 */
#include "kit_demo_scene.h"

#include <algorithm>
#include <cstdio>

#include "platform/kit/commands.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"

namespace kv {

namespace {

constexpr uint16_t kCmdExit = 200;
constexpr uint16_t kCmdNextWindow = 210;
constexpr uint16_t kCmdToggleTerm = 182;
constexpr int kItems = 20;

ColourPairs DialogColours() {
  ColourPairs c;
  c.Set(kTextPair, 0x1F, 0x07);
  c.Set(kFramePair, 0x1B, 0x0F);
  c.Set(kTitlePair, 0x1E, 0x70);
  c.Set(kShadowPair, 0x08, 0x07);
  c.Set(kScrollBarPair, 0x13, 0x07);
  c.Set(kSliderPair, 0x3F, 0x70);
  c.Set(kSelectedItemPair, 0x2F, 0x70);
  c.Set(kItemPair, 0x17, 0x07);
  return c;
}

// No scroll bar or item pairs are set, as the message window shows only a line of text.
ColourPairs MessageColours() {
  ColourPairs c;
  c.Set(kTextPair, 0x4F, 0x70);
  c.Set(kFramePair, 0x4E, 0x70);
  c.Set(kTitlePair, 0x4F, 0x70);
  c.Set(kShadowPair, 0x08, 0x07);
  return c;
}

const SwitchAttrs kBanner = {0x30, 0x3F, 0xBF, 0x4E};

// n counts from 1; 0 would index before the table. The result has 23 characters for one- and
// two-digit numbers: a space, two digits, two spaces and a name padded to 18.
std::string ItemText(int n) {
  static const char* kNames[] = {"Kivra Support",     "Modem Help",      "Telecom Lounge", "Shareware",
                                 "Graphics Gallery",  "Travel",          "Pets",           "Music",
                                 "Science",           "Gardening",       "Astronomy",      "Photography",
                                 "Cooking",           "Books",           "Chess",          "Weather",
                                 "Amateur Radio",     "Genealogy",       "Aviation",       "Sailing"};
  char buf[40];
  std::snprintf(buf, sizeof buf, " %2d  %-18s", n, kNames[(n - 1) % 20]);
  return buf;
}

}  // namespace

KitDemo::KitDemo() {
  processor_.Bind(kKeyAltX, kCmdExit);
  // The standard table gives kCmdQuit for Esc, which Handle has no case for; this binding replaces
  // it so that Esc ends the demo.
  processor_.Bind(kKeyEsc, kCmdExit);
  processor_.Bind(kKeyF10, kCmdNextWindow);
  processor_.Bind(kKeyAltT, kCmdToggleTerm);

  about_ = std::make_unique<Window>(Rect{6, 4, 38, 10}, DialogColours(),
                                    kDefaultWindowOptions | kWinFramed | kWinShadow);
  about_->SetFrame(kDoubleFrame);
  about_->SetTitle(" Kivra window kit ");

  list_ = std::make_unique<Window>(Rect{45, 6, 70, 15}, DialogColours(),
                                   kDefaultWindowOptions | kWinFramed | kWinShadow);
  // Frame 0 is for the list on top and frame 1 for the list behind another window; only frame 0
  // carries the footer.
  list_->SetFrame(kDoubleFrame, 0);
  list_->SetFrame(kSingleFrame, 1);
  list_->SetTitle(" Available Forums ", 0);
  list_->SetFooter(" <Enter> Select ", 0);
  list_->SetTitle(" Available Forums ", 1);

  message_ = std::make_unique<Window>(Rect{30, 13, 57, 13}, MessageColours(),
                                      kDefaultWindowOptions | kWinFramed | kWinShadow);
  message_->SetFrame(kBlockFrame);
  message_->SetFooter(" Press a key ");
}

// The windows leave the stack here while they still exist, since the members are destroyed after
// this body has run.
KitDemo::~KitDemo() { TheWindowStack().EraseAll(); }

void KitDemo::DrawBottomLine() {
  Screen& s = TheScreen();
  s.Fill({1, s.Rows(), s.Cols(), s.Rows()}, ' ', kBanner[0]);
  // The literals are split because a hex escape takes every hex digit that follows: "\x01F10"
  // would be read as one escape, as F, 1 and 0 are all hex digits. Where a space or a backslash
  // follows, no split is needed.
  s.WriteSwitching(s.Rows(), 2,
                   "\x01" "Alt-X\x01 Quit  \x01" "F10\x01 Next window  \x01" "Alt-T\x01 Toggle  "
                   "\x01\x18\x19\x01 Choose",
                   kBanner);
  s.WriteSwitching(s.Rows(), 62, forumTerm_ ? "\x03" "Forum Term\x03" : "          ", kBanner);
}

void KitDemo::Draw() {
  Screen& s = TheScreen();
  s.Fill({1, 1, s.Cols(), 1}, ' ', 0x70);
  s.WriteText(1, 2, "Kivra", 0x70);
  s.Fill({1, 2, s.Cols(), s.Rows() - 1}, 0xB1, 0x70);
  DrawBottomLine();

  about_->Draw();
  about_->WriteText(2, 3, "Frames, titles, footers,");
  about_->WriteText(3, 3, "shadows, a scroll bar and");
  about_->WriteText(4, 3, "a stack of windows.");
  about_->WriteText(6, 3, "\x10 F10 raises the next one.", about_->Attr(kTitlePair));

  list_->Draw();
  list_->SetScrollBar(true);
  DrawList();

  message_->Draw();
  ShowLastKey("No key yet");
  // The message window was drawn last and is on top, so the list begins with its plain frame.
  list_->UseFrame(1);
  s.SetCursor(s.Rows(), 1);
  s.SetCursorShape(CursorShape::Hidden);
}

// Scrolls just far enough to keep the chosen item in view, then repaints every row. With 10 rows
// and top_ 1, choosing item 11 makes top_ 2. chosen_ must stay within 1 to kItems, and the list
// must be no taller than kItems, so that no row asks for an item past the last.
void KitDemo::DrawList() {
  const int h = list_->Height();
  if (chosen_ < top_) top_ = chosen_;
  if (chosen_ >= top_ + h) top_ = chosen_ - h + 1;
  for (int row = 1; row <= h; ++row) {
    int n = top_ + row - 1;
    std::string text = ItemText(n);
    // Padding to the full width gives the bar of the chosen item its length and wipes what the row
    // held.
    text.resize(static_cast<size_t>(list_->Width()), ' ');
    list_->WriteText(row, 1, text, list_->Attr(n == chosen_ ? kSelectedItemPair : kItemPair));
  }
  list_->SetScrollValue(chosen_, kItems);
}

void KitDemo::ShowLastKey(const std::string& text) {
  std::string line = " " + text;
  // Blanks cover the rest of a longer earlier text; a text wider than the window is cut.
  line.resize(static_cast<size_t>(message_->Width()), ' ');
  message_->WriteText(1, 1, line);
}

// Expects to be called right after the processor gave the command, because the message line
// reports the processor's last key and mouse position. Exit returns before any repainting; every
// other command, even an unknown one, repaints the list and shows its key.
bool KitDemo::Handle(uint16_t command) {
  const uint16_t key = processor_.LastKey();
  switch (command) {
    case kCmdExit: return false;
    case kCmdUp: chosen_ = std::max(1, chosen_ - 1); break;
    case kCmdDown: chosen_ = std::min(kItems, chosen_ + 1); break;
    case kCmdPageUp: chosen_ = std::max(1, chosen_ - list_->Height()); break;
    case kCmdPageDown: chosen_ = std::min(kItems, chosen_ + list_->Height()); break;
    case kCmdHome: chosen_ = 1; break;
    case kCmdEnd: chosen_ = kItems; break;
    case kCmdToggleTerm:
      forumTerm_ = !forumTerm_;
      DrawBottomLine();
      break;
    case kCmdNextWindow: {
      Window* order[] = {about_.get(), list_.get(), message_.get()};
      // raised_ starts at 0, so the first F10 raises the list, the next the message and the third
      // the about window.
      raised_ = (raised_ + 1) % 3;
      order[raised_]->BringToFront();
      // The list shows its plain frame while another window is on top.
      list_->UseFrame(TheWindowStack().Top() == list_.get() ? 0 : 1);
      break;
    }
    default:
      // An empty std::function throws when called, and the handler is optional.
      if (other_) other_(command);
      break;
  }
  DrawList();
  char buf[64];
  if (IsMouseKey(key)) {
    std::snprintf(buf, sizeof buf, "%s at %d,%d", KeyName(key).c_str(), processor_.MouseCol(),
                  processor_.MouseRow());
  } else {
    std::snprintf(buf, sizeof buf, "%s (%04Xh) cmd %u", KeyName(key).c_str(), key, command);
  }
  ShowLastKey(buf);
  return true;
}

void KitDemo::Run() {
  while (Handle(processor_.GetCommand())) {
  }
}

}  // namespace kv
