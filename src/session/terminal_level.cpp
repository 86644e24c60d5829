#include "session/terminal_level.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/kit/colours.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "session/capture.h"
#include "shared/config/colour_sets.h"

namespace kv {

namespace {

struct MenuEntry {
  const char* text;
  int position;  // column on the bar, row in a submenu
  int hot;
  int key;
};

const MenuEntry kBarItems[] = {
    {"Capture [Off]", 2, 1, kItemCapture}, {"Externals", 17, 1, kItemExternals}, {"Scripts", 28, 1, kItemScripts},
    {"Review", 37, 1, kItemReview},        {"Addresses", 45, 1, kItemAddresses}, {"Other", 56, 1, kItemOther},
    {"eXit", 66, 2, kItemExit},
};

const MenuEntry kOnlineItems[] = {
    {"Log On", 1, 1, kItemLogOn}, {"Log Off", 2, 5, kItemLogOff}, {"Enter Forum", 4, 1, kItemEnterForum},
    {"GO ...", 5, 1, kItemGo},    {"ConF. Mode", 7, 4, kItemConference},
};

const MenuEntry kConferenceItems[] = {
    {"Wrap Width", 1, 1, kItemEnterForum},
    {"Standard Mode", 3, 1, kItemConference},
};

template <size_t N>
void AddItems(MenuModel& menu, int pane, const MenuEntry (&items)[N]) {
  for (const MenuEntry& e : items) {
    MenuItem item;
    item.text = e.text;
    item.position = e.position;
    item.hotPosition = e.hot;
    item.key = e.key;
    menu.AddItem(pane, item);
  }
}

ColourPairs LiveColours(int set) { return ColourPairs::FromBytes(LiveColourSet(set).Data()); }

// The right part of a line of `width` characters holding `text`.
std::string PadLeft(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

void Overwrite(std::string& line, size_t firstColumn, std::string_view with) {
  for (size_t i = 0; i < with.size(); ++i) {
    size_t at = firstColumn - 1 + i;
    if (at < line.size()) line[at] = with[i];
  }
}

}  // namespace

std::unique_ptr<SessionWindow> InitSessionWindow(int left, int top, int right, int bottom, int colourSet,
                                                 uint32_t options, SessionFlags initialFlags, ComPort& port,
                                                 int& status) {
  auto window = std::make_unique<SessionWindow>(Rect{left, top, right, bottom}, LiveColours(colourSet),
                                                options | kSessionWindowOption, initialFlags, port);
  status = window->Status();
  if (status != 0) return nullptr;
  status = BuildTerminalMenu(window->MenuBar(), TheScreen().Cols());
  if (status != 0) return nullptr;
  window->Scrollback().SetFreeMemoryProbe(FreeMemoryBytes);
  // The program's mouse cursor on the menus' processor and the script
  // object come with the screen services and the script interpreter.
  return window;
}

int BuildTerminalMenu(MenuModel& menu, int screenWidth) {
  menu = MenuModel(true);
  MenuPane& bar = menu.Pane(0);
  bar.left = 1;
  bar.top = 1;
  bar.right = screenWidth - 8;
  bar.bottom = 1;
  AddItems(menu, 0, kBarItems);
  return 0;
}

int BuildOnlineSubmenu(MenuModel& menu) {
  menu = MenuModel(false);
  MenuPane& pane = menu.Pane(0);
  pane.left = 56;
  pane.top = 3;
  pane.right = 68;
  pane.bottom = 9;
  AddItems(menu, 0, kOnlineItems);
  menu.AddSeparator(0, 3, SeparatorKind::kDouble);
  menu.AddSeparator(0, 6, SeparatorKind::kDouble);
  return 0;
}

int BuildConferenceSubmenu(MenuModel& menu) {
  menu = MenuModel(false);
  MenuPane& pane = menu.Pane(0);
  pane.left = 56;
  pane.top = 3;
  pane.right = 70;
  pane.bottom = 5;
  AddItems(menu, 0, kConferenceItems);
  menu.AddSeparator(0, 2, SeparatorKind::kDouble);
  return 0;
}

uint16_t TerminalMenuCommand(int itemKey) {
  switch (itemKey) {
    case kItemCapture: return 211;
    case kItemExternals: return 212;
    case kItemScripts: return 214;
    case kItemReview: return 213;
    case kItemAddresses: return 215;
    case kItemExit: return 181;
    case kItemLogOn: return 221;
    case kItemLogOff: return 222;
    case kItemEnterForum: return 217;
    case kItemGo: return 223;
    case kItemConference: return 184;
    default: return 0;
  }
}

std::string CaptureLabelHook(std::string_view itemText, int itemKey) {
  std::string text(itemText);
  if (itemKey != kItemCapture) return text;
  size_t at = text.find('[');
  if (at == std::string::npos) return text;
  std::string_view label = CaptureOpen() ? "[ON] " : "[Off]";
  text.replace(at, std::min<size_t>(5, text.size() - at), label);
  return text;
}

void DrawTerminalMenuBar(const MenuModel& menu) {
  const MenuPane& bar = menu.Pane(0);
  ColourPairs colours = LiveColours(2);
  Screen& screen = TheScreen();
  screen.Fill({bar.left, bar.top, bar.right, bar.top}, ' ', colours.Attr(kMenuItemPair));
  for (const MenuItem& item : bar.items) {
    std::string text = CaptureLabelHook(item.text, item.key);
    int col = bar.left + item.position - 1;
    screen.WriteText(bar.top, col, text, colours.Attr(item.enabled ? kMenuItemPair : kDisabledItemPair));
    if (item.enabled && item.hotPosition >= 1 && static_cast<size_t>(item.hotPosition) <= text.size())
      screen.WriteText(bar.top, col + item.hotPosition - 1, text.substr(static_cast<size_t>(item.hotPosition - 1), 1),
                       colours.Attr(kMenuHotKeyPair));
  }
}

std::string StatusLineText(std::string_view text, std::string_view forumLabel, int screenWidth, bool finalTerm,
                           bool forumTerm, int64_t freeBytes) {
  std::string line = " ";
  if (!forumLabel.empty()) line = " " + PadLeft(std::string(forumLabel), 8) + ": ";
  line += text;
  line.resize(static_cast<size_t>(std::max(0, screenWidth - 9)), ' ');
  if (forumTerm) Overwrite(line, 48, "\x03" "Forum Term\x03");
  else if (finalTerm) Overwrite(line, 48, "\x03" "FINAL Term\x03");
  int64_t shown = std::clamp<int64_t>(freeBytes, 0, 999999);
  Overwrite(line, 62, PadLeft(std::to_string(shown), 6));
  return line;
}

void ShowStatus(std::string_view text, SessionWindow& window) {
  Screen& screen = TheScreen();
  std::string line = StatusLineText(text, window.ForumLabel(), screen.Cols(), window.TerminalAtEnd(),
                                    window.TerminalAfterForum(), FreeMemoryBytes());
  screen.WriteSwitching(screen.Rows(), 1, line, BannerSwitchAttrs());
  std::string shown = window.ForumLabel().empty() ? std::string(text)
                                                  : PadLeft(window.ForumLabel(), 8) + ": " + std::string(text);
  ScreenLog(shown);
}

int64_t FreeMemoryBytes() {
  int64_t bytes = std::numeric_limits<int64_t>::max();
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char name[64];
    long long kb = 0;
    while (std::fscanf(f, "%63s %lld kB", name, &kb) == 2) {
      if (std::string_view(name) == "MemAvailable:") {
        bytes = kb * 1024;
        break;
      }
    }
    std::fclose(f);
  }
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    bytes = std::min<int64_t>(bytes, static_cast<int64_t>(limit.rlim_cur));
  return bytes;
}

}  // namespace kv
