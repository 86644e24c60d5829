#include "passes/pass_steps.h"

#include <string>

#include "passes/forum_options.h"
#include "passes/libraries.h"
#include "passes/navigation.h"
#include "passes/pass_state.h"
#include "passes/transfers.h"
#include "passes/profile_pass.h"
#include "passes/script_hooks.h"
#include "passes/service_steps.h"
#include "session/seam.h"

namespace kv {

namespace {

PassSteps::Step Seam(const char* what) {
  return [what](SessionWindow&) { NoteSeam(what); };
}

PassSteps::TextStep TextSeam(const char* what) {
  return [what](SessionWindow&, std::string_view arg) { NoteSeam(std::string(what) + "(" + std::string(arg) + ")"); };
}

}  // namespace

PassSteps::PassSteps()
    : goForum(GoForum),
      setForumOptions(SetForumOptions),
      getSectionNames(GetSectionNames),
      setForumSections(SetForumSections),
      selectSections(SelectSections),
      fetchWhatsNewItems(Seam("FetchWhatsNewItems")),
      scanOrReadWaiting([](SessionWindow&, bool scanOnly) {
        NoteSeam(scanOnly ? "ScanOrReadWaiting(scan)" : "ScanOrReadWaiting(read)");
      }),
      readNewMessages(TextSeam("ReadNewMessages")),
      getQuickScan(TextSeam("GetQuickScan")),
      runRequestFile([](SessionWindow&, RequestFileKind kind) {
        NoteSeam(kind == RequestFileKind::Get ? "RunRequestFile(GET)" : "RunRequestFile(CMS)");
      }),
      deleteRequests(Seam("DeleteRequests")),
      setHighMessage(TextSeam("SetHighMessage")),
      setHighLatest(Seam("SetHighLatest")),
      scrub(TextSeam("Scrub")),
      holdMessage(TextSeam("HoldMessage")),
      changeSubject(TextSeam("ChangeSubject")),
      readActionFma(TextSeam("ReadActionFma")),
      readActionFmb(TextSeam("ReadActionFmb")),
      scanLibraries(ScanLibraries),
      getAbstracts([](SessionWindow& w) { GetAbstracts(w); }),
      downloadOne(DownloadOne),
      downloadOneVu(DownloadOne),
      downloadRequests(DownloadRequests),
      uploadRequests(UploadRequests),
      sendForumReplies(Seam("SendForumReplies")),
      fetchForumIndex(FetchForumIndex),
      profilePass(ProfilePass),
      getAnnouncements(GetAnnouncements),
      goService([](SessionWindow& w, std::string_view target) { GoService(w, target); }),
      getWeatherMap(GetWeatherMap),
      captureCommand(CaptureCommand) {}

PassSteps& ThePassSteps() { return ThePassState().steps; }

}  // namespace kv
