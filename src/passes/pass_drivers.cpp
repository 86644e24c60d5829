#include "passes/pass_drivers.h"

#include <functional>
#include <optional>

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "datafiles/pending_work.h"
#include "passes/pass_state.h"
#include "passes/pass_steps.h"
#include "passes/services_pass.h"
#include "passes/step.h"
#include "passes/work_files.h"
#include "platform/comms/event_timer.h"
#include "platform/dos/files.h"
#include "session/activity_log.h"
#include "session/manual_terminal.h"
#include "session/online_ui.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "session/window_talk.h"
#include "shared/config/config.h"
#include "shared/helpers.h"

namespace kv {

namespace {

// The node that the latest load read from record k (from 0); none when
// that load read fewer records.
ForumNode* NodeAtRecord(int64_t k) {
  for (ForumNode& node : ForumNodeList()) {
    if (node.RecordIndex() == k) return &node;
  }
  return nullptr;
}

int64_t RecordsRead() {
  int64_t n = 0;
  for (const ForumNode& node : ForumNodeList()) {
    if (node.RecordIndex() >= 0) ++n;
  }
  return n;
}

// Reloads the list and hands each forum in turn to visit, by its record
// position in the latest load: a forum entry reloads the list, and when a
// reload has shrunk it the walk ends at the first position that is gone.
// With terminalFirst, the terminal the user asked for (Alt-T) comes before
// each forum is looked at. The count of records the walk's own load read.
int64_t WalkForums(SessionWindow& w, bool terminalFirst, const std::function<void(const ForumNode&)>& visit) {
  LoadForums();
  const int64_t count = RecordsRead();
  for (int64_t k = 0; k < count; ++k) {
    if (terminalFirst) TerminalAtForumBoundary(w);
    const ForumNode* node = NodeAtRecord(k);
    if (!node) break;
    visit(*node);
  }
  return count;
}

// The current visit's work file with this extension is there (a name too
// long to compose names no file).
bool WorkFileThere(std::string_view ext) {
  std::optional<std::string> path = VisitWorkFile(ext);
  return path && FileExists(ResolveDosName(*path));
}

void EraseWorkFile(const std::optional<std::string>& path) {
  if (path) EraseFile(ResolveDosName(*path));
}

// One forum visit after a successful entry. Its record is always looked up
// by the forum's id in the current list: a script of the visit may enter a
// forum and so reload the list.
class Visit {
 public:
  Visit(SessionWindow& w, std::string_view forumId) : w_(w), id_(forumId), steps_(ThePassSteps()) {}

  ForumNode* Forum() const { return FindForum(id_); }

  // A value of the record (its default when the forum is gone).
  template <typename T>
  T Get(T (ForumRecord::*read)() const) const {
    const ForumNode* f = Forum();
    return f ? (f->*read)() : T{};
  }
  void Edit(const std::function<void(ForumNode&)>& change) const {
    if (ForumNode* f = Forum()) change(*f);
  }

  // Both passes' opening: options, section names, sections, high message,
  // the SysOp's script.
  void Opening() {
    if (Get(&ForumRecord::SetOptions)) {
      Edit([](ForumNode& f) { f.SetSetOptions(false); });
      if (!TheForumVisit().forumOptionsSet) steps_.setForumOptions(w_);
    }
    if (!WorkFileThere(work_ext::kSections) || Get(&ForumRecord::RefreshSections)) {
      Edit([](ForumNode& f) { f.SetRefreshSections(false); });
      steps_.getSectionNames(w_);
    }
    if (std::string sections = Get(&ForumRecord::SetSections); !sections.empty()) {
      steps_.setForumSections(w_, sections);
      Edit([](ForumNode& f) { f.SetSetSections(""); });
    }
    HighMessage();
    if (WorkFileThere(work_ext::kSysOpScript) && Get(&ForumRecord::IsSysOp)) {
      // The name of the file that runs, whatever the script does.
      std::optional<std::string> script = VisitWorkFile(work_ext::kSysOpScript);
      w_.RunScript(*script);
      EraseWorkFile(script);
      Edit([](ForumNode& f) { ClearForumPending(&f, kPendingSysOpScript); });
      if (TheForumVisit().readPauseChanged) {
        TheForumVisit().readPauseChanged = false;
        w_.SendLine("OPT;PAU N;S");
        WaitServicePrompt(w_);
      }
    }
  }

  void HighMessage() {
    if (std::string number = Get(&ForumRecord::HighMessage); !number.empty()) {
      steps_.setHighMessage(w_, number);
      Edit([](ForumNode& f) { f.SetHighMessage(""); });
    }
  }

  void Deletes(bool eraseAfter) {
    if (!WorkFileThere(work_ext::kDeletes)) return;
    std::optional<std::string> file = VisitWorkFile(work_ext::kDeletes);
    steps_.deleteRequests(w_);
    if (eraseAfter) EraseWorkFile(file);
  }

  void RequestFile(RequestFileKind kind, bool eraseAfter) {
    std::string_view ext = kind == RequestFileKind::Get ? work_ext::kGet : work_ext::kCms;
    if (!WorkFileThere(ext)) return;
    std::optional<std::string> file = VisitWorkFile(ext);
    steps_.runRequestFile(w_, kind);
    if (eraseAfter) EraseWorkFile(file);
  }

  // What the visit's request files brought, into the record (the 2nd pass;
  // a CMS file's QuickScan lines do not count).
  void MarkArrivals(bool withQuickScan) const {
    const ForumVisit& visit = TheForumVisit();
    Edit([&visit, withQuickScan](ForumNode& f) {
      if (visit.gotNewMessages) f.SetNewMessagesArrived(true);
      if (visit.gotWaitingMessages) f.SetWaitingArrived(true);
      if (withQuickScan && visit.gotQuickScan) f.SetQuickScanArrived(true);
    });
  }

  // Both passes' close: the library scans and the announcements.
  void Scans() {
    if (Get(&ForumRecord::ShortScanOn)) {
      if (std::string libs = Get(&ForumRecord::ShortScanLibs); !libs.empty()) {
        steps_.scanLibraries(w_, false, false, libs);
        Edit([](ForumNode& f) { f.SetShortScanOn(false); });
      }
    }
    if (Get(&ForumRecord::LongScanOn)) {
      if (std::string libs = Get(&ForumRecord::LongScanLibs); !libs.empty()) {
        steps_.scanLibraries(w_, true, Get(&ForumRecord::LongScanNewOnly), libs);
        Edit([](ForumNode& f) { f.SetLongScanOn(false); });
      }
    }
    if (std::string numbers = Get(&ForumRecord::Announcements); !numbers.empty()) {
      steps_.getAnnouncements(w_, numbers);
      Edit([](ForumNode& f) { f.SetAnnouncements(""); });
    }
  }

  void EndScript(bool onlyWhenThere) {
    std::string script = Get(&ForumRecord::EndScript);
    if (script.empty()) return;
    if (onlyWhenThere && !FileExists(ResolveDosName(script))) return;
    w_.RunScript(script);
    Edit([](ForumNode& f) { f.SetEndScript(""); });
  }

  // The record back to FORUMS.DB and the visit's line in the activity log.
  void Finish() {
    TheOnlineUi().ShowStatus(w_, "Updating files...");
    if (ForumNode* f = Forum()) {
      f->SetPassPending(false);
      SaveForumRecord(f);
    }
    LogStepTime(id_, talk::StepTimerSeconds(w_));
  }

 private:
  SessionWindow& w_;
  std::string id_;
  PassSteps& steps_;
};

// Where the one-forum passes' forum is in the list loaded at start. The
// front end passes the forum's id, which may hold a "." itself (IBM.NET):
// the id as given is tried before the bare file name of the argument.
ForumNode* ArgumentForum() {
  const std::string& argument = TheSession().settings.passArgument;
  if (ForumNode* exact = FindForum(argument)) return exact;
  return FindForum(ForumIdOfArgument(argument));
}

void SetWorkFileBaseOf(const ForumRecord& forum) { TheForumVisit().workFileBase = WorkFileBase(forum); }

bool PreOrPostScript(SessionWindow& w, bool pre) {
  const HostRecord* host = CurrentHost();
  if (!host) return false;
  std::string script = pre ? host->PrePassScript() : host->PostPassScript();
  if (script.empty()) return false;
  TimedScript(w, script);
  return true;
}

}  // namespace

std::string ForumIdOfArgument(std::string_view argument) {
  size_t sep = argument.find_last_of("/\\:");
  std::string_view name = sep == std::string_view::npos ? argument : argument.substr(sep + 1);
  return std::string(name.substr(0, name.find('.')));
}

void TimedScript(SessionWindow& w, std::string_view name) {
  EventTimer timer;
  timer.StartSeconds(86400);
  w.RunScript(name);
  int64_t seconds = timer.ElapsedMs() / 1000;
  if (seconds > kScriptLogSeconds) LogScriptProcessing(seconds);
}

bool HasPendingWork(const ForumRecord& f) {
  if (f.SetOptions() || f.RefreshSections() || !f.EndScript().empty() ||
      (f.ShortScanOn() && !f.ShortScanLibs().empty()) || (f.LongScanOn() && !f.LongScanLibs().empty()) ||
      !f.Announcements().empty() || !f.HighMessage().empty() || !f.SetSections().empty() ||
      !f.NewMsgSections().empty() || !f.QuickScanSections().empty() || f.ReadWaiting()) {
    return true;
  }
  if ((f.DoUploads() && WorkFileThere(work_ext::kUploads)) ||
      (f.DoDownloads() && WorkFileThere(work_ext::kDownloads)) ||
      (f.IsSysOp() && WorkFileThere(work_ext::kSysOpScript))) {
    return true;
  }
  return WorkFileThere(work_ext::kCms) || WorkFileThere(work_ext::kClosingScript) ||
         WorkFileThere(work_ext::kAbstracts);
}

void ForumPass1(SessionWindow& w, std::string_view forumId, bool single) {
  PassSteps& steps = ThePassSteps();
  const std::string id(forumId);
  EntryResult entry = steps.goForum(w, id);
  // The forum commands of the SysOp's and the forum's scripts work in this
  // pass as in the 2nd.
  ThePassState().scriptInForum = entry == EntryResult::InForum;
  if (entry != EntryResult::InForum) return;
  Visit v(w, id);

  v.Opening();
  if (TheForumVisit().waitingAnnounced) steps.scanOrReadWaiting(w, !v.Get(&ForumRecord::ReadWaiting));
  v.RequestFile(RequestFileKind::Cms, true);

  if (v.Get(&ForumRecord::Active) || single) {
    if (std::string sections = v.Get(&ForumRecord::NewMsgSections); !sections.empty()) {
      steps.readNewMessages(w, sections);
    }
    if (std::string sections = v.Get(&ForumRecord::QuickScanSections); !sections.empty()) {
      steps.getQuickScan(w, sections);
    }
    v.Deletes(true);
    v.RequestFile(RequestFileKind::Get, true);
    if (v.Get(&ForumRecord::SendReplies)) steps.sendForumReplies(w);
    if (v.Get(&ForumRecord::HighLast)) steps.setHighLatest(w);
    if (WorkFileThere(work_ext::kAbstracts)) steps.getAbstracts(w);
    if (v.Get(&ForumRecord::DoDownloads)) steps.downloadRequests(w);
    if (v.Get(&ForumRecord::DoUploads)) steps.uploadRequests(w);
    if (std::string script = v.Get(&ForumRecord::ForumScript); !script.empty()) w.RunScript(script);
  }

  // A script may have set a high message or written deletes, and so may
  // the replies.
  v.HighMessage();
  v.Deletes(true);
  v.Scans();
  v.EndScript(false);
  v.Finish();
}

void ForumPass2(SessionWindow& w, std::string_view forumId) {
  PassSteps& steps = ThePassSteps();
  const std::string id(forumId);
  TerminalAtForumBoundary(w);
  if (!ForumHasWork(FindForum(id))) return;
  EntryResult entry = steps.goForum(w, id);
  ThePassState().scriptInForum = entry == EntryResult::InForum;
  if (entry != EntryResult::InForum) return;
  Visit v(w, id);

  v.Opening();
  if (v.Get(&ForumRecord::ReadWaitingPass2) && TheForumVisit().waitingAnnounced) {
    steps.scanOrReadWaiting(w, false);
    if (TheForumVisit().gotWaitingMessages) v.Edit([](ForumNode& f) { f.SetWaitingArrived(true); });
  }
  if (WorkFileThere(work_ext::kGet)) {
    v.RequestFile(RequestFileKind::Get, false);
    v.MarkArrivals(true);
  }
  if (WorkFileThere(work_ext::kCms)) {
    v.RequestFile(RequestFileKind::Cms, true);
    v.MarkArrivals(false);
  }
  if (WorkFileThere(work_ext::kReplies)) steps.sendForumReplies(w);
  v.Deletes(false);
  if (WorkFileThere(work_ext::kAbstracts)) steps.getAbstracts(w);
  if (WorkFileThere(work_ext::kDownloads)) steps.downloadRequests(w);
  if (WorkFileThere(work_ext::kUploads)) steps.uploadRequests(w);
  if (WorkFileThere(work_ext::kClosingScript)) {
    std::optional<std::string> script = VisitWorkFile(work_ext::kClosingScript);
    w.RunScript(*script);
    EraseWorkFile(script);
  }
  v.Scans();
  v.EndScript(true);
  v.Finish();
}

void AutoPass1(SessionWindow& w) {
  PreOrPostScript(w, true);
  ServicesPass(w);
  // The node is looked at only up to the entry, which reloads the list.
  int64_t count = WalkForums(w, true, [&w](const ForumNode& node) {
    SetWorkFileBaseOf(node);
    if (node.Active() && HasPendingWork(node)) ForumPass1(w, node.ForumId(), false);
  });
  if (count > 0) Config().SetFirstPassMade(true);
  PreOrPostScript(w, false);
}

void AutoPass2(SessionWindow& w) {
  ServicesPass(w);
  WalkForums(w, false, [&w](const ForumNode& node) { ForumPass2(w, node.ForumId()); });
}

void SingleForumPass1(SessionWindow& w) {
  TerminalAtForumBoundary(w);
  const ForumNode* node = ArgumentForum();
  if (!node) return;
  SetWorkFileBaseOf(*node);
  ForumPass1(w, node->ForumId(), true);
  Config().SetFirstPassMade(true);
}

void SingleForumPass2(SessionWindow& w) {
  if (const ForumNode* node = ArgumentForum()) ForumPass2(w, node->ForumId());
}

}  // namespace kv
