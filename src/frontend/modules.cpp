/*
 * Fills the table of entry points through which the menu reaches the interactive modules, and
 * offers popup calls that work with or without a dialogs module. Each popup call looks in the
 * table when it runs, so an entry put in later takes effect at once. Installing also points the
 * message files' error and question hooks at these calls, which in turn go through the table.
 */
#include "frontend/modules.h"

#include "datafiles/host_database.h"
#include "frontend/desktop.h"
#include "frontend/messages/message_ui.h"
#include "frontend/help.h"
#include "frontend/listing_screens.h"
#include "frontend/main_menu.h"
#include "frontend/online_runs.h"
#include "frontend/popups.h"
#include "frontend/request_screens.h"
#include "frontend/text_file_editor.h"
#include "frontend/upload_list.h"
#include "frontend/reader/message_reader.h"
#include "frontend/reader/quickscan_tagger.h"
#include "frontend/shell.h"
#include "frontend/writing/screens.h"
#include "platform/dos/files.h"
#include "shared/formats/text.h"
#include "shared/ui/messages.h"
#include "shared/ui/questions.h"

namespace kv {

FrontEndModules& Modules() {
  // Starts with every entry empty; an empty entry tests false, and calling it would throw.
  static FrontEndModules modules;
  return modules;
}

// Returns a fresh table and leaves the live one alone, but it does set the writing screens' input
// hook as a side effect. An entry not assigned here stays empty.
FrontEndModules BuiltModules() {
  FrontEndModules m;
  m.runOnlineProcessor = RunOnlineProcessor;
  m.runMessageManager = RunMessageManager;
  m.forumsChanged = ForumsChanged;
  m.enterDownloadRequests = EnterDownloadRequests;
  m.whatsNewThisWeek = WhatsNewThisWeek;
  m.onlineProcessFileName = OnlineProcessFileName;
  m.customLibraryScans = CustomLibraryScans;
  m.shortListings = ShortListings;
  m.longListings = LongListings;
  m.editDownloadList = EditDownloadList;
  m.editTextFile = EditTextFile;
  m.editUploadList = EditUploadList;
  m.viewGif = ViewGif;
  m.customMessageProcessing = CustomMessageProcessing;
  m.readMessages = ReadMessages;
  m.tagQuickScanList = TagQuickScanList;

  m.helpAvailable = HelpAvailable;
  m.attachMenuHelp = AttachMenuHelp;
  m.showHelp = ShowHelp;
  m.prepareDesktop = PrepareDesktop;
  m.applyScreenMode = ApplyScreenMode;
  m.showAbout = ShowAbout;
  m.popupError = dialogs::PopupError;
  m.popupMessage = dialogs::PopupMessage;
  m.popupYesNo = [](std::string_view text, int kind, int flags) { return dialogs::PopupYesNo(text, kind, flags); };
  m.popupFileSelect = dialogs::PopupFileSelect;
  m.popupInput = [](std::string_view prompt, std::string& text) { return dialogs::PopupInput(prompt, text); };
  m.errorProc = dialogs::MenuErrorProc;

  // The composer writes into the reply file of the current file base: the
  // forum's REP, or CISMAIL.REP while a mail command has set the base.
  m.composeMessage = [](int mail, const ReplyHeader* reply) {
    ComposeMessage(mail, WithExtension(MenuState().currentFileBase, "REP"), reply);
  };
  m.viewOutbox = [](const std::string& repPath) { ViewOutbox(repPath); };
  m.uploadFileAsMail = [] {
    // Without a current host there is no directory for the mail file, and the command does
    // nothing.
    if (const HostRecord* host = CurrentHost()) UploadFileAsMail(AddDirSep(host->HostDir()) + "CISMAIL.REP");
  };
  // Asks through the table at call time, so the hook can be set before the table is installed.
  SetWritingInput([](std::string_view prompt, std::string& text) { return PopupInput(prompt, text); });
  return m;
}

void InstallBuiltModules() {
  // Replaces the whole table: an entry put in earlier is lost unless BuiltModules sets it too.
  Modules() = BuiltModules();
  // The two progress members are left empty, and SetMessageFileUi fills them with the defaults.
  MessageUi ui;  // the progress box stays the screen services' own
  ui.error = [](std::string_view text) { PopupError(text); };
  // A default of yes becomes kind 1, which lights Yes first; only the answer 1 counts as yes.
  ui.yesNo = [](std::string_view text, bool defaultYes) { return PopupYesNo(text, defaultYes ? 1 : 0, 0) == 1; };
  SetMessageFileUi(ui);
}

// Until the dialogs module is in the table, the screen services ask.

void PopupError(std::string_view text) {
  if (Modules().popupError) Modules().popupError(text);
  else ShowMessage(text);
}

void PopupMessage(std::string_view text) {
  if (Modules().popupMessage) Modules().popupMessage(text);
  else ShowMessage(text);
}

int PopupYesNo(std::string_view text, int kind, int flags) {
  if (Modules().popupYesNo) return Modules().popupYesNo(text, kind, flags);
  // Here `kind` and `flags` play no part: the question is asked with No as its default.
  return AskYesNoAllQuit(text, false, false) == kAnswerYes ? 1 : 0;
}

bool PopupFileSelect(std::string_view prompt, std::string_view extension, std::string& path) {
  if (Modules().popupFileSelect) return Modules().popupFileSelect(prompt, extension, path);
  // Works on a copy, so `path` is unchanged when the user cancels or leaves the name empty.
  std::string name = path;
  if (!AskFileNameSimple(prompt, name) || name.empty()) return false;
  // A name typed without an extension gets the default one.
  const size_t slash = name.rfind('/');
  // Only the part after the last slash is searched for a dot, so one in a directory name does not
  // count. With the extension SCR, "/a.b/pass" becomes "/a.b/pass.SCR".
  const std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
  if (bare.find('.') == std::string::npos && !extension.empty()) name += "." + std::string(extension);
  path = name;
  return true;
}

bool PopupInput(std::string_view prompt, std::string& text) {
  if (Modules().popupInput) return Modules().popupInput(prompt, text);
  return InputLine(prompt, true, true, 79, text);
}

void RefreshStatusArea() {
  // With an empty entry the status area is left as it is.
  if (Modules().refreshStatusArea) Modules().refreshStatusArea();
}

}  // namespace kv
