/*
 * Keeps the state that the pass steps share and the small actions on it. That state hangs off the
 * session context and is made on first use. BeginForumVisit has to run before VisitWorkFile, which
 * builds its names on the base stored there.
 */
#include "passes/step.h"

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "passes/pass_state.h"
#include "passes/work_files.h"
#include "session/capture.h"
#include "session/session_context.h"
#include "shared/dates.h"
#include "session/session_window.h"

namespace kv {

void WaitServicePrompt(SessionWindow& w) { w.WaitForText(kServicePrompt); }

void AllowHostTransfers(SessionWindow& w, bool on) { w.SetFlag(kHostTransferAllowed, on); }

PassState& ThePassState() {
  std::unique_ptr<LayerState>& slot = TheSession().passState;
  // Made once and then kept for as long as the slot holds it, so references handed out earlier
  // stay good.
  if (!slot) slot = std::make_unique<PassState>();
  // Only this function fills the slot.
  return static_cast<PassState&>(*slot);
}

ForumVisit& TheForumVisit() { return ThePassState().visit; }

void BeginForumVisit(std::string_view workFileBase) {
  // The whole struct is replaced, so no mark of the previous forum survives; the base is set
  // afterwards because this empties it.
  TheForumVisit() = ForumVisit{};
  TheForumVisit().workFileBase = std::string(workFileBase);
}

std::optional<std::string> VisitWorkFile(std::string_view ext) {
  return ForumWorkFile(TheForumVisit().workFileBase, ext);
}

void CaptureMessageHeader(std::string_view numberLine, std::string_view subject) {
  const HostRecord* host = CurrentHost();
  CaptureLine(numberLine);
  CaptureLine("    " + DateString() + "  " + TimeString());
  CaptureLine("Sb: " + std::string(subject));
  CaptureLine("Fr: Kivra");
  // Without a current host the line is still written, with a blank for the name.
  CaptureLine("To: " + (host ? host->UserName() + " " + host->UserId() : std::string(" ")));
  CaptureLine("");
}

void SetArrival(Arrival what, bool on) {
  ForumVisit& visit = TheForumVisit();
  // May be null; then only the visit's flag changes.
  ForumNode* forum = CurrentForum();
  switch (what) {
    case Arrival::NewMessages:
      visit.gotNewMessages = on;
      if (forum) forum->SetNewMessagesArrived(on);
      break;
    case Arrival::WaitingMessages:
      visit.gotWaitingMessages = on;
      if (forum) forum->SetWaitingArrived(on);
      break;
    case Arrival::QuickScan:
      visit.gotQuickScan = on;
      if (forum) forum->SetQuickScanArrived(on);
      break;
  }
}

}  // namespace kv
