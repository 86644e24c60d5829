#include "passes/pass_steps.h"

#include <string>

#include "passes/forum_options.h"
#include "passes/message_maintenance.h"
#include "passes/message_retrieval.h"
#include "passes/navigation.h"
#include "passes/pass_state.h"
#include "passes/profile_pass.h"
#include "passes/script_hooks.h"
#include "passes/scrub.h"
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
      scanLibraries([](SessionWindow&, bool longScan, bool, std::string_view libraries) {
        NoteSeam(std::string(longScan ? "ScanLibraries(long, " : "ScanLibraries(short, ") + std::string(libraries) +
                 ")");
      }),
      getAbstracts(Seam("GetAbstracts")),
      downloadOne(TextSeam("DownloadOne")),
      downloadOneVu(TextSeam("DownloadOneVu")),
      downloadRequests(Seam("DownloadRequests")),
      uploadRequests(Seam("UploadRequests")),
      sendForumReplies(Seam("SendForumReplies")),
      fetchForumIndex(FetchForumIndex),
      profilePass(ProfilePass),
      getAnnouncements(GetAnnouncements),
      goService([](SessionWindow& w, std::string_view target) { GoService(w, target); }),
      getWeatherMap(GetWeatherMap),
      captureCommand(CaptureCommand) {}

PassSteps& ThePassSteps() { return ThePassState().steps; }

}  // namespace kv
