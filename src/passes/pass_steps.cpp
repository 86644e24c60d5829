#include "passes/pass_steps.h"

#include <string>

#include "passes/forum_options.h"
#include "passes/navigation.h"
#include "passes/pass_state.h"
#include "passes/reply_upload.h"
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
      scanLibraries([](SessionWindow&, bool longScan, bool, std::string_view libraries) {
        NoteSeam(std::string(longScan ? "ScanLibraries(long, " : "ScanLibraries(short, ") + std::string(libraries) +
                 ")");
      }),
      getAbstracts(Seam("GetAbstracts")),
      downloadOne(TextSeam("DownloadOne")),
      downloadOneVu(TextSeam("DownloadOneVu")),
      downloadRequests(Seam("DownloadRequests")),
      uploadRequests(Seam("UploadRequests")),
      sendForumReplies(SendForumReplies),
      fetchForumIndex(Seam("FetchForumIndex")),
      profilePass(Seam("ProfilePass")),
      getAnnouncements(TextSeam("GetAnnouncements")),
      goService(TextSeam("GoService")),
      getWeatherMap([](SessionWindow&, int16_t map, int16_t region) {
        NoteSeam("GetWeatherMap(" + std::to_string(map) + ", " + std::to_string(region) + ")");
      }),
      captureCommand(TextSeam("CaptureCommand")) {}

PassSteps& ThePassSteps() { return ThePassState().steps; }

}  // namespace kv
