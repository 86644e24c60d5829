/*
 * Runs the dialogues that collect what the next pass should do, and passes the answers to the
 * request writers or into the forum's record. The usual path is to find the current forum or host,
 * ask, then write and show the writer's message if it refuses. Where a forum dialogue runs before
 * a change, the forum is looked up again by its id instead of using the earlier pointer.
 */
#include "frontend/request_screens.h"

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "frontend/modules.h"
#include "frontend/request_forms.h"
#include "frontend/shell.h"
#include "shared/config/config.h"
#include "frontend/requests/request_writers.h"
#include "passes/work_files.h"
#include "platform/dos/files.h"
#include "platform/kit/commands.h"
#include "platform/kit/textview.h"
#include "platform/screen/screen.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/text.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

// Callers return at once on null, as the user has already been told.
ForumNode* ForumOrSay() {
  ForumNode* forum = CurrentForum();
  if (!forum) PopupError("No forum is selected");
  return forum;
}

// "1 4, 7" as items.
std::vector<std::string> Words(std::string_view text) {
  // Runs of separators make no empty items: "1 4,, 7" gives "1", "4" and "7".
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) out.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next item is
      // collected.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

// The captured text in the viewer; true when the user goes on to pick
// items (Enter), false for Esc or a file that cannot be read.
bool ShowWhatsNew(const std::string& path) {
  // The whole file is read before the viewer is built, so an error in opening it shows only a
  // message.
  std::vector<std::string> lines;
  LineReader reader;
  if (const int error = reader.Open(path); error != 0) {
    PopupError("Error " + std::to_string(error) + " reading WHATSNEW");
    return false;
  }
  TextLine line;
  while (reader.Next(line)) lines.push_back(line.text);
  const int rows = TheScreen().Rows();
  TextViewer viewer({3, 3, TheScreen().Cols() - 2, rows - 3}, SetColours(2),
                    kDefaultWindowOptions | kWinFramed | kWinShadow);
  if (viewer.Status() != 0) return true;  // no room to show it: still let the user pick
  UseDialogFrame(viewer);
  viewer.SetTitle(" What's New This Week ", 0);
  viewer.SetLines(std::move(lines));
  // Process can come back for other commands too; the loop re-enters the viewer until one of the
  // two that decide the result arrives.
  for (;;) {
    viewer.Process();
    if (viewer.LastCommand() == kCmdQuit) return false;
    if (viewer.LastCommand() == kCmdSelect) return true;
  }
}

}  // namespace

void EnterDownloadRequests(std::string lib, std::string file, std::string local, std::string /*extra*/) {
  ForumNode* forum = ForumOrSay();
  if (!forum) return;
  // The id outlives the pointer: the node is looked up again after each form, and the screen ends
  // quietly if the forum is gone.
  const std::string id = forum->ForumId();
  DownloadRequest request{std::move(lib), std::move(file), std::move(local)};
  for (;;) {
    if (!EditDownloadForm(request)) return;
    // The local name does not count here: a form with only that filled in also ends the entry.
    if (request.library.empty() && request.serviceFile.empty()) return;
    forum = FindForum(id);
    if (!forum) return;
    const RequestWrite w = AppendDownloadRequest(*forum, request);
    // On success only the library stays for the next form. After a refusal all three fields stay,
    // so the user can correct them instead of typing them again.
    if (w.ok) {
      // Ready for the next one from the same library.
      request.serviceFile.clear();
      request.localFile.clear();
    } else {
      PopupError(w.message);
    }
  }
}

void WhatsNewThisWeek() {
  const HostRecord* host = CurrentHost();
  if (!host) {
    PopupError("No host is selected");
    return;
  }
  const std::string hostDir = host->HostDir();
  const std::optional<std::string> text = PathIn(hostDir, "WHATSNEW");
  if (!text || !FileExists(ResolveDosName(*text))) {
    PopupMessage("Run \"Update What's New\" first");
    return;
  }
  if (!ShowWhatsNew(*text)) return;
  std::vector<std::string> items;
  if (!LoadWhatsNewRequest(hostDir, items)) {
    PopupError("Error reading WHATSNEW.GET");
    return;
  }
  std::string answer;
  // The items already requested become the default answer, "1", "4" and "7" as "1 4 7", so the
  // user edits the earlier choice instead of starting afresh.
  for (const std::string& i : items) answer += (answer.empty() ? "" : " ") + i;
  // A refused answer is offered again as typed until it is accepted or the input is left. An empty
  // answer is accepted too: the writer then deletes WHATSNEW.GET.
  for (;;) {
    if (!PopupInput("What's New items to fetch (numbers):", answer)) return;
    const RequestWrite w = WriteWhatsNewRequest(hostDir, Words(answer));
    if (w.ok) return;
    PopupError(w.message);
  }
}

std::string OnlineProcessFileName(bool isSysOp) {
  ForumNode* forum = ForumOrSay();
  if (!forum) return "";
  bool sysOp = false;
  // Users who are not SysOps are never asked and get the CLS file.
  if (isSysOp) sysOp = PopupYesNo("Edit the SysOp script (SO) instead of the custom pass (CLS)?", 0, 0) == 1;
  const std::string path = RequestFilePath(*forum, sysOp ? work_ext::kSysOpScript : work_ext::kClosingScript);
  if (path.empty()) {
    PopupError("The forum's file name is too long");
    return "";
  }
  // The record is saved only when the bit was not yet set. The bit is set on choosing the script,
  // before any editing; choosing CLS changes no bit here.
  if (sysOp && !(forum->PendingFlags() & kPendingSysOpScript)) {
    SetForumPending(forum, kPendingSysOpScript);
    if (!SaveForumRecord(forum)) PopupError("The forum's record could not be saved");
  }
  return path;
}

void CustomLibraryScans() {
  ForumNode* forum = ForumOrSay();
  if (!forum) return;
  // The lists are copied out and edited apart from the node, so leaving either input changes
  // nothing in the forum.
  const std::string id = forum->ForumId();
  std::string shortLibs = forum->ShortScanLibs();
  std::string longLibs = forum->LongScanLibs();
  if (!PopupInput("Libraries for a short scan (empty: none):", shortLibs)) return;
  if (!PopupInput("Libraries for a long scan (empty: none):", longLibs)) return;
  // The question comes only when a long scan has libraries; without them newOnly is false.
  const bool newOnly =
      !TrimText(longLibs).empty() && PopupYesNo("Long scan: list only the files that are new?", 0, 0) == 1;
  forum = FindForum(id);
  if (!forum) return;
  if (HasControlChar(shortLibs) || HasControlChar(longLibs) || !forum->SetShortScanLibs(TrimText(shortLibs)) ||
      !forum->SetLongScanLibs(TrimText(longLibs))) {
    PopupError("The libraries do not fit");
    return;
  }
  // The switches follow the lists: a list that is empty or only blanks turns its scan off, which
  // is how the user cancels one.
  forum->SetShortScanOn(!TrimText(shortLibs).empty());
  forum->SetLongScanOn(!TrimText(longLibs).empty());
  forum->SetLongScanNewOnly(newOnly);
  if (!SaveForumRecord(forum)) PopupError("The forum's record could not be saved");
}

}  // namespace kv

namespace kv {

void ViewGif() {
  const std::string dir = Config().GifDir();
  // The directory gets exactly one slash, "PICS" becoming "PICS/". With no directory set the
  // prefix stays empty and the pattern is just "*.GIF".
  const std::string inDir = dir.empty() ? std::string() : (dir.back() == '/' ? dir : dir + "/");
  // Enter alone lists the directory's pictures; a bare name typed is taken
  // from the directory too.
  std::string path = inDir + "*.GIF";
  if (!PopupFileSelect("GIF file to view:", "GIF", path)) return;
  // A name with any slash is taken as a path of its own and used unchanged.
  if (path.find('/') == std::string::npos) path = inDir + path;
  RunGifViewer(path);
}

}  // namespace kv
