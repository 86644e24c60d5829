/*
 * Fills the table through which the drivers reach the steps, so that they depend on its entries
 * and not on the functions behind them. The table is part of the session's pass state, and a new
 * session starts with the entries set here.
 */
#include "passes/pass_steps.h"

#include <string>

#include "passes/forum_options.h"
#include "passes/libraries.h"
#include "passes/message_maintenance.h"
#include "passes/message_retrieval.h"
#include "passes/navigation.h"
#include "passes/pass_state.h"
#include "passes/profile_pass.h"
#include "passes/reply_upload.h"
#include "passes/script_hooks.h"
#include "passes/scrub.h"
#include "passes/service_steps.h"
#include "passes/transfers.h"

namespace kv {

// The lambdas drop the code their function returns, while goForum keeps its result, which the
// forum passes test before doing anything else. downloadOne and downloadOneVu are separate entries
// that start with the same function.
PassSteps::PassSteps()
    : goForum(GoForum),
      setForumOptions(SetForumOptions),
      getSectionNames(GetSectionNames),
      setForumSections(SetForumSections),
      selectSections(SelectSections),
      // The callers go on whatever the request files' codes say.
      fetchWhatsNewItems([](SessionWindow& w) { FetchWhatsNewItems(w); }),
      scanOrReadWaiting(ScanOrReadWaiting),
      readNewMessages(ReadNewMessages),
      getQuickScan(GetQuickScan),
      runRequestFile([](SessionWindow& w, RequestFileKind kind) { RunRequestFile(w, kind); }),
      deleteRequests([](SessionWindow& w) { DeleteRequests(w); }),
      setHighMessage(SetHighMessage),
      setHighLatest(SetHighLatest),
      scrub(Scrub),
      holdMessage(HoldMessage),
      changeSubject(ChangeSubject),
      readActionFma(ReadActionFma),
      readActionFmb(ReadActionFmb),
      scanLibraries(ScanLibraries),
      getAbstracts([](SessionWindow& w) { GetAbstracts(w); }),
      downloadOne(DownloadOne),
      downloadOneVu(DownloadOne),
      downloadRequests(DownloadRequests),
      uploadRequests(UploadRequests),
      sendForumReplies(SendForumReplies),
      fetchForumIndex(FetchForumIndex),
      profilePass(ProfilePass),
      getAnnouncements(GetAnnouncements),
      goService([](SessionWindow& w, std::string_view target) { GoService(w, target); }),
      getWeatherMap(GetWeatherMap),
      captureCommand(CaptureCommand) {}

// Returns the live table, not a copy: a changed entry is seen by later calls, also through
// references already held.
PassSteps& ThePassSteps() { return ThePassState().steps; }

}  // namespace kv
