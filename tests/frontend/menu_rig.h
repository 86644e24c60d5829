/*
 * Builds a complete, throwaway front end in a temporary folder and lets a test drive it with
 * keystrokes. The constructor points the process-wide settings, lists and module table at that
 * folder; a test then adds forums, sets what the doubles should answer, and calls Run. While the
 * main procedure runs, the doubles fill calls, online and seenBase, which the test compares
 * afterwards along with the recorded screens. Since this state belongs to the whole process, the
 * destructor puts the directory, module table and lists back so that the next test starts afresh.
 */
#pragma once
// The main menu under test: a folder with the configuration, one host and
// its forums, a headless screen with keys, and the module table replaced by
// a recording double whose every entry point notes its call. The online
// processor is a double too: it notes the mode, the argument and the
// current directory, and runs what the test gives it as kvonline's work.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/data_files.h"
#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "frontend/main_menu.h"
#include "frontend/modules.h"
#include "frontend/startup.h"
#include "platform/dos/files.h"
#include "platform/screen/headless.h"
#include "shared/config/config.h"
#include "shared/ui/furniture.h"
#include "testutil/temp_dir.h"
#include "testutil/ui_rig.h"
#include "testutil/view_recorder.h"

namespace kv::testutil {

// One run of the online processor; directory is the current directory on entry, before the test's
// own kvonline work can change it.
struct OnlineCall {
  int mode;
  std::string argument;
  std::string directory;
};

// The recording lambdas keep a pointer to the rig, so it must stay at one address and outlive any
// use of Modules(). Two rigs alive at once would overwrite each other's global state.
class MenuRig : public UiRig {
 public:
  // The current directory is saved before the body runs, since the menu under test may change it.
  MenuRig() : oldDir_(std::filesystem::current_path()) {
    hostDir = root / "host";
    forumDir = root / "ibmnet";
    std::filesystem::create_directories(hostDir);
    std::filesystem::create_directories(forumDir);
    SetStartDir(root.path());
    SetHomeDir(root / "home");
    // The path must be set before WriteConfig, or the default record would be written to whatever
    // path was in force before.
    SetConfigPath(root / "KIVRA.CFG");
    Config() = DefaultConfigRecord(root.path());
    WriteConfig();
    SetDataDirectory(root.path());
    SetShowLoadErrors(true);
    ClearHostNodes();
    // The reference is to the element inside HostList, so the pointer given to SetCurrentHost
    // below is the listed host and not a copy. The fields are filled before SaveHosts stores them.
    HostRecord& host = HostList().emplace_back();
    host.SetIsDefault(true);
    host.SetHostName("Sim");
    host.SetHostDir(hostDir);
    SetCurrentHost(&host);
    SaveHosts();
    ClearForumNodes();
    // A fresh state keeps menu choices of an earlier test in the same process from leaking into
    // this one.
    FrontEnd() = FrontEndState{};
    SetScreenLogPath(root / "screen.log");
    MakeMailIndicatorWindow();
    SetBannerColours();
    Modules() = RecordingModules();
    screen().SetBackend(std::make_unique<ViewRecorder>(views));
  }
  // The body runs while the members still exist, so the global table lets go of its lambdas before
  // calls, online and the rest are destroyed.
  ~MenuRig() {
    std::error_code ec;
    // The error_code form is used because an exception leaving a destructor would end the program;
    // a failed return is ignored.
    std::filesystem::current_path(oldDir_, ec);
    Modules() = FrontEndModules{};
    TheMainMenu().menu.reset();
    TheMainMenu().forumWindow.reset();
    SetMailIndicatorWindow(nullptr);
    ClearForumNodes();
    ClearHostNodes();
    SetScreenLogPath("");
    SetShowLoadErrors(false);
    SetConfigPath(std::string(kConfigFileName));
  }

  // A forum of the host, written to its FORUMS.DB with the ones before.
  ForumNode& AddForum(const std::string& id, const std::string& title, bool active = true) {
    // The forum is added to the global list first and filled in place, so the returned reference
    // lets a test change the live record. Changes made after the return are not in the saved file
    // until the list is saved again.
    ForumNode& f = ForumNodeList().emplace_back();
    f.SetForumId(id);
    f.SetTitle(title);
    f.SetForumDir(forumDir);
    f.SetActive(active);
    // EXPECT is needed here, as gtest's ASSERT macros work only in functions returning void.
    EXPECT_TRUE(SaveForumList());
    return f;
  }
  void Touch(const std::string& path) { WriteFile(path, ""); }

  // Runs the main procedure with the keys.
  void Run(const std::string& keys) {
    // Keys are queued first, because control comes back from RunFrontEnd only when the procedure
    // has ended.
    Keys(keys);
    RunFrontEnd();
  }

  // Relies on the host added by the constructor; front() on an emptied list is undefined.
  HostRecord& Host() { return HostList().front(); }
  std::string ScreenLog() const { return ReadFile(root / "screen.log"); }
  // Compares the whole noted string, arguments included: after "showHelp(3)" was noted,
  // Called("showHelp(3)") is true but Called("showHelp") is false.
  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }

  // Every entry point, noting "name" or "name(args)".
  FrontEndModules RecordingModules() {
    FrontEndModules m;
    // Each lambda below takes its own copy of note, so they stay valid after this function
    // returns; what they share is the rig pointer inside it.
    auto note = [this](std::string what) { calls.push_back(std::move(what)); };
    m.helpAvailable = [] { return true; };
    m.attachMenuHelp = [note](Menu&, int ctx) { note("attachMenuHelp(" + std::to_string(ctx) + ")"); };
    m.showHelp = [note](int topic) { note("showHelp(" + std::to_string(topic) + ")"); };
    // Unlike most doubles this one also draws, so the recorded screens have a desktop behind the
    // windows.
    m.prepareDesktop = [note] {
      FillDesktop(false);
      note("prepareDesktop");
    };
    // Booleans go through to_string as numbers, so (true, false) is noted as
    // "applyScreenMode(1,0)".
    m.applyScreenMode = [note](bool e, bool mo) { note("applyScreenMode(" + std::to_string(e) + "," + std::to_string(mo) + ")"); };
    m.showAbout = [note] { note("showAbout"); };
    m.viewGif = [note] { note("viewGif"); };
    m.whatsNewThisWeek = [note] { note("whatsNewThisWeek"); };
    // The call is stored in online, not in calls, and before kvonline runs, so a test must look
    // there for it.
    m.runOnlineProcessor = [this](uint8_t mode, const std::string& arg) {
      online.push_back({mode, arg, CurrentDirectory()});
      if (kvonline) kvonline(mode, arg);
    };
    m.runMessageManager = [note] { note("runMessageManager"); };
    // Without editConfig the answer is true and the record is left as it was.
    m.editGeneralConfig = [this](ConfigRecord& c) {
      calls.push_back("editGeneralConfig");
      if (editConfig) return editConfig(c);
      return true;
    };
    m.selectColours = [note] {
      note("selectColours");
      return false;
    };
    // A null forum is noted as "none". Each call adds one entry to seenBase too, so the nth reader
    // call matches the nth entry there.
    m.readMessages = [this](const std::string& path, ForumNode* forum) {
      calls.push_back("readMessages(" + path + "," + (forum ? forum->ForumId() : std::string("none")) + ")");
      seenBase.push_back(MenuState().currentFileBase);
    };
    m.composeMessage = [note](int mail, const ReplyHeader*) { note("composeMessage(" + std::to_string(mail) + ")"); };
    m.viewOutbox = [note](const std::string& p) { note("viewOutbox(" + p + ")"); };
    m.tagQuickScanList = [note](const std::string& p) { note("tagQuickScanList(" + p + ")"); };
    m.uploadFileAsMail = [note] { note("uploadFileAsMail"); };
    m.editUploadList = [note] { note("editUploadList"); };
    m.shortListings = [note] { note("shortListings"); };
    m.longListings = [note] { note("longListings"); };
    m.editDownloadList = [note] { note("editDownloadList"); };
    m.enterDownloadRequests = [note](std::string, std::string, std::string, std::string) { note("enterDownloadRequests"); };
    m.editTextFile = [note](const std::string& n, int a, int b) {
      note("editTextFile(" + n + "," + std::to_string(a) + "," + std::to_string(b) + ")");
    };
    m.onlineProcessFileName = [note](bool sysop) {
      note("onlineProcessFileName(" + std::to_string(sysop) + ")");
      return std::string("IBMNET.CLS");
    };
    m.customMessageProcessing = [note] { note("customMessageProcessing"); };
    m.customLibraryScans = [note] { note("customLibraryScans"); };
    m.maintainList = [this](int list) {
      calls.push_back("maintainList(" + std::to_string(list) + ")");
      if (maintain) maintain(list);
    };
    m.editPassOptions = [note](ForumRecord& f, int mode) { note("editPassOptions(" + f.ForumId() + "," + std::to_string(mode) + ")"); };
    // Always picks an entry titled "Editor", so starting the chosen entry is noted as
    // "startExternal(Editor)".
    m.chooseExternal = [note]() -> std::optional<ExternalEntry> {
      note("chooseExternal");
      ExternalEntry e;
      e.SetTitle("Editor");
      return e;
    };
    m.startExternal = [note](const ExternalEntry& e) { note("startExternal(" + e.Title() + ")"); };
    // Refreshes are only counted, which keeps them out of comparisons of the calls list.
    m.refreshStatusArea = [this] { ++statusRefreshes; };
    // Notes the call and then passes it on to the real ForumsChanged, so the menu sees its effect.
    m.forumsChanged = [note] {
      note("forumsChanged");
      ForumsChanged();
    };
    m.popupError = [note](std::string_view t) { note("popupError(" + std::string(t) + ")"); };
    m.popupMessage = [note](std::string_view t) { note("popupMessage(" + std::string(t) + ")"); };
    // yes is read at the time of the call, so a test's hooks can change the answer during a run.
    m.popupYesNo = [this](std::string_view t, int kind, int flags) {
      calls.push_back("popupYesNo(" + std::string(t) + "," + std::to_string(kind) + "," + std::to_string(flags) + ")");
      return yes ? 1 : 0;
    };
    // The note is made before path is overwritten and so shows the name the caller offered. An
    // empty fileChosen acts as a cancel and leaves path alone.
    m.popupFileSelect = [this](std::string_view prompt, std::string_view ext, std::string& path) {
      calls.push_back("popupFileSelect(" + std::string(prompt) + "," + std::string(ext) + "," + path + ")");
      if (fileChosen.empty()) return false;
      path = fileChosen;
      return true;
    };
    // inputAnswer is optional so that a cancel (no value) differs from an empty text that was
    // entered.
    m.popupInput = [this](std::string_view prompt, std::string& text) {
      calls.push_back("popupInput(" + std::string(prompt) + "," + text + ")");
      if (!inputAnswer) return false;
      text = *inputAnswer;
      return true;
    };
    return m;
  }

  // The last view before the key that followed it; the screen at a wait.
  const View& LastView() const { return views.back(); }

  // Declared first, so it is built before the other members here and destroyed after them.
  TempDir root;
  std::vector<View> views;  // the screen each time a key was awaited
  std::string hostDir, forumDir;
  std::vector<std::string> calls;
  std::vector<std::string> seenBase;  // CurrentFileBase as each reader call saw it
  std::vector<OnlineCall> online;
  int statusRefreshes = 0;
  // What the doubles do and answer.
  std::function<void(int mode, const std::string& arg)> kvonline;
  std::function<bool(ConfigRecord&)> editConfig;
  std::function<void(int list)> maintain;
  bool yes = false;
  std::string fileChosen;
  std::optional<std::string> inputAnswer;

 private:
  std::filesystem::path oldDir_;
};

}  // namespace kv::testutil
