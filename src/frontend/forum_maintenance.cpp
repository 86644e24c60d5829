// The forum list of the current host, the forum form (the forum itself, then
// its pass settings and the requests for the next pass), the pick from the
// service's forum index, and the pass options of the current forum.

#include <algorithm>
#include <cctype>
#include <memory>

#include "datafiles/data_files.h"
#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "frontend/form_pages.h"
#include "frontend/forum_window.h"
#include "frontend/maintenance.h"
#include "frontend/maintenance_list.h"
#include "frontend/modules.h"
#include "passes/work_files.h"
#include "platform/dos/files.h"
#include "platform/kit/commands.h"
#include "platform/kit/picklist.h"
#include "platform/screen/screen.h"
#include "shared/config/config.h"
#include "shared/file_helpers.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

constexpr int kLeft = 2;
constexpr int kRight = 40;
// Both path fields of the identity page and the directory CheckForum derives are held to this one
// length.
constexpr size_t kDirCapacity = 79;
constexpr std::string_view kNoHostText = "You need to define and select at least one host";

// Cuts the given characters from both ends only. Text made of nothing else comes back empty
// through the early return, without which substr would throw on npos.
std::string Trim(std::string_view s, std::string_view chars = " \t") {
  const size_t b = s.find_first_not_of(chars);
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(chars) - b + 1));
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Accepts 1 to 20 characters of capital letters, digits, '-' and '_', with at least one letter:
// IBMNET passes, while 1234 and ibmnet do not. The case test lets the index parser tell a forum
// word from the last word of ordinary text, so the word must not be raised to capitals beforehand.
bool IsGoWord(std::string_view w) {
  if (w.empty() || w.size() > 20) return false;
  bool letter = false;
  for (char c : w) {
    if (c >= 'A' && c <= 'Z') letter = true;
    else if (!(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
  }
  return letter;
}

// "GO " in front of a word, in any case.
bool StripGo(std::string& text) {
  // The blank after the two letters is required, so "GO IBMNET" becomes "IBMNET" but a word such
  // as "GOLF" stays whole.
  if (text.size() >= 3 && std::toupper(static_cast<unsigned char>(text[0])) == 'G' &&
      std::toupper(static_cast<unsigned char>(text[1])) == 'O' && text[2] == ' ') {
    text = Trim(text.substr(3));
    return true;
  }
  return false;
}

// The host's directory as the front end makes it current.
std::string EffectiveHostDir() {
  // With no current host, or a host whose directory is empty, the start directory stands in, so
  // callers need no test of their own.
  const HostRecord* host = CurrentHost();
  const std::string dir = host ? host->HostDir() : std::string();
  return dir.empty() ? StartDir() : dir;
}

// A failed write is only reported: the list in memory keeps the change, and the callers carry on
// as if it had been saved.
void WriteForums() {
  if (!SaveForumList()) PopupError("The forums could not be written to " + ForumsPath());
}

// The bindings keep a reference to f, not a copy, so the record must outlive the page. The same
// holds for the other page builders.
void IdentityPage(FormPage& p, ForumRecord& f) {
  using F = ForumRecord;
  FormModel& m = p.Model();
  BindText(m, "Title:           ", 1, kLeft, 40, 40, f, &F::Title, &F::SetTitle);
  BindText(m, "Forum id:        ", 2, kLeft, 20, 20, f, &F::ForumId, &F::SetForumId);
  BindText(m, "Service prefix:  ", 2, kRight + 4, 4, 4, f, &F::ServicePrefix, &F::SetServicePrefix);
  BindText(m, "Forum directory: ", 3, kLeft, kDirCapacity, 52, f, &F::ForumDir, &F::SetForumDir);
  BindText(m, "Folder file:     ", 4, kLeft, kDirCapacity, 52, f, &F::FolderFile, &F::SetFolderFile);
  BindFlag(m, "Active:          ", 6, kLeft, f, &F::Active, &F::SetActive);
  BindFlag(m, "Default forum:   ", 6, kRight + 4, f, &F::IsDefault, &F::SetIsDefault);
  p.AddLabel(8, kLeft, "An empty forum directory is the host directory and the forum's");
  p.AddLabel(9, kLeft, "file base; an empty folder file is the file base with .SAV.");
}

// withActive adds the Active flag for a form that has no identity page. EditForum passes false
// because its first page already binds that flag, and the place at row 6 on the left then stays
// blank.
void PassSettingsPage(FormPage& p, ForumRecord& f, bool withActive) {
  using F = ForumRecord;
  FormModel& m = p.Model();
  BindText(m, "New message sections: ", 1, kLeft, 50, 48, f, &F::NewMsgSections, &F::SetNewMsgSections);
  BindText(m, "QuickScan sections:   ", 2, kLeft, 50, 48, f, &F::QuickScanSections, &F::SetQuickScanSections);
  BindFlag(m, "Read waiting:         ", 4, kLeft, f, &F::ReadWaiting, &F::SetReadWaiting);
  BindFlag(m, "Read waiting, 2nd pass:   ", 4, kRight, f, &F::ReadWaitingPass2, &F::SetReadWaitingPass2);
  BindFlag(m, "Send replies:         ", 5, kLeft, f, &F::SendReplies, &F::SetSendReplies);
  BindFlag(m, "Carry out downloads:      ", 5, kRight, f, &F::DoDownloads, &F::SetDoDownloads);
  if (withActive) BindFlag(m, "Active:               ", 6, kLeft, f, &F::Active, &F::SetActive);
  BindFlag(m, "Carry out uploads:        ", 6, kRight, f, &F::DoUploads, &F::SetDoUploads);
  BindText(m, "Forum script:         ", 7, kLeft, 12, 12, f, &F::ForumScript, &F::SetForumScript);
  BindFlag(m, "Skip duplicate messages:  ", 7, kRight, f, &F::SkipDuplicates, &F::SetSkipDuplicates);
  BindFlag(m, "Save replies always:  ", 8, kLeft, f, &F::AlwaysSaveReplies, &F::SetAlwaysSaveReplies);
  BindFlag(m, "Save replies this time:   ", 8, kRight, f, &F::SaveSentReplies, &F::SetSaveSentReplies);
  BindFlag(m, "No SysOp statistics:  ", 9, kLeft, f, &F::NoSysOpStats, &F::SetNoSysOpStats);
  BindFlag(m, "Long scan new files only: ", 9, kRight, f, &F::LongScanNewOnly, &F::SetLongScanNewOnly);
  BindFlag(m, "High pointer to last: ", 10, kLeft, f, &F::HighLast, &F::SetHighLast);
  BindText(m, "Forum options name:   ", 11, kLeft, 24, 24, f, &F::ForumName, &F::SetForumName);
}

void NextPassPage(FormPage& p, ForumRecord& f) {
  using F = ForumRecord;
  FormModel& m = p.Model();
  p.AddLabel(1, kLeft, "Carried out in the next pass, then cleared:");
  BindText(m, "Announcements:          ", 2, kLeft, 20, 20, f, &F::Announcements, &F::SetAnnouncements);
  BindFlag(m, "Short library scan:     ", 3, kLeft, f, &F::ShortScanOn, &F::SetShortScanOn);
  BindText(m, "Short scan libraries:   ", 4, kLeft, 50, 48, f, &F::ShortScanLibs, &F::SetShortScanLibs);
  BindFlag(m, "Long library scan:      ", 5, kLeft, f, &F::LongScanOn, &F::SetLongScanOn);
  BindText(m, "Long scan libraries:    ", 6, kLeft, 50, 48, f, &F::LongScanLibs, &F::SetLongScanLibs);
  BindFlag(m, "Refresh section names:  ", 7, kLeft, f, &F::RefreshSections, &F::SetRefreshSections);
  BindFlag(m, "Run forum options:        ", 7, kRight, f, &F::SetOptions, &F::SetSetOptions);
  BindText(m, "End script:             ", 8, kLeft, 12, 12, f, &F::EndScript, &F::SetEndScript);
  BindText(m, "High message number:      ", 8, kRight, 9, 9, f, &F::HighMessage, &F::SetHighMessage);
  BindText(m, "Set sections:           ", 9, kLeft, 54, 48, f, &F::SetSections, &F::SetSetSections);
}

// The forum index in a pick list; true with the choice filled in.
bool PickFromIndex(ForumRecord& f) {
  // Reads and parses the index again at each call, so a freshly fetched one is seen at the next
  // F3. The record is touched only after a choice; a missing index, an empty one or a cancelled
  // list leaves it as it was.
  const std::string path = DataFilePath(kForumIndexFile);
  Bytes bytes;
  if (ReadWholeFile(ResolveDosName(path), bytes) != 0) {
    PopupMessage("The forum index " + path + " is not there yet: the Profile Setup pass fetches it");
    return false;
  }
  const std::vector<maintenance::IndexEntry> entries =
      maintenance::ParseForumIndex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (entries.empty()) {
    PopupMessage("The forum index " + path + " names no forum");
    return false;
  }
  const Screen& s = TheScreen();
  // The item callback refers to entries, which is declared first and so outlives the list. Items
  // count from 1, the vector from 0. A line needs at most 44 + 1 + 20 = 65 of the 66 columns, as
  // the parser lets no id past 20 characters.
  PickList list(Rect{8, 5, 73, s.Rows() - 5}, SetColours(2), kDefaultWindowOptions | kWinFramed | kWinShadow, 66,
                static_cast<int>(entries.size()), [&entries](int item) {
                  const maintenance::IndexEntry& e = entries[static_cast<size_t>(item - 1)];
                  return Column(e.title, 44) + " " + e.forumId;
                });
  UseDialogFrame(list);
  list.SetTitle(" Forum index ");
  list.SetFooter(" Enter Choose  Esc Cancel ");
  list.SetScrollBar(true);
  list.SetLetterSearch(true);
  list.Process();
  list.Erase();
  if (list.LastCommand() != kCmdSelect) return false;
  const maintenance::IndexEntry& e = entries[static_cast<size_t>(list.Choice() - 1)];
  // The title is cut to the 40 characters its form field holds. The id needs no cut, since
  // IsGoWord has already limited it to the 20 of its own field.
  f.SetTitle(e.title.substr(0, 40));
  f.SetForumId(e.forumId);
  return true;
}

// What an accepted forum must be: an id not used by another forum, a
// directory that fits (an empty one becomes the host's directory and the
// forum's file base), work-file names that fit.
bool CheckForum(ForumRecord& work, const std::string& oldId, const std::string& oldDir, bool isNew) {
  // Works on the working copy and also tidies it: id and prefix are trimmed and put in capitals,
  // and an empty title or directory is filled in. These changes stay in the copy when a later test
  // fails, so the user goes on editing the tidied values.
  const std::string id = Upper(Trim(work.ForumId()));
  if (id.empty()) {
    PopupError("A forum needs its forum id");
    return false;
  }
  // An existing forum that keeps its id would find itself in the list, so the search is made only
  // for a new forum or a changed id.
  if ((isNew || id != oldId) && FindForum(id)) {
    PopupError("The forum " + id + " is in the list already");
    return false;
  }
  // The id must be stored before ForumFileBasePath is called below, because that builds the
  // work-file name from the record's id.
  work.SetForumId(id);
  work.SetServicePrefix(Upper(Trim(work.ServicePrefix())));
  if (work.Title().empty()) work.SetTitle(id);
  if (work.ForumDir().empty()) {
    const std::string dir = AddDirSep(EffectiveHostDir()) + ForumFileBase(id);
    if (!PathFits("The forum directory", dir, kDirCapacity)) return false;
    work.SetForumDir(dir);
  }
  std::string base;
  // Only the verdict matters here; base is dropped. MakeForumCurrent builds the same path later,
  // so a forum accepted here will not be refused there for its length.
  if (!ForumFileBasePath(work, base)) {
    PopupError("The forum's directory is too long for its work files: " + work.ForumDir());
    return false;
  }
  // Comes last so that no directory is made for a form that another test turns down. An existing
  // forum with its directory unchanged is not asked about it again, even if the directory is
  // missing.
  if ((isNew || work.ForumDir() != oldDir) && !OfferDirectory(work.ForumDir())) return false;
  return true;
}

ForumRecord NewForum() {
  ForumRecord f;
  f.SetServicePrefix("CIS");
  f.SetActive(true);
  return f;
}

}  // namespace

namespace maintenance {

// Takes the index line by line and keeps what looks like a title with a forum word at its end; any
// other line is skipped without a message. Entries keep the order of the text, and repeated ones
// are not merged.
std::vector<IndexEntry> ParseForumIndex(std::string_view text) {
  std::vector<IndexEntry> out;
  size_t pos = 0;
  while (pos < text.size()) {
    // Either character ends a line, so a CR LF pair yields an extra empty line between the two,
    // which the test for empty lines drops.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    std::string id, title;
    const char last = line.back();
    if (last == ')' || last == ']') {
      // "IBM Users Network (GO IBMNET)" or "[IBMNET]"
      const size_t open = line.rfind(last == ')' ? '(' : '[');
      if (open == std::string::npos) continue;
      // The closing bracket is the last character, so the inner length is size - open - 2. For
      // "IBM Users Network (GO IBMNET)" the size is 29 and open is 18, which gives the 9
      // characters "GO IBMNET", and StripGo leaves "IBMNET".
      id = Trim(line.substr(open + 1, line.size() - open - 2));
      StripGo(id);
      title = line.substr(0, open);
    } else {
      // "IBM Users Network ....... IBMNET", "IBM Users Network  GO IBMNET"
      const size_t space = line.find_last_of(' ');
      if (space == std::string::npos) continue;
      id = line.substr(space + 1);
      // The blank in front of the last word stays in before, because the spacing test below looks
      // at the character ahead of it.
      std::string before = line.substr(0, space + 1);
      const std::string trimmed = Trim(before);
      // "IBM Users Network  GO IBMNET" has "IBM Users Network  GO" here; dropping three characters
      // leaves the title. With GO in front of the word, a single blank is enough.
      if (trimmed.size() >= 3 && Upper(trimmed.substr(trimmed.size() - 3)) == " GO") {
        before = trimmed.substr(0, trimmed.size() - 3);
      } else if (trimmed.size() >= 2 && Upper(trimmed) == "GO") {
        continue;
      } else if (before.size() < 2 || (before[before.size() - 2] != ' ' && before[before.size() - 2] != '.')) {
        continue;  // one blank: ordinary text, not a title and its word
      }
      title = before;
    }
    // Removes the dot leader along with blanks, colons and dashes, at both ends. A full stop that
    // belongs to the title's end goes with them.
    title = Trim(title, " \t.:-");
    // A line with a word but nothing left for a title is dropped too.
    if (!IsGoWord(id) || title.empty()) continue;
    out.push_back({title, id});
  }
  return out;
}

// Edits a copy and assigns it back only on acceptance, so a false return leaves forum unchanged.
// Nothing is saved here; that is up to the caller, as the list screen does with WriteForums.
bool EditForum(ForumRecord& forum, bool isNew) {
  // Declared before pages because the field bindings and the pick hook hold references to it.
  ForumRecord work = forum;
  FormPages pages(" Forum ", 74, 12);
  IdentityPage(pages.AddPage(), work);
  PassSettingsPage(pages.AddPage(), work, false);
  NextPassPage(pages.AddPage(), work);
  // The hook can ignore whether a forum was picked: the page is read from work again afterwards,
  // and without a pick work has not changed.
  pages.SetPickHook([&work](FormPage&) { PickFromIndex(work); }, "F3 Forum index");
  const std::string oldId = forum.ForumId(), oldDir = forum.ForumDir();
  if (!pages.Run([&] { return CheckForum(work, oldId, oldDir, isNew); })) return false;
  forum = work;
  return true;
}

}  // namespace maintenance

// Shares the last two pages with EditForum but leaves out the identity page, so neither id nor
// directory can change and Run needs no check. It updates only the record in memory; the caller
// has to save the list.
void EditPassOptions(ForumRecord& forum, int /*mode: 0, every setting*/) {
  ForumRecord work = forum;
  const std::string title = work.Title().empty() ? work.ForumId() : work.Title();
  FormPages pages(" Pass options: " + title + " ", 74, 12);
  PassSettingsPage(pages.AddPage(), work, true);
  NextPassPage(pages.AddPage(), work);
  if (pages.Run()) forum = work;
}

// Fills in the callbacks of a general list screen for the forums and refuses to start without a
// current host. Items count from 1, and each callback that takes one copes with a number that has
// no forum. Add and edit return the item concerned, or 0 when nothing was changed.
bool ForumListScreen(ListScreen& s) {
  if (!CurrentHost()) {
    PopupError(kNoHostText);
    return false;
  }
  s.title = " Forums of " + CurrentHost()->HostName() + " ";
  s.count = [] { return static_cast<int>(ForumNodeList().size()); };
  s.text = [](int item) {
    const ForumNode* f = NthOf(ForumNodeList(), item);
    if (!f) return std::string();
    return std::string(f->IsDefault() ? "* " : "  ") + Column(f->Title(), 38) + " " + Column(f->ForumId(), 20) +
           (f->Active() ? " Active" : "");
  };
  // The forum enters the list only once the form is accepted. The default mark is settled after
  // that, because MakeOnlyDefault needs the address of the node in the list. The new node is the
  // last, so the list's size is its item number.
  s.add = [] {
    ForumRecord f = NewForum();
    if (!maintenance::EditForum(f, true)) return 0;
    ForumNode& added = ForumNodeList().emplace_back(f, -1);
    if (added.IsDefault()) MakeOnlyDefault(ForumNodeList(), &added);
    WriteForums();
    return static_cast<int>(ForumNodeList().size());
  };
  s.edit = [](int item) {
    ForumNode* f = NthOf(ForumNodeList(), item);
    if (!f) return 0;
    // Copies only the record part of the node, which is what the form edits.
    ForumRecord copy = *f;
    if (!maintenance::EditForum(copy, false)) return 0;
    // Must be worked out before the assignment below, which overwrites the old flag. Only a change
    // from off to on has to clear the mark on the other forums.
    const bool nowDefault = copy.IsDefault() && !f->IsDefault();
    // Assigning through the base type replaces the record and leaves the node's own members alone.
    // The node also keeps its address, so a current-forum pointer to it stays valid.
    static_cast<ForumRecord&>(*f) = copy;
    if (nowDefault) MakeOnlyDefault(ForumNodeList(), f);
    WriteForums();
    return item;
  };
  s.deleteQuestion = [](int item) {
    const ForumNode* f = NthOf(ForumNodeList(), item);
    if (!f) return std::string();
    return "Delete the forum " + f->ForumId() + "?";
  };
  s.remove = [](int item) {
    const ForumNode* f = NthOf(ForumNodeList(), item);
    if (!f) return;
    // The current forum is released first, since its pointer would dangle once the node is gone.
    // The node is then removed by address, not by id, so exactly one goes.
    if (CurrentForum() == f) SetCurrentForum(nullptr);
    ForumNodeList().remove_if([f](const ForumNode& n) { return &n == f; });
    WriteForums();
  };
  s.makeDefault = [](int item) {
    ForumNode* f = NthOf(ForumNodeList(), item);
    if (!f) return;
    MakeOnlyDefault(ForumNodeList(), f);
    WriteForums();
  };
  return true;
}

}  // namespace kv
