#pragma once
// The entry points of the front end's interactive modules, as the main menu
// calls them: one table of functions. An empty entry is a module that is not
// built; the menu items that need it stay disabled and the dispatcher never
// runs their commands. Each module enables its items by putting its entry
// points into the table (InstallBuiltModules), and the dispatcher's tests put
// a recording double in its place.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "datafiles/externals.h"
#include "datafiles/forum_database.h"
#include "frontend/messages/reply_header.h"
#include "shared/config/config.h"

namespace kv {

class Menu;

struct FrontEndModules {
  // Help.
  std::function<bool()> helpAvailable;
  std::function<void(Menu& menu, int context)> attachMenuHelp;
  std::function<void(int topic)> showHelp;

  // The launcher's screen pieces and the online processor.
  std::function<void()> prepareDesktop;
  std::function<void(bool extendedLines, bool monoDisplay)> applyScreenMode;
  std::function<void()> showAbout;
  std::function<void()> viewGif;
  std::function<void()> whatsNewThisWeek;  // may write WHATSNEW.GET
  // Runs kvonline for the pass mode (0..8) and argument and returns when it
  // has ended.
  std::function<void(uint8_t mode, const std::string& argument)> runOnlineProcessor;
  std::function<void()> runMessageManager;

  // Configuration.
  std::function<bool(ConfigRecord& config)> editGeneralConfig;  // true: accepted, changed in place
  std::function<bool()> selectColours;                          // true: the live sets changed

  // Messages.
  std::function<void(const std::string& path, ForumNode* forum)> readMessages;  // may change CurrentFileBase
  // 1 mail, 0 forum message; reply: the message answered, or none for a new one.
  std::function<void(int mail, const ReplyHeader* reply)> composeMessage;
  std::function<void(const std::string& repPath)> viewOutbox;
  std::function<void(const std::string& qsPath)> tagQuickScanList;
  std::function<void()> uploadFileAsMail;

  // The current forum's requests.
  std::function<void()> editUploadList;
  std::function<void()> shortListings;
  std::function<void()> longListings;
  std::function<void()> editDownloadList;
  std::function<void(std::string lib, std::string file, std::string local, std::string extra)> enterDownloadRequests;
  std::function<void(const std::string& name, int a, int b)> editTextFile;  // empty name: it asks
  std::function<std::string(bool isSysOp)> onlineProcessFileName;          // empty: none
  std::function<void()> customMessageProcessing;
  std::function<void()> customLibraryScans;

  // Maintenance.
  std::function<void(int list)> maintainList;  // 0 hosts, 1 forums, 2 address book, 3 externals
  std::function<void(ForumRecord& forum, int mode)> editPassOptions;
  std::function<std::optional<ExternalEntry>()> chooseExternal;
  std::function<void(const ExternalEntry& entry)> startExternal;
  std::function<void()> refreshStatusArea;  // reads MailContext and ForumContext
  std::function<void()> forumsChanged;      // after forum or host maintenance

  // Dialogs.
  std::function<void(std::string_view text)> popupError;
  std::function<void(std::string_view text)> popupMessage;
  // 1: yes. kind 1 lights Yes first (the exit question), 0 No; flags: the
  // help topic F1 shows there, 0 for none.
  std::function<int(std::string_view text, int kind, int flags)> popupYesNo;
  std::function<bool(std::string_view prompt, std::string_view extension, std::string& path)> popupFileSelect;
  std::function<bool(std::string_view prompt, std::string& text)> popupInput;
  // The kit's error reports of the menu and the forum window.
  std::function<void(uint16_t code, const std::string& text)> errorProc;
};

// The table the menu calls through.
FrontEndModules& Modules();
// The entry points of the modules built so far.
FrontEndModules BuiltModules();
// Installs them, and makes the message files speak through the dialogs.
void InstallBuiltModules();

// The calls of the resident code: without the dialogs module the screen
// services ask; without the maintenance module the status area stays.
void PopupError(std::string_view text);
void PopupMessage(std::string_view text);
int PopupYesNo(std::string_view text, int kind, int flags);
bool PopupFileSelect(std::string_view prompt, std::string_view extension, std::string& path);
bool PopupInput(std::string_view prompt, std::string& text);
void RefreshStatusArea();

}  // namespace kv
