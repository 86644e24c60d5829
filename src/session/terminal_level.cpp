/*
 * Builds the session window with its menu bar and writes the status line. InitSessionWindow makes
 * the window first, then the bar through BuildTerminalMenu, and hands the bar to the window; the
 * submenus are built separately from their own item tables. A chosen item is known by its key,
 * which TerminalMenuCommand turns into a command number. ShowStatus gathers the label, marks and
 * free memory, has StatusLineText lay them out at fixed columns, then writes the line and logs a
 * shorter form.
 */
#include "session/terminal_level.h"

#include <algorithm>
#include <cstdint>

#include "platform/kit/colours.h"
#include "platform/screen/attributes.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "session/capture.h"
#include "shared/config/colour_sets.h"
#include "shared/ui/frames.h"
#include "shared/ui/freemem.h"

namespace kv {

namespace {

struct MenuEntry {
  const char* text;
  int position;  // column on the bar, row in a submenu
  // Counted from 1 within the text: 2 in "eXit" is the X, 5 in "Log Off" is the O.
  int hot;
  TerminalItem item;
};

const MenuEntry kBarItems[] = {
    {"Capture [Off]", 2, 1, TerminalItem::Capture}, {"Externals", 17, 1, TerminalItem::Externals},
    {"Scripts", 28, 1, TerminalItem::Scripts},      {"Review", 37, 1, TerminalItem::Review},
    {"Addresses", 45, 1, TerminalItem::Addresses},  {"Other", 56, 1, TerminalItem::Other},
    {"eXit", 66, 2, TerminalItem::Exit},
};

// Rows 3 and 6 stay free for the separators that BuildOnlineSubmenu adds, so a new item must not
// take them.
const MenuEntry kOnlineItems[] = {
    {"Log On", 1, 1, TerminalItem::LogOn},     {"Log Off", 2, 5, TerminalItem::LogOff},
    {"Enter Forum", 4, 1, TerminalItem::EnterForum}, {"GO ...", 5, 1, TerminalItem::Go},
    {"ConF. Mode", 7, 4, TerminalItem::Conference},
};

const MenuEntry kConferenceItems[] = {
    {"Wrap Width", 1, 1, TerminalItem::WrapWidth},
    {"Standard Mode", 3, 1, TerminalItem::StandardMode},
};

template <size_t N>
void AddItems(Menu& menu, const MenuEntry (&items)[N]) {
  for (const MenuEntry& e : items) menu.AddItem(0, e.text, e.position, e.hot, ItemKey(e.item));
}

// The menus' window options.
constexpr uint32_t kBarOptions = 0x100A, kSubmenuOptions = 0x100B;

ColourPairs LiveColours(int set) { return ColourPairs::FromBytes(LiveColourSet(set).Span()); }

// The text padded on the left with blanks to `width` characters.
std::string PadLeft(std::string text, size_t width) {
  // Never cuts: "42" at width 6 gets four blanks, while a longer text comes back whole.
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Columns count from 1, so column 48 is index 47. Characters that would fall past the end are
// dropped, so the line never grows.
void Overwrite(std::string& line, size_t firstColumn, std::string_view with) {
  for (size_t i = 0; i < with.size(); ++i) {
    size_t at = firstColumn - 1 + i;
    if (at < line.size()) line[at] = with[i];
  }
}

// The switching write's attributes on the status line: pairs 0, 7, 7
// blinking and 30 of the live set 2, as for the banner.
SwitchAttrs StatusAttributes() {
  const ColourSet& set = LiveColourSet(2);
  uint8_t a1 = ColorMono(set.Colour(7), set.Mono(7));
  return {ColorMono(set.Colour(0), set.Mono(0)), a1, static_cast<uint8_t>(a1 | kBlinkBit),
          ColorMono(set.Colour(30), set.Mono(30))};
}

int64_t FreeBytes() {
  uint64_t bytes = FreeMemoryBytes();
  // Without the cap, a count above INT64_MAX would turn negative in the cast and the status line
  // would show 0.
  return bytes > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

}  // namespace

std::unique_ptr<SessionWindow> InitSessionWindow(int left, int top, int right, int bottom, int colourSet,
                                                 uint32_t options, SessionFlags initialFlags, ComPort& port,
                                                 int& status) {
  auto window = std::make_unique<SessionWindow>(Rect{left, top, right, bottom}, LiveColours(colourSet),
                                                options | kSessionWindowOption, initialFlags, port);
  status = window->Status();
  // Returning nullptr destroys the unfinished window; the reason survives in status.
  if (status != 0) return nullptr;
  std::unique_ptr<Menu> bar;
  status = BuildTerminalMenu(bar);
  if (status != 0) return nullptr;
  // The menu's errors go where the window's go: the error line.
  SessionWindow* w = window.get();
  // The lambda holds a bare pointer, which works because the window takes over the bar in the next
  // step. After that move bar is empty, so later steps go through MenuBar().
  bar->SetErrorProc([w](uint16_t code, const std::string& text) { w->ReportError(code, text); });
  window->SetMenuBar(std::move(bar));
  window->Scrollback().SetFreeMemoryProbe(FreeBytes);
  // The program's mouse cursor on the window's and the menu's processors.
  ApplyMouseCursor(window->Processor());
  ApplyMouseCursor(window->MenuBar()->Processor());
  // The script object joins with the script interpreter.
  return window;
}

// The returned code tells success, not the pointer: on failure menu still holds the object that
// failed. On an 80-column screen the bar spans columns 1 to 72.
int BuildTerminalMenu(std::unique_ptr<Menu>& menu) {
  menu = std::make_unique<Menu>(true, Rect{1, 1, TheScreen().Cols() - 8, 1}, LiveColours(2), kBarOptions);
  if (menu->Status() != 0) return menu->Status();
  AddItems(*menu, kBarItems);
  menu->SetItemTextHook(CaptureLabelHook);
  return 0;
}

int BuildOnlineSubmenu(std::unique_ptr<Menu>& menu) {
  menu = std::make_unique<Menu>(false, Rect{56, 3, 68, 9}, LiveColours(2), kSubmenuOptions);
  if (menu->Status() != 0) return menu->Status();
  AddItems(*menu, kOnlineItems);
  menu->AddSeparator(0, 3, SeparatorKind::kDouble);
  menu->AddSeparator(0, 6, SeparatorKind::kDouble);
  return 0;
}

int BuildConferenceSubmenu(std::unique_ptr<Menu>& menu) {
  menu = std::make_unique<Menu>(false, Rect{56, 3, 70, 5}, LiveColours(2), kSubmenuOptions);
  if (menu->Status() != 0) return menu->Status();
  AddItems(*menu, kConferenceItems);
  menu->AddSeparator(0, 2, SeparatorKind::kDouble);
  return 0;
}

// Wrap Width and Standard Mode have keys 9 and 11, so they come back as kCmdEnterForum and
// kCmdConference, and the caller must know which submenu was open. Cases of their own would repeat
// existing values and not compile.
uint16_t TerminalMenuCommand(int itemKey) {
  switch (static_cast<TerminalItem>(itemKey)) {
    case TerminalItem::Capture: return kCmdCapture;
    case TerminalItem::Externals: return kCmdExternals;
    case TerminalItem::Scripts: return kCmdScripts;
    case TerminalItem::Review: return kCmdReview;
    case TerminalItem::Addresses: return kCmdAddresses;
    case TerminalItem::Exit: return kCmdAbort;
    case TerminalItem::LogOn: return kCmdLogOn;
    case TerminalItem::LogOff: return kCmdLogOff;
    case TerminalItem::EnterForum: return kCmdEnterForum;
    case TerminalItem::Go: return kCmdGo;
    case TerminalItem::Conference: return kCmdConference;
    case TerminalItem::Other: return 0;
  }
  // Reached by a key that matches no item.
  return 0;
}

void CaptureLabelHook(int itemKey, std::string& text) {
  if (itemKey != ItemKey(TerminalItem::Capture)) return;
  size_t at = text.find('[');
  if (at == std::string::npos) return;
  // Both labels are five characters long, so "Capture [Off]" keeps its 13 characters and stays
  // clear of the next item at column 17.
  std::string_view label = CaptureOpen() ? "[ON] " : "[Off]";
  text.replace(at, std::min<size_t>(5, text.size() - at), label);
}

std::string StatusLineText(std::string_view text, std::string_view forumLabel, int screenWidth, bool finalTerm,
                           bool forumTerm, int64_t freeBytes) {
  std::string line = " ";
  // With the label "ABC" the line starts with six blanks, "ABC" and ": ", so the text begins in
  // column 12; without a label it begins in column 2. A label over 8 characters is not cut and
  // pushes the text right.
  if (!forumLabel.empty()) line = " " + PadLeft(std::string(forumLabel), 8) + ": ";
  line += text;
  // An 80-column screen gives 71 characters. The max keeps a screen under 9 columns from becoming
  // a huge size. Marks and memory come after this step and overwrite any text in their columns.
  line.resize(static_cast<size_t>(std::max(0, screenWidth - 9)), ' ');
  // The literal is split because F is a hex digit and would be read as part of the escape. The
  // forum mark wins when both flags are set.
  if (forumTerm) Overwrite(line, 48, "\x03" "Forum Term\x03");
  else if (finalTerm) Overwrite(line, 48, "\x03" "FINAL Term\x03");
  // Keeps the figure within its six columns: 5120 becomes two blanks and 5120, while 2000000 shows
  // as 999999.
  int64_t shown = std::clamp<int64_t>(freeBytes, 0, 999999);
  Overwrite(line, 62, PadLeft(std::to_string(shown), 6));
  return line;
}

void ShowStatus(std::string_view text, SessionWindow& window) {
  Screen& screen = TheScreen();
  std::string line = StatusLineText(text, window.ForumLabel(), screen.Cols(), window.TerminalAtEnd(),
                                    window.TerminalAfterForum(), FreeBytes());
  screen.WriteSwitching(screen.Rows(), 1, line, StatusAttributes());
  // The logged form keeps the whole text, without the cut, the marks or the memory figure.
  std::string shown = window.ForumLabel().empty() ? std::string(text)
                                                  : PadLeft(window.ForumLabel(), 8) + ": " + std::string(text);
  ScreenLog(shown);
}

}  // namespace kv
