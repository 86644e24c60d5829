// The main menu as the user meets it: the bar and pull-downs, the items the
// files and the built modules enable, the forum window and its selector, the
// service toggles and their saving, the mouse and the special keys, the
// start (first run, no host) and the end. Every module is a recording double.

#include "frontend/main_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "frontend/commands.h"
#include "frontend/config_start.h"
#include "frontend/desktop.h"
#include "frontend/forum_window.h"
#include "frontend/menu_rig.h"
#include "platform/kit/commands.h"
#include "platform/kit/picklist.h"
#include "shared/ui/ui_state.h"

namespace kv {
namespace {

using testutil::MenuRig;
using testutil::View;

// The cells of a row from a column on, as UTF-8; past the row's end, blanks.
std::string Cells(const View& v, int row, int col, int count) {
  // Rows and columns count from 1. The row is UTF-8, where a byte offset is no longer a column
  // once a frame or mark stands before it, so the text is first split into characters. The view
  // must have the row.
  const std::string& text = v.rows[static_cast<size_t>(row - 1)];
  std::vector<std::string> cells;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    cells.push_back(text.substr(i, n));
    i += n;
  }
  std::string out;
  // The column must be at least 1, since k - 1 is used as an index; in a row of 79 cells, column
  // 80 gives a blank.
  for (int k = col; k < col + count; ++k) out += k - 1 < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(k - 1)] : " ";
  return out;
}

uint8_t AttrAt(const View& v, int row, int col) {
  // A cell takes three characters in the attribute row, two hex digits and one more, so column 36
  // is read at offset 105.
  return static_cast<uint8_t>(std::stoi(v.attrs[static_cast<size_t>(row - 1)].substr(static_cast<size_t>(col - 1) * 3, 2), nullptr, 16));
}

// The first view in which the row holds the text, from the end.
const View* LastViewWith(const std::vector<View>& views, int row, const std::string& text) {
  // Runs from the newest view back, since earlier screens may hold the same text in an older
  // state. Testing i before the decrement ends the loop at 0 without wrapping. The result points
  // into the vector and lasts as long as its views stay where they are.
  for (size_t i = views.size(); i-- > 0;)
    if (views[i].rows[static_cast<size_t>(row - 1)].find(text) != std::string::npos) return &views[i];
  return nullptr;
}

std::string HostsFile(MenuRig& rig) { return testutil::ReadFile(rig.root / "HOSTS.DB"); }

TEST(MainMenu, TheBarShowsEachWordAtItsColumn) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.Run("<Alt-X>");
  ASSERT_FALSE(rig.views.empty());
  const View& v = rig.views.front();
  const std::pair<const char*, int> words[] = {{"Window", 2}, {"Mail", 10},           {"Forums", 16}, {"Services", 24},
                                               {"Online", 34}, {"Configuration", 42}, {"Help", 57},   {"Quit", 75}};
  for (const auto& [word, col] : words) EXPECT_EQ(Cells(v, 2, col, static_cast<int>(std::string(word).size())), word);
  // The first highlight is 1st Automated Pass, with the Online pull-down open.
  EXPECT_EQ(Cells(v, 4, 36, 18), "1st Automated Pass");
  // The hot key, here the "1" at column 36, has a colour pair of its own even under the highlight,
  // so the next column is tested apart from it.
  EXPECT_EQ(AttrAt(v, 4, 36), SetColours(2).Attr(kSelectedHotKeyPair));
  EXPECT_EQ(AttrAt(v, 4, 37), SetColours(2).Attr(kSelectedMenuItemPair));
  EXPECT_EQ(v.rows[24].substr(0, 7), "F1-Help");
}

TEST(MainMenu, MailItemsFollowTheFilesInTheHostDirectory) {
  struct Case {
    std::vector<std::string> files;
    std::vector<int> enabledRows;  // rows of the Mail pull-down (1: Read pending...)
  };
  // Five rows are on with no file at all. The .MES file adds row 1 and the .REP file adds row 8,
  // and neither turns on the other's row.
  const Case cases[] = {
      {{}, {2, 4, 6, 10, 12}},
      {{"CISMAIL.MES"}, {1, 2, 4, 6, 10, 12}},
      {{"CISMAIL.REP"}, {2, 4, 6, 8, 10, 12}},
  };
  for (const Case& c : cases) {
    MenuRig rig;
    rig.AddForum("IBMNET", "IBM Users");
    for (const std::string& f : c.files) rig.Touch(rig.hostDir + "/" + f);
    rig.Run("<Alt-M><Alt-X>");
    const View* v = LastViewWith(rig.views, 4, "Read pending CISMail messages");
    ASSERT_NE(v, nullptr);
    const uint8_t disabled = SetColours(2).Attr(kDisabledItemPair);
    for (int row : {1, 2, 4, 6, 8, 10, 12}) {
      const bool on = std::find(c.enabledRows.begin(), c.enabledRows.end(), row) != c.enabledRows.end();
      // Row n of the pull-down stands on screen row 3 + n. The test asks just whether the colour
      // is the disabled one, so it holds for a highlighted item as well, and it fails for an item
      // wrongly on as for one wrongly off.
      EXPECT_EQ(AttrAt(*v, 3 + row, 12) != disabled, on) << "row " << row << " with " << c.files.size() << " files";
    }
  }
  // The saved folders, one file each; Manual Selection is always on.
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.Touch(rig.hostDir + "/CISMAIL.OBS");
  // The menu is built here without being run, so that items can be asked for by key. The update
  // therefore has to be called after the build, and the menu is destroyed by hand at the end.
  ASSERT_EQ(BuildMainMenu(), 0);
  UpdateMailItems();
  Menu& menu = *TheMainMenu().menu;
  EXPECT_FALSE(menu.IsItemEnabled(64));
  EXPECT_TRUE(menu.IsItemEnabled(65));
  EXPECT_FALSE(menu.IsItemEnabled(66));
  EXPECT_TRUE(menu.IsItemEnabled(67));
  DestroyMainMenu();
}

TEST(MainMenu, ItemsOfModulesNotBuiltStayDisabled) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.Touch(rig.hostDir + "/CISMAIL.MES");
  rig.Touch(rig.hostDir + "/CISMAIL.REP");
  // Puts the table of built modules in place of the recording doubles, since whether an item can
  // be on depends on that table.
  Modules() = BuiltModules();
  // The reader's and the outbox's items are on with their files; the
  // configuration screen and the editor are not built, so their items stay
  // off; the passes need only kvonline.
  rig.Keys("<Alt-X>");
  ASSERT_EQ(BuildMainMenu(), 0);
  UpdateMailItems();
  EXPECT_TRUE(TheMainMenu().menu->IsItemEnabled(kItemReadMail));
  EXPECT_TRUE(TheMainMenu().menu->IsItemEnabled(kItemOutbox));
  EXPECT_FALSE(TheMainMenu().menu->IsItemEnabled(kItemGeneralConfig));
  EXPECT_TRUE(TheMainMenu().menu->IsItemEnabled(kItemEditor));  // built: the text editor
  EXPECT_TRUE(TheMainMenu().menu->IsItemEnabled(kItemPass1));
  EXPECT_TRUE(TheMainMenu().menu->IsItemEnabled(kItemFirstService));
  EXPECT_TRUE(TheMainMenu().menu->IsItemEnabled(kItemSelectForum));
  DestroyMainMenu();
}

TEST(MainMenu, ForumItemsFollowTheCurrentForumsFiles) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  ASSERT_EQ(BuildMainMenu(), 0);
  Menu& menu = *TheMainMenu().menu;
  UpdateForumItems();
  // With no current file base there is no forum to work on, so these items are off.
  for (int key : {16, 17, 18, 19, 20, 21, 22, 23, 33, 36, 42}) EXPECT_FALSE(menu.IsItemEnabled(key)) << key;
  // Setting the base stands in for choosing the forum. It is a path without an extension, and
  // adding .QS, .MES or .OBS to it gives the work files looked for.
  MenuState().currentFileBase = rig.forumDir + "/IBMNET";
  rig.Touch(rig.forumDir + "/IBMNET.QS");
  UpdateForumItems();
  EXPECT_TRUE(menu.IsItemEnabled(kItemQuickScan));
  EXPECT_FALSE(menu.IsItemEnabled(kItemReadForum));
  EXPECT_FALSE(menu.IsItemEnabled(kItemForumOutbox));
  for (int key : {17, 18, 20, 21, 22, 23, 36, 42, 63}) EXPECT_TRUE(menu.IsItemEnabled(key)) << key;
  rig.Touch(rig.forumDir + "/IBMNET.MES");
  rig.Touch(rig.forumDir + "/IBMNET.OBS");
  UpdateForumItems();
  EXPECT_TRUE(menu.IsItemEnabled(kItemReadForum));
  EXPECT_TRUE(menu.IsItemEnabled(61));
  EXPECT_FALSE(menu.IsItemEnabled(60));
  DestroyMainMenu();
}

TEST(ForumWindow, EachLineCarriesItsMarks) {
  MenuRig rig;
  // The empty list's line is 16 + 10 + 17 = 43 wide, the full width of the window's items.
  EXPECT_EQ(ForumPickLine(1), std::string(16, ' ') + "** NONE **" + std::string(17, ' '));
  ForumNode& a = rig.AddForum("IBMNET", "IBM Users");
  ForumNode& b = rig.AddForum("LONG", std::string(40, 'T'), false);
  a.SetWaitingArrived(true);
  a.SetNewMessagesArrived(true);
  a.SetQuickScanArrived(true);
  a.SetPassPending(true);
  b.SetNewMessagesArrived(true);
  // Three cells of marks, a title field of 37 and one more cell make 41. "IBM Users" has 9
  // characters and gets 28 blanks; the other title, of 40, is cut to 37, so the last cell keeps
  // its column.
  EXPECT_EQ(ForumPickLine(1), "\x01?\xFD" "IBM Users" + std::string(28, ' ') + "*");
  EXPECT_EQ(ForumPickLine(2), "\xFB  " + std::string(37, 'T') + "\xFF");
  EXPECT_EQ(ForumPickLine(2).size(), 41u);
  // Past the two forums the line is 43 wide again; a forum's 41 leave room for the two marks that
  // the window sets around the chosen line.
  EXPECT_EQ(ForumPickLine(3).size(), 43u);
}

TEST(ForumWindow, AnEmptyListShowsNoneCentred) {
  MenuRig rig;
  rig.Run("<Alt-F><Alt-X>");
  const View* v = LastViewWith(rig.views, 5, "** NONE **");
  ASSERT_NE(v, nullptr);
  // Centred in the 43 columns of the window's items (34 to 76).
  EXPECT_EQ(Cells(*v, 5, 34 + 16, 10), "** NONE **");
  EXPECT_NE(v->rows[3].find("Available Forums"), std::string::npos);
  EXPECT_NE(v->rows[20].find("<Enter> Select, <F2> Toggle Active"), std::string::npos);
  // Choosing it leaves no forum current.
  MenuRig again;
  again.Run("<Alt-F>S<Enter><Alt-X>");
  EXPECT_EQ(CurrentForum(), nullptr);
  EXPECT_EQ(MenuState().currentFileBase, "");
}

TEST(ForumWindow, EnterMakesTheForumCurrentAndEscKeepsTheOldOne) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.AddForum("PCMAG", "PC Magazine");
  // The second visit moves to IBMNET but leaves with Esc, so PCMAG, chosen by Enter in the first,
  // must still be current.
  rig.Run("<Alt-F>S<Down><Enter><Alt-F>S<Up><Esc><Alt-X>");
  ASSERT_NE(CurrentForum(), nullptr);
  EXPECT_EQ(CurrentForum()->ForumId(), "PCMAG");
  EXPECT_EQ(MenuState().currentFileBase, rig.forumDir + "/PCMAG");
  // The chosen line between its marks.
  const View* v = LastViewWith(rig.views, 6, "PC Magazine");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Cells(*v, 6, 34, 15), "►   PC Magazine");
}

TEST(ForumWindow, TwoTogglesLeaveActiveAsItWasButTheListIsWritten) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  const std::string path = rig.hostDir + "/FORUMS.DB";
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  rig.Run("<Alt-F>S<F2><F2><Tab><Esc><Alt-X>");
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // Two toggles give back the same setting, so the content cannot show a write. The inode can: a
  // list written to a new file that takes the old name has another one, while writing in place
  // would keep it.
  EXPECT_NE(before.st_ino, after.st_ino) << "the list was written anew";
  const std::string onDiskBytes = testutil::ReadFile(path);
  ForumRecord onDisk(ByteView(reinterpret_cast<const uint8_t*>(onDiskBytes.data()), onDiskBytes.size()));
  EXPECT_TRUE(onDisk.Active());
  EXPECT_EQ(CurrentForum(), nullptr) << "Esc chose nothing";
  // Tab in the window ran the list again instead of ending the choice; the
  // other pick lists keep Tab as a character.
  EXPECT_EQ(PickListCommands().CommandFor(kKeyCodeTab), kCmdChar);
}

TEST(ForumWindow, ABaseThatDoesNotFitIsRefused) {
  MenuRig rig;
  ForumNode& f = rig.AddForum("IBMNET", "IBM Users");
  // These 76 characters fit the forum's directory field, as the next line checks, but with
  // "/IBMNET" the base comes to 83.
  const std::string longDir = "/" + std::string(75, 'd');
  ASSERT_TRUE(f.SetForumDir(longDir));
  ASSERT_TRUE(SaveForumList());
  rig.Run("<Alt-F>S<Enter><Alt-X>");
  EXPECT_TRUE(rig.Called("popupError(The forum's directory is too long for its work files: " + longDir + ")"));
  EXPECT_EQ(MenuState().currentFileBase, "");
}

TEST(MainMenu, TabOutsideTheForumsDoesNothing) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.Run("<Tab><Alt-X>");
  EXPECT_EQ(CurrentForum(), nullptr);
  EXPECT_FALSE(rig.Called("popupError"));
}

TEST(Services, AToggleIsWrittenOnlyWhenTheHighlightLeavesTheServiceItems) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  // At every highlight move: the key and whether slot 0 is pending on disk.
  std::vector<std::pair<int, bool>> seen;
  // This module function runs at highlight moves, which makes it a probe: it notes the key and
  // reads HOSTS.DB anew, since the record in memory cannot tell whether the toggle has been saved.
  Modules().refreshStatusArea = [&] {
    const std::string onDiskBytes = HostsFile(rig);
  HostRecord onDisk(ByteView(reinterpret_cast<const uint8_t*>(onDiskBytes.data()), onDiskBytes.size()));
    seen.emplace_back(TheMainMenu().menu->HighlightedKey(), onDisk.SlotPending(0));
  };
  // What's New, Update, Weather (toggled), Accu-Weather, Weather, Update, Online.
  rig.Run("<Alt-S><Down><Down><Enter><Down><Up><Up><Alt-O><Alt-X>");
  // Enter moves no highlight and adds no entry. The toggle made on 51 is still unsaved at 52, 51
  // and 71 and is on disk at 24, in the Online pull-down.
  const std::vector<std::pair<int, bool>> expected = {{70, false}, {71, false}, {51, false}, {52, false},
                                                      {51, false}, {71, false}, {24, true}};
  ASSERT_GE(seen.size(), expected.size());
  // Moves made while the menu opens may be noted first, so the last seven are compared.
  const std::vector<std::pair<int, bool>> last(seen.end() - static_cast<long>(expected.size()), seen.end());
  EXPECT_EQ(last, expected);
}

TEST(Services, TheCheckMarkTakesTheTrailingBlank) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  // Service items start at key 51 for slot 0, so slot 2 belongs to item 53.
  rig.Host().SetSlotPending(2, true);
  std::string text = "Stock Quotes ";
  // The text is changed in place and keeps its length: byte FBh takes the last blank. Item 51 is
  // not pending and 32 is no service item, so their texts stay as they are.
  ServiceItemText(53, text);
  EXPECT_EQ(text, "Stock Quotes\xFB");
  text = "Weather Reports ";
  ServiceItemText(51, text);
  EXPECT_EQ(text, "Weather Reports ");
  text = "Select Forum";
  ServiceItemText(32, text);
  EXPECT_EQ(text, "Select Forum");
  rig.Run("<Alt-S><Alt-X>");
  const View* v = LastViewWith(rig.views, 10, "Stock Quotes");
  ASSERT_NE(v, nullptr);
  EXPECT_NE(v->rows[9].find("Stock Quotes√"), std::string::npos) << v->rows[9];
}

TEST(Services, OtherServiceWithoutAScriptSaysSoAndStaysOff) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.Run("<Alt-S><End><Enter><Alt-X>");
  EXPECT_TRUE(rig.Called("popupMessage(You must define a script for this option)"));
  EXPECT_FALSE(rig.Host().SlotPending(7));
}

TEST(Services, AScriptNameAcceptedAtF2IsSaved) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.Host().SetSlotScript(7, "OLD.SCR");
  // The input box double gives back this answer of 20 characters; the record keeps the first 12.
  rig.inputAnswer = "A-VERY-LONG-NAME.SCR";
  rig.Run("<Alt-S><End><F2><Alt-X>");
  EXPECT_TRUE(rig.Called("popupInput(Script Name,OLD.SCR)"));
  const std::string hosts = HostsFile(rig);
  HostRecord loaded(ByteView(reinterpret_cast<const uint8_t*>(hosts.data()), hosts.size()));
  EXPECT_EQ(loaded.SlotScript(7), "A-VERY-LONG-");
  // F2 elsewhere asks nothing.
  MenuRig other;
  other.AddForum("IBMNET", "IBM Users");
  other.Run("<F2><Alt-X>");
  EXPECT_FALSE(other.Called("popupInput(Script Name,)"));
}

TEST(Services, TheHelpLineNamesF2OnTheServiceItems) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.Run("<Alt-S><Down><Down><Alt-X>");
  const View* v = LastViewWith(rig.views, 25, "F2-Set Script");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->rows[24].substr(0, 22), "F1-Help  F2-Set Script");
  EXPECT_EQ(AttrAt(*v, 25, 1), BannerAttributes()[1]);
  EXPECT_EQ(AttrAt(*v, 25, 3), BannerAttributes()[0]);
}

TEST(MainMenu, AltXLeavesWithoutAskingAndQuitAsks) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  // The question is turned on in both halves, so the key alone decides whether it is asked.
  Config().SetConfirmExit(true);
  rig.Run("<Alt-X>");
  EXPECT_FALSE(rig.Called("popupYesNo(Exit Kivra?,1,0)"));
  MenuRig quit;
  quit.AddForum("IBMNET", "IBM Users");
  Config().SetConfirmExit(true);
  // Answers the question; a no would leave the menu running with no key left in the script.
  quit.yes = true;
  quit.Run("<Alt-Q>");
  EXPECT_TRUE(quit.Called("popupYesNo(Exit Kivra?,1,0)"));
}

TEST(MainMenu, ClickingTheMailIndicatorReadsThePendingMail) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.Touch(rig.hostDir + "/CISMAIL.MES");
  Config().SetMailWaiting(true);
  // The flag has to be on disk as well before the run, or finding it off there afterwards would
  // prove nothing.
  WriteConfig();
  // The indicator stands at columns 71-77 of row 22.
  rig.Run("<Click 73 22><Alt-X>");
  EXPECT_TRUE(rig.Called("readMessages(CISMAIL.MES,none)"));
  ASSERT_EQ(rig.seenBase.size(), 1u);
  // The base was the host's mail while the reader ran; the check at the end shows that it was
  // taken back.
  EXPECT_EQ(rig.seenBase[0], rig.hostDir + "/CISMAIL");
  // MailWaiting was cleared and saved before the reader opened.
  ConfigRecord onDisk;
  ASSERT_EQ(ReadConfigFile(rig.root / "KIVRA.CFG", onDisk), 0);
  EXPECT_FALSE(onDisk.MailWaiting());
  EXPECT_FALSE(MailIndicatorWindow()->IsShown());
  EXPECT_EQ(MenuState().currentFileBase, "");
}

TEST(MainMenu, AFolderCommandLeavesTheHighlightOnItsSubmenu) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.Touch(rig.hostDir + "/CISMAIL.SAV");
  rig.Run("<Alt-M><Right><Enter><Alt-X>");
  EXPECT_TRUE(rig.Called("readMessages(" + rig.hostDir + "/CISMAIL.SAV,none)"));
  EXPECT_EQ(TheMainMenu().highlighted, kItemMailFolders);
}

TEST(MainMenu, WithoutAHostTheHostListIsOfferedAndTheProgramEnds) {
  MenuRig rig;
  // The rig makes a host of its own, which has to go first. The double for the list adds none, so
  // the start ends without a menu.
  ClearHostNodes();
  rig.Run("");
  EXPECT_TRUE(rig.Called("popupError(You need to define and select at least one host)"));
  EXPECT_TRUE(rig.Called("maintainList(0)"));
  EXPECT_EQ(TheMainMenu().menu, nullptr);
}

TEST(MainMenu, AHostMadeAtTheStartIsUsed) {
  MenuRig rig;
  const std::string hostDir = rig.hostDir;
  ClearHostNodes();
  rig.maintain = [&](int) {
    HostRecord& h = HostList().emplace_back();
    h.SetIsDefault(true);
    h.SetHostDir(hostDir);
    SetCurrentHost(&h);
    // The key the start put in the buffer is the list's Add command.
    EXPECT_EQ(TheKeyboard().ReadKey(), kKeyCodeAltA);
  };
  rig.Run("<Alt-X>");
  // The current directory is reported with links resolved, so the expected path is resolved the
  // same way; a temporary folder may lie behind a link.
  EXPECT_EQ(std::filesystem::current_path().string(), std::filesystem::canonical(hostDir).string());
}

TEST(MainMenu, AFirstConfigurationGivenUpDeletesTheNewFileAndEnds) {
  MenuRig rig;
  FrontEnd().firstRun = true;
  FrontEnd().createdConfig = rig.root / "KIVRA.CFG";
  // False means the form was given up. The start then ends before it comes to the hosts, which the
  // last check shows.
  rig.editConfig = [](ConfigRecord&) { return false; };
  rig.Run("");
  EXPECT_TRUE(rig.Called("popupError(You need to configure Kivra for your system)"));
  EXPECT_FALSE(std::filesystem::exists(rig.root / "KIVRA.CFG"));
  EXPECT_FALSE(rig.Called("maintainList(0)"));
}

TEST(MainMenu, MoreLinesFromTheGeneralConfigurationRedrawTheMenuForTheNewRows) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  // Puts the function that changes the screen in place of the double, as the new rows are what
  // this test looks at.
  Modules().applyScreenMode = ApplyScreenMode;
  rig.editConfig = [](ConfigRecord& c) {
    c.SetExtendedLines(true);
    return true;
  };
  // General configuration, then the Forums pull-down with its forum window.
  rig.Run("<Alt-C><Down><Down><Down><Enter><Alt-F><Alt-X>");
  ASSERT_TRUE(rig.Called("editGeneralConfig"));
  EXPECT_EQ(rig.screen().Rows(), 50);  // a headless screen shows any number
  const View* v = LastViewWith(rig.views, 2, "Window");
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->rows.size(), 50u);
  EXPECT_EQ(Cells(*v, 2, 2, 6), "Window");
  EXPECT_EQ(Cells(*v, 5, 33, 1), "\u2551");   // the forum window's left edge
  EXPECT_EQ(Cells(*v, 46, 33, 1), "\u255a");  // its bottom corner, five rows above the last
  EXPECT_EQ(v->rows[49].substr(0, 7), "F1-Help");
  // The setting and the screen mode are shared by the whole program, so both go back before
  // another test uses them.
  Config().SetExtendedLines(false);
  ApplyScreenMode(false, false);
}

TEST(MainMenu, ADisplayOptionIsNotWrittenToTheFile) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.Touch(rig.hostDir + "/CISMAIL.MES");
  FrontEnd().options.monoDisplay = true;
  ApplyDisplayOptions();
  ASSERT_TRUE(Config().MonoDisplay());
  rig.Run("<Alt-M><Enter><Alt-X>");  // reading the mail saves the configuration
  ConfigRecord onDisk;
  ASSERT_EQ(ReadConfigFile(rig.root / "KIVRA.CFG", onDisk), 0);
  // The option given at the start holds for this run: it is on in memory both before and after the
  // save, while the saved file has it off.
  EXPECT_FALSE(onDisk.MonoDisplay());
  EXPECT_TRUE(Config().MonoDisplay());
}

TEST(MainMenu, AChangeOfHostMovesEverythingToTheNewHost) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  const std::string other = rig.root / "other";
  std::filesystem::create_directories(other);
  rig.maintain = [&](int list) {
    if (list != 0) return;
    // The new directory holds no FORUMS.DB, so the forum list read for it is empty.
    HostRecord& h = HostList().emplace_back();
    h.SetHostDir(other);
    SetCurrentHost(&h);
  };
  // Select IBMNET, then Hosts maintenance.
  rig.Run("<Alt-F>S<Enter><Alt-C><Down><Enter><Alt-M><Alt-X>");
  EXPECT_EQ(std::filesystem::current_path().string(), std::filesystem::canonical(other).string());
  EXPECT_TRUE(ForumNodeList().empty());
  // The old host's forum list has been emptied, so a current forum kept from it would point at a
  // node that is gone.
  EXPECT_EQ(CurrentForum(), nullptr);
  EXPECT_EQ(MenuState().currentFileBase, "");
}

TEST(MainMenu, WithoutACurrentHostTheHostItemsAreOff) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.maintain = [&](int list) {
    if (list == 0) SetCurrentHost(nullptr);
  };
  // With a current host this file would turn the first mail item on, so its being off shows the
  // lack of a host.
  rig.Touch(rig.hostDir + "/CISMAIL.MES");
  rig.Run("<Alt-C><Down><Enter><Alt-M><Alt-O><Alt-S><Alt-X>");
  const uint8_t disabled = SetColours(2).Attr(kDisabledItemPair);
  struct Pane {
    const char* first;
    int col;
    std::vector<int> rows;
  };
  // The mail items (the address book needs no host), the passes, the services.
  const Pane panes[] = {{"Read pending CISMail messages", 12, {1, 2, 4, 6, 8, 10}},
                        {"1st Automated Pass", 36, {1, 2, 4, 6, 8, 10}},
                        {"What's New This Week", 26, {1, 2, 4, 5, 7, 8, 10, 12, 13, 15}}};
  // The keys open the three pull-downs in turn, so each is looked for in its own last view, by the
  // text of its first item on row 4.
  for (const Pane& p : panes) {
    const View* v = LastViewWith(rig.views, 4, p.first);
    ASSERT_NE(v, nullptr) << p.first;
    for (int row : p.rows) EXPECT_EQ(AttrAt(*v, 3 + row, p.col), disabled) << p.first << " row " << row;
  }
}

}  // namespace
}  // namespace kv
