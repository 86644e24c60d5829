// The status area: two rows on the desktop above the bottom line, in colour
// set 1, telling which host is current and, by the highlighted item, which
// mail files there are or what the current forum has waiting for the pass.
// It is a window of its own, so a pull-down that covers it stays whole
// while it changes underneath.

#include <memory>

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "frontend/commands.h"
#include "frontend/forum_window.h"
#include "frontend/main_menu.h"
#include "frontend/maintenance.h"
#include "platform/dos/files.h"
#include "platform/kit/window.h"
#include "platform/screen/screen.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

// The rectangle and colours are those of the last drawing, kept so that DrawStatusArea can tell
// whether the window still fits the screen. A null window means that nothing is shown.
struct StatusWindow {
  std::unique_ptr<Window> window;
  Rect area;
  ColourPairs colours;
};

StatusWindow& Status() {
  static StatusWindow status;
  return status;
}

// On a screen of 80 columns and 25 rows this gives columns 2 to 79 and rows 23 and 24, which
// leaves row 25 to the bottom line.
Rect StatusRect() {
  const Screen& s = TheScreen();
  return {2, s.Rows() - 2, s.Cols() - 1, s.Rows() - 1};
}

// The flag bits come first, in table order, then the work that the record keeps in fields of its
// own. A forum with replies pending and its short scan on gives "replies, short scan".
std::string PendingWork(const ForumRecord& f) {
  static constexpr std::pair<uint16_t, std::string_view> kBits[] = {
      {kPendingReplies, "replies"},          {kPendingDeletes, "deletes"},     {kPendingGets, "message requests"},
      {kPendingCustomCmds, "custom commands"}, {kPendingAbstracts, "abstracts"}, {kPendingDownloads, "downloads"},
      {kPendingUploads, "uploads"},          {kPendingSysOpScript, "SysOp script"},
  };
  std::string out;
  auto add = [&out](std::string_view what) { out += (out.empty() ? "" : ", ") + std::string(what); };
  for (const auto& [bit, name] : kBits) {
    if (f.PendingFlags() & bit) add(name);
  }
  if (!f.Announcements().empty()) add("announcements");
  if (f.ShortScanOn()) add("short scan");
  if (f.LongScanOn()) add("long scan");
  if (f.RefreshSections()) add("section names");
  if (!f.EndScript().empty()) add("end script");
  if (f.SetOptions()) add("forum options");
  return out.empty() ? "nothing" : out;
}

std::string MailFiles(const HostRecord& host) {
  static constexpr std::string_view kMailFiles[] = {"CISMAIL.MES", "CISMAIL.REP", "CISMAIL.SAV", "CISMAIL.OBS",
                                                    "CISMAIL.PRG"};
  std::string out;
  for (std::string_view name : kMailFiles) {
    if (FileExists(ResolveDosName(AddDirSep(host.HostDir()) + std::string(name))))
      out += (out.empty() ? "" : " ") + std::string(name);
  }
  return out.empty() ? "none" : out;
}

}  // namespace

// Two lines come back in every case, the second empty when neither context is set. The forum
// context is tested first, so it wins when both are set.
std::vector<std::string> StatusAreaLines() {
  const MenuGlobals& g = MenuState();
  const HostRecord* host = CurrentHost();
  std::vector<std::string> lines(2);
  lines[0] = host ? "Host: " + host->HostName() : "No host selected";
  if (!host) return lines;
  // An empty file base counts as no forum, even while CurrentForum still returns one.
  const ForumNode* forum = g.currentFileBase.empty() ? nullptr : CurrentForum();
  if (g.forumContext) {
    if (forum) {
      lines[0] += "   Forum: " + forum->Title();
      lines[1] = "Waiting for the pass: " + PendingWork(*forum);
    } else {
      lines[1] = "No forum selected";
    }
  } else if (g.mailContext) {
    lines[1] = "Mail files: " + MailFiles(*host);
  }
  return lines;
}

void DrawStatusArea() {
  StatusWindow& st = Status();
  const Rect area = StatusRect();
  const ColourPairs colours = SetColours(1);
  // The bottom edge needs no test of its own: StatusRect puts it one row below the top.
  if (!st.window || !st.window->IsShown() || st.area.left != area.left || st.area.top != area.top ||
      st.area.right != area.right || st.colours.bytes != colours.bytes) {
    // The old window goes first, because the assignment alone would construct the new one while
    // the old still existed.
    st.window.reset();
    st.window = std::make_unique<Window>(area, colours, kDefaultWindowOptions);
    st.area = area;
    st.colours = colours;
    // After a failed drawing the pointer is null again, so the next call starts afresh.
    if (!st.window->Draw()) {
      st.window.reset();
      return;
    }
  }
  Window& w = *st.window;
  const std::vector<std::string> lines = StatusAreaLines();
  for (int i = 0; i < w.Height() && i < static_cast<int>(lines.size()); ++i) {
    std::string text = " " + lines[static_cast<size_t>(i)];
    // Padding with blanks wipes what a longer earlier text left behind, and a text wider than the
    // window is cut.
    text.resize(static_cast<size_t>(w.Width()), ' ');
    w.WriteText(i + 1, 1, text, w.Attr(kTextPair));
  }
}

void HideStatusArea() { Status().window.reset(); }

void ForumListChanged() {
  MenuGlobals& g = MenuState();
  const ForumNode* before = CurrentForum();
  // The id is copied before the reload, and the forum is then looked up by it. After
  // LoadHostForums the old pointer serves only as a null test.
  const std::string id = before ? before->ForumId() : std::string();
  EnterHostDirectory();
  LoadHostForums();
  if (before) {
    ForumNode* again = FindForum(id);
    if (!again) {
      SetCurrentForum(nullptr);
      g.currentFileBase.clear();
    } else if (g.currentFileBase.empty()) {
      SetCurrentForum(again);
    } else if (!MakeForumCurrent(again)) {
      // Its new directory is too long for its work files (shown).
      SetCurrentForum(nullptr);
      g.currentFileBase.clear();
    }
  } else {
    // The selected forum was deleted.
    g.currentFileBase.clear();
  }
  g.refreshForumItems = true;
  // Drawn last, so that the lines show the selection as settled above.
  DrawStatusArea();
}

}  // namespace kv
