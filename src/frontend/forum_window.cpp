/*
 * Shows the current host's forums in a pick list owned by the main menu and turns the user's
 * choice into the current forum and its work-file base. The window is built once, then drawn and
 * erased as needed; forumWindowShown records which, and the functions rely on it to avoid drawing
 * or erasing twice. Showing it refreshes the item count, marks and choice from the forum list, so
 * changes made while it was hidden appear. Positions count from 1 throughout, and an empty list
 * still has one line, which selects no forum.
 */
#include "frontend/forum_window.h"

#include <algorithm>
#include <memory>

#include "datafiles/forum_database.h"
#include "frontend/main_menu.h"
#include "frontend/modules.h"
#include "platform/dos/files.h"
#include "platform/kit/commands.h"
#include "platform/screen/screen.h"
#include "shared/helpers.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

constexpr uint8_t kLeftMark = 0x10;
constexpr uint8_t kRightMark = 0x11;
constexpr uint32_t kForumWindowOptions = kDefaultWindowOptions | 0x0001 | 0x0200;

ForumNode* NodeAt(int n) {
  int k = 1;
  for (ForumNode& node : ForumNodeList()) {
    if (k++ == n) return &node;
  }
  return nullptr;
}

// The reverse of NodeAt, comparing addresses. It gives 0 for a null or unlisted forum, which
// ShowForumWindow takes as a reason to leave the choice alone.
int PositionOf(const ForumNode* forum) {
  int k = 1;
  for (const ForumNode& node : ForumNodeList()) {
    if (&node == forum) return k;
    ++k;
  }
  return 0;
}

// Never below 1, so that an empty list still has an item to carry the "none" line.
int ItemCount() { return std::max(1, static_cast<int>(ForumNodeList().size())); }

// The text the pick list puts between its two mark columns: the forum line,
// or the "none" line centred over the whole width.
std::string WindowItem(int n) {
  // Only the "none" line is 43 wide. It has (43 - 10) / 2 = 16 blanks on the left, and dropping
  // one makes up for the mark column in front, which keeps it centred. Forum lines of 41 pass
  // unchanged.
  std::string line = ForumPickLine(n);
  if (static_cast<int>(line.size()) == kForumItemWidth) line.erase(0, 1);
  return line;
}

// Uses the window without a test, so callers must have made sure that it exists.
void SetMarksByBase() {
  PickList& w = *TheMainMenu().forumWindow;
  if (MenuState().currentFileBase.empty()) w.SetMarks(' ', ' ');
  else w.SetMarks(kLeftMark, kRightMark);
}

}  // namespace

std::string ForumPickLine(int n) {
  const ForumNode* forum = n >= 1 ? NodeAt(n) : nullptr;
  if (!forum) {
    const size_t len = kNoForumsText.size();
    const size_t left = (kForumItemWidth - len) / 2;
    return std::string(left, ' ') + std::string(kNoForumsText) + std::string(kForumItemWidth - len - left, ' ');
  }
  std::string line;
  // One column for each kind of mark: waiting messages take precedence over new ones in the first.
  // With the title cut or padded to 37 and the Active mark, the line is 3 + 37 + 1 = 41
  // characters.
  line += forum->WaitingArrived() ? '\x01' : forum->NewMessagesArrived() ? static_cast<char>(0xFB) : ' ';
  line += forum->QuickScanArrived() ? '?' : ' ';
  line += forum->PassPending() ? static_cast<char>(0xFD) : ' ';
  std::string title = forum->Title();
  title.resize(37, ' ');
  line += title;
  line += forum->Active() ? '*' : static_cast<char>(0xFF);
  return line;
}

namespace {
// Beside the Forums pull-down, down to five rows above the last.
Rect ForumWindowArea() { return {34, 5, 77, TheScreen().Rows() - 5}; }
}  // namespace

uint16_t BuildForumWindow() {
  MainMenu& mm = TheMainMenu();
  mm.forumWindow = std::make_unique<PickList>(ForumWindowArea(), SetColours(2), kForumWindowOptions,
                                              kForumItemWidth, ItemCount(), WindowItem, &mm.forumProcessor);
  PickList& w = *mm.forumWindow;
  if (w.Status() != 0) {
    // The code is copied out before the reset, which destroys the window that w refers to.
    const uint16_t code = static_cast<uint16_t>(w.Status());
    mm.forumWindow.reset();
    return code;
  }
  if (Modules().errorProc) w.SetErrorProc(Modules().errorProc);
  UseDialogFrame(w);
  w.SetTitle(kForumWindowTitle, 0);
  w.SetFooter(kForumWindowHint, 0);
  w.SetTitle(kForumWindowTitle, 1);
  w.SetMarks(kLeftMark, kRightMark);
  // In this window's own table: Tab ends no other pick list.
  mm.forumProcessor.Bind(kKeyCodeTab, static_cast<uint8_t>(kCmdForumWindow));
  return 0;
}

void DisposeForumWindow() {
  MainMenu& mm = TheMainMenu();
  mm.forumWindow.reset();
  mm.forumWindowShown = false;
}

void ShowForumWindow() {
  MainMenu& mm = TheMainMenu();
  if (!mm.forumWindow || mm.forumWindowShown) return;
  PickList& w = *mm.forumWindow;
  w.SetItemCount(ItemCount());
  SetMarksByBase();
  if (const int at = PositionOf(CurrentForum())) w.SetChoice(at);
  // A failed draw leaves the window counted as not shown, so a later call tries again.
  if (!w.Draw()) return;
  mm.forumWindowShown = true;
}

void RelayForumWindow() {
  MainMenu& mm = TheMainMenu();
  if (mm.forumWindow) mm.forumWindow->SetInterior(ForumWindowArea());
  mm.forumWindowShown = false;
}

void HideForumWindow() {
  MainMenu& mm = TheMainMenu();
  if (!mm.forumWindow || !mm.forumWindowShown) return;
  mm.forumWindow->Erase();
  mm.forumWindowShown = false;
}

bool ForumWindowUnder(int row, int col) {
  MainMenu& mm = TheMainMenu();
  if (!mm.forumWindow || !mm.forumWindowShown) return false;
  WindowStack& stack = TheWindowStack();
  // Goes from the end of the stack downwards, and the first window that contains the position
  // decides; a window lying over the forum window therefore gives false. The test comes before the
  // decrement, so index 0 is reached and an empty stack ends at once.
  for (size_t i = stack.Size(); i-- > 0;) {
    Window* w = stack.At(i);
    if (w->Outer().Contains(row, col)) return w == mm.forumWindow.get();
  }
  return false;
}

void SelectForum() {
  MainMenu& mm = TheMainMenu();
  if (!mm.forumWindow) return;
  PickList& w = *mm.forumWindow;
  const bool wasShown = mm.forumWindowShown;
  if (!wasShown) ShowForumWindow();
  // Read after the window is shown, since showing it may move the choice to the current forum.
  // This is the position restored on Esc.
  const int remembered = w.Choice();
  w.SetMarks(' ', ' ');
  mm.forumProcessor.Bind(kKeyCodeF2, static_cast<uint8_t>(kCmdToggleActive));
  bool listChanged = false;
  uint16_t cmd = 0;
  for (;;) {
    w.Process();  // draws the window on top, the active one
    cmd = w.LastCommand();
    if (cmd == kCmdToggleActive) {
      // The toggle takes effect at once and Esc does not undo it. The list is saved once after the
      // loop, however many toggles were made.
      if (ForumNode* forum = NodeAt(w.Choice())) forum->SetActive(!forum->Active());
      listChanged = true;
      continue;
    }
    if (cmd == kCmdSelect || cmd == kCmdQuit || cmd == kCmdError) break;
  }
  // F2 has its meaning only while the selector runs; the key table itself lives on with the
  // window.
  mm.forumProcessor.Bind(kKeyCodeF2, 0);
  if (cmd == kCmdSelect) {
    ForumNode* chosen = NodeAt(w.Choice());
    if (chosen) MakeForumCurrent(chosen);
    else SetCurrentForum(nullptr);
    MenuState().refreshForumItems = true;
  } else {
    w.SetChoice(remembered);
  }
  // Has to follow MakeForumCurrent, which sets the file base that the marks depend on.
  SetMarksByBase();
  w.Redraw();
  if (listChanged) SaveForumList();
  if (!wasShown) HideForumWindow();
}

bool ForumFileBasePath(const ForumRecord& forum, std::string& path) {
  const std::string dir = forum.ForumDir();
  // An empty directory gives the bare file base with no separator, so the path is then relative.
  std::string base = (dir.empty() ? std::string() : AddDirSep(dir)) + ForumFileBase(forum.ForumId());
  if (base.size() > kFileBaseCapacity) return false;
  path = std::move(base);
  return true;
}

bool MakeForumCurrent(ForumNode* forum) {
  // The base is worked out before anything is set, so the current forum and currentFileBase change
  // together or not at all. The forum must not be null.
  std::string base;
  if (!ForumFileBasePath(*forum, base)) {
    PopupError("The forum's directory is too long for its work files: " + forum->ForumDir());
    return false;
  }
  SetCurrentForum(forum);
  MenuState().currentFileBase = base;
  return true;
}

}  // namespace kv
