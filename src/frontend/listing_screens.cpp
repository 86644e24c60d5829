/*
 * Shows the library listings and download requests of the current forum and turns what the user
 * marks or edits into request writes. The browse commands pick a listing by kind and let its lines
 * be tagged; the tags stay in memory until the listing is left. The request editor works alike, on
 * a vector loaded at the start and written back at the end. Both keep the forum's id while the
 * lists run and look the forum up again before writing.
 */
#include "frontend/listing_screens.h"

#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "datafiles/section_lists.h"
#include "frontend/modules.h"
#include "frontend/requests/listings.h"
#include "passes/work_files.h"
#include "platform/kit/commands.h"
#include "platform/kit/picklist.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/text.h"
#include "shared/ui/frames.h"
#include "shared/ui/sound.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

constexpr uint8_t kCmdTagAbstract = 201;
constexpr uint8_t kCmdDropItem = 202;
constexpr uint32_t kListOptions = kDefaultWindowOptions | kWinShadow;

// The library's name as the SEC file gives it ("  7 Utilities"), or "".
std::string LibraryName(std::string_view library) {
  // The number is the text before the first blank and must match exactly. "  7 Utilities" trims to
  // "7 Utilities" with the blank at 1, so "7" is compared and "Utilities" returned. An entry
  // without a blank has no name and is passed over.
  for (const std::string& entry : LibraryList()) {
    const std::string trimmed = TrimText(entry);
    const size_t blank = trimmed.find(' ');
    if (trimmed.substr(0, blank) == library && blank != std::string::npos) return TrimText(trimmed.substr(blank));
  }
  return "";
}

void ShowListing(const std::string& forumId, const ListingFile& file) {
  std::vector<std::string> lines;
  LineReader reader;
  if (const int error = reader.Open(file.path); error != 0) {
    PopupError("Error " + std::to_string(error) + " reading " + std::string(BareName(file.path)));
    return;
  }
  TextLine line;
  while (reader.Next(line)) lines.push_back(line.text);
  if (lines.empty()) {
    PopupMessage("The listing is empty");
    return;
  }
  // One tag per line under the same index: blank, D or A. Item numbers of the list start at 1,
  // hence the subtraction in the row text and after Choice.
  std::vector<char> tags(lines.size(), ' ');
  CommandProcessor processor;
  processor.Bind(kKeyF2, kCmdTagAbstract);
  std::unique_ptr<PickList> list;
  auto text = [&](int item) { return std::string(1, tags[item - 1]) + ' ' + lines[item - 1]; };
  const std::string title = TrimText(std::string(BareName(file.path)) + " " + LibraryName(file.library));
  list = MakeRequestList(static_cast<int>(lines.size()), text, processor, " " + title + " ",
                         " Enter: download  F2: abstract  Esc: done ");
  if (!list) return;
  for (;;) {
    list->Process();
    const uint16_t command = list->LastCommand();
    if (command == kCmdQuit) break;
    if (command != kCmdSelect && command != kCmdTagAbstract) continue;
    const int at = list->Choice() - 1;
    // A line that yields no file name cannot be requested, so it only beeps and its tag stays
    // blank; the collecting loop below relies on that.
    if (ListedFileName(lines[at]).empty()) {
      ShortBeep();
      continue;
    }
    const char mark = command == kCmdSelect ? 'D' : 'A';
    // The same key twice clears the tag and the other key replaces it: Enter then F2 leaves A, a
    // second F2 leaves a blank. One line therefore cannot land in both requests.
    tags[at] = tags[at] == mark ? ' ' : mark;
    list->Redraw();
  }
  list.reset();
  std::vector<std::string> downloads, abstracts;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (tags[i] == 'D') downloads.push_back(ListedFileName(lines[i]));
    if (tags[i] == 'A') abstracts.push_back(ListedFileName(lines[i]));
  }
  // Found again by id, so no forum pointer has to stay valid while the list runs. If the forum is
  // gone, the tags are dropped.
  ForumNode* forum = FindForum(forumId);
  if (!forum) return;
  if (!downloads.empty()) {
    const RequestWrite w = TagDownloads(*forum, file.library, downloads);
    if (!w.ok) PopupError(w.message);
  }
  // Independent of the download write: a failure there is reported and the abstracts are still
  // tried.
  if (!abstracts.empty()) {
    const RequestWrite w = TagAbstracts(*forum, file.library, abstracts);
    if (!w.ok) PopupError(w.message);
  }
}

void BrowseListings(std::string_view kinds, std::string_view title) {
  ForumNode* forum = CurrentForum();
  if (!forum) {
    PopupError("No forum is selected");
    return;
  }
  const std::string id = forum->ForumId();
  const std::vector<ListingFile> files = ListingFiles(*forum, kinds);
  if (files.empty()) {
    PopupMessage("No library listings yet: scan the forum's libraries first");
    return;
  }
  // Done before the list is made, because its row text calls LibraryName, which searches the
  // library list.
  if (const std::string sec = RequestFilePath(*forum, work_ext::kSections); !sec.empty()) LoadSectionLists(sec);
  CommandProcessor processor;
  std::unique_ptr<PickList> list;
  auto text = [&](int item) {
    const ListingFile& f = files[item - 1];
    std::string t = std::string(1, f.kind) + f.library;
    // Kind and library take exactly seven columns so that the names line up: kind S with library 7
    // gives "S7" and five blanks. A longer pair is cut.
    t.resize(7, ' ');
    return t + LibraryName(f.library);
  };
  list = MakeRequestList(static_cast<int>(files.size()), text, processor, title, " Enter: show  Esc: done ");
  if (!list) return;
  for (;;) {
    list->Process();
    if (list->LastCommand() == kCmdQuit) return;
    if (list->LastCommand() != kCmdSelect) continue;
    // The list is taken off the screen but not disposed of, so the loop can run it again once the
    // listing closes.
    list->Erase();
    ShowListing(id, files[list->Choice() - 1]);
  }
}

}  // namespace

std::unique_ptr<PickList> MakeRequestList(int count, PickList::ItemText text, CommandProcessor& processor,
                                          std::string_view title, std::string_view footer) {
  const int rows = TheScreen().Rows();
  // Columns 3 to 78 make the 76 columns passed as the item width. The list gets the processor's
  // address, and the callers' row texts capture by reference, so the processor and the captured
  // data must outlive the list.
  auto list = std::make_unique<PickList>(Rect{3, 3, 78, rows - 3}, SetColours(2), kListOptions, 76, count,
                                         std::move(text), &processor);
  if (list->Status() != 0) {
    PopupError("Not enough memory for the list");
    return nullptr;
  }
  UseDialogFrame(*list);
  list->SetTitle(title, 0);
  list->SetFooter(footer, 0);
  return list;
}

void ShortListings() { BrowseListings("S", " Short library listings "); }
void LongListings() { BrowseListings("LU", " Long library listings "); }

void EditDownloadList() {
  ForumNode* forum = CurrentForum();
  if (!forum) {
    PopupError("No forum is selected");
    return;
  }
  const std::string id = forum->ForumId();
  std::vector<DownloadRequest> requests;
  std::string message;
  if (!LoadDownloadRequests(*forum, requests, message)) {
    PopupError(message);
    return;
  }
  if (requests.empty()) {
    PopupMessage("No downloads are requested for this forum");
    return;
  }
  // A local name equal to the service name is shown as empty, the form the input prompt below uses
  // for "the same".
  for (DownloadRequest& r : requests) {
    if (r.localFile == r.serviceFile) r.localFile.clear();
  }
  const std::vector<DownloadRequest> before = requests;
  CommandProcessor processor;
  processor.Bind(kKeyDel, kCmdDropItem);
  std::unique_ptr<PickList> list;
  auto text = [&](int item) {
    const DownloadRequest& r = requests[item - 1];
    std::string t = r.library;
    // The library takes columns 1 to 4, the service name 5 to 18, and the local name follows.
    // Resizing pads short values and cuts long ones.
    t.resize(4, ' ');
    t += r.serviceFile;
    t.resize(18, ' ');
    return t + r.localFile;
  };
  list = MakeRequestList(static_cast<int>(requests.size()), text, processor, " Download requests ",
                         " Enter: change  Del: drop  Esc: save ");
  if (!list) return;
  for (;;) {
    list->Process();
    const uint16_t command = list->LastCommand();
    if (command == kCmdQuit) break;
    const int at = list->Choice() - 1;
    if (command == kCmdDropItem && at >= 0 && at < static_cast<int>(requests.size())) {
      // The row text reads this vector, so the item count is lowered before the redraw; a stale
      // count could ask for a row past the end. Dropping the last request leaves the loop, and the
      // empty vector still goes to the write below.
      requests.erase(requests.begin() + at);
      if (requests.empty()) break;
      list->SetItemCount(static_cast<int>(requests.size()));
      list->Redraw();
    } else if (command == kCmdSelect && at >= 0) {
      // Edited in a copy: a cancelled prompt or a complaint from DownloadProblem leaves the
      // request as it was. The trimmed values are the ones checked and stored.
      DownloadRequest changed = requests[at];
      if (PopupInput("Library number:", changed.library) && PopupInput("File name on the service:", changed.serviceFile) &&
          PopupInput("Local file name (empty: the same):", changed.localFile)) {
        changed = {TrimText(changed.library), TrimText(changed.serviceFile), TrimText(changed.localFile)};
        if (std::string why = DownloadProblem(changed); why.empty()) requests[at] = changed;
        else PopupError(why);
      }
      list->Redraw();
    }
  }
  list.reset();
  forum = FindForum(id);
  if (!forum) return;
  const RequestWrite w = WriteDownloadRequests(*forum, requests);
  if (!w.ok) PopupError(w.message);
}

}  // namespace kv
