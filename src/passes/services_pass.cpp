/*
 * Runs the current host's pending services in one pass: the new items, the what's-new text when
 * its flag is set, then each pending slot by the user's script or a built-in step. The built-in
 * steps go to the service and hand over to the manual terminal. Flags are cleared in the host
 * record as the work proceeds and SaveHosts comes last, after the processing time is logged.
 */
#include "passes/services_pass.h"

#include <string>

#include "datafiles/host_database.h"
#include "passes/navigation.h"
#include "passes/pass_drivers.h"
#include "passes/pass_steps.h"
#include "platform/comms/event_timer.h"
#include "session/activity_log.h"
#include "session/capture.h"
#include "session/session_context.h"
#include "session/session_window.h"

namespace kv {

namespace {

void BuiltInService(SessionWindow& w, int slot) {
  switch (slot) {
    case kSlotWea1: ServiceByName(w, "WEA-1"); break;
    case kSlotAwm: ServiceByName(w, "AWM"); break;
    case kSlotQuotes: ServiceByName(w, "QUOTES"); break;
    case kSlotTrend: ServiceTrend(w); break;
    case kSlotEns: ServiceByName(w, "ENS"); break;
    case kSlotIbmff: ServiceIbmff(w); break;
    case kSlotGraphff: ServiceGraphff(w); break;
    default: break;  // the user's own service runs only by its script
  }
}

// GO to the forum-file service, its menu item 4, and its prompt.
void ForumFileService(SessionWindow& w, std::string_view name) {
  ThePassSteps().goService(w, name);
  w.SendLine("4");
  w.WaitForText("!");
  TheSession().parts.manualTerminal(w);
}

}  // namespace

void ServiceByName(SessionWindow& w, std::string_view name) {
  ThePassSteps().goService(w, name);
  TheSession().parts.manualTerminal(w);
}

void ServiceTrend(SessionWindow& w) {
  SendGo(w, "TREND");
  w.WaitForText(":");
  TheSession().parts.manualTerminal(w);
}

void ServiceIbmff(SessionWindow& w) { ForumFileService(w, "IBMFF"); }
void ServiceGraphff(SessionWindow& w) { ForumFileService(w, "GRAPHFF"); }

void FetchWhatsNewText(SessionWindow& w) {
  SendGo(w, "NEW");
  OpenCapture("WHATSNEW", true, true);
  // The line feed is part of the match, so a "!" inside a line of the text does not end the
  // capture.
  w.WaitForText("\n!");
  OpenCapture("", false, false);
}

void ServicesPass(SessionWindow& w) {
  EventTimer timer;
  timer.StartSeconds(86400);
  ThePassSteps().fetchWhatsNewItems(w);
  // The host is looked up again after every step: a step may reload the
  // host list.
  if (HostRecord* host = CurrentHost(); host && host->GetWhatsNew()) FetchWhatsNewText(w);
  // Cleared whether or not the text was fetched.
  if (HostRecord* host = CurrentHost()) host->SetGetWhatsNew(false);
  for (int slot = 0; slot < kServiceSlotCount; ++slot) {
    HostRecord* host = CurrentHost();
    if (!host || !host->SlotPending(slot)) continue;
    // The script's name is held in a string of its own, so it does not depend on the host record
    // while the script runs.
    std::string script = host->SlotScript(slot);
    if (!script.empty()) {
      w.RunScript(script);
    } else {
      BuiltInService(w, slot);
    }
    if (HostRecord* after = CurrentHost()) after->SetSlotPending(slot, false);
  }
  // Whole seconds only: 59999 ms counts as 59.
  int64_t seconds = timer.ElapsedMs() / 1000;
  if (seconds > kScriptLogSeconds) LogScriptProcessing(seconds);
  SaveHosts();
}

}  // namespace kv
