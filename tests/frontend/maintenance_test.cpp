// The maintenance lists driven by keys: what each writes, byte by byte, and
// what a cancelled form leaves.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "datafiles/address_book.h"
#include "datafiles/externals.h"
#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "frontend/config_screens.h"
#include "frontend/forum_window.h"
#include "frontend/main_menu.h"
#include "frontend/maintenance.h"
#include "maintenance_rig.h"
#include "testutil/form_keys.h"
#include "shared/scrambler.h"

namespace kv {
namespace {

using testutil::MaintenanceRig;
using testutil::PutField;
using testutil::Tabs;

// Gives -1 for a missing file, which equals no mode, so the comparison fails on it. The mask keeps
// the permission bits and drops the file type.
int ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// ---- hosts

TEST(HostList, AHostAddedInAnEmptyFolderIsOneRecordWithTheTypedFields) {
  MaintenanceRig rig;
  rig.NoHosts();
  // The keys are laid ready first and the list then reads them: Alt-A opens the form, F10 accepts
  // it and Esc leaves the list. Other tests of the lists work the same way.
  rig.Keys(std::string("<Alt-A>") + testutil::kTypedHostKeys + "<F10><Esc>");
  MaintainList(kListHosts);

  const std::string db = rig.File("HOSTS.DB");
  ASSERT_EQ(db.size(), 511u);
  const std::string expected = testutil::TypedHostRecord("");
  EXPECT_EQ(db, expected);
  EXPECT_EQ(db.find("KIVRA-DEMO"), std::string::npos) << "never in the clear";
  // The record holds a password, so the file is for its owner alone to read and write.
  EXPECT_EQ(ModeOf(rig.root / "HOSTS.DB"), 0600);
  ASSERT_NE(CurrentHost(), nullptr);
  EXPECT_EQ(CurrentHost()->HostName(), "Sim");
  // The same text must not be drawn while it is typed either, so the rows of the captured views
  // are searched too.
  for (const testutil::View& v : rig.views)
    for (const std::string& row : v.rows) ASSERT_EQ(row.find("KIVRA-DEMO"), std::string::npos) << row;
}

// Bytes the form does not show (the reserved ones, those behind a text's
// length, a flag byte of 5) and a password left alone stay as they were.
TEST(HostList, AnEditChangesOnlyTheFieldTyped) {
  MaintenanceRig rig;
  HostRecord& h = rig.Host();
  h.SetComPort(2);
  h.SetLineSpeed(9600);
  h.SetPhoneNumber("111");
  h.SetPassword("secret");
  h.Data()[189] = 0xAA;
  h.Data()[509] = 0xBB;
  // The name's length byte is at 7 and its text starts at 8, so byte 18 lies beyond the three
  // letters.
  h.Data()[7 + 1 + 10] = 0x55;  // behind the name "Sim"
  h.Data()[158] = 5;            // ResetModem
  ASSERT_TRUE(SaveHosts());
  const std::string before = rig.File("HOSTS.DB");
  rig.Keys("<Enter><Tab><End>2<F10><Esc>");
  MaintainList(kListHosts);
  const std::string after = rig.File("HOSTS.DB");
  ASSERT_EQ(after.size(), 511u);
  std::string expected = before;
  // The phone number's length byte is at 48 and its text starts at 49. Adding "2" to "111" changes
  // the length from 3 to 4 and writes the fourth character at 52; no other byte of the 511 may
  // differ.
  expected[48] = 4;
  expected[49 + 3] = '2';
  EXPECT_EQ(after, expected);
}

TEST(HostList, DefaultAndDeleteFollowTheCurrentHost) {
  MaintenanceRig rig;
  HostRecord& second = HostList().emplace_back();
  second.SetHostName("Other");
  ASSERT_TRUE(SaveHosts());
  // Alt-D on the second makes it the only default; Del on it (yes) leaves
  // no default, so no current host.
  rig.Keys("<Down><Alt-D><Esc>");
  MaintainList(kListHosts);
  ASSERT_EQ(HostList().size(), 2u);
  EXPECT_FALSE(HostList().front().IsDefault());
  EXPECT_TRUE(HostList().back().IsDefault());
  EXPECT_EQ(CurrentHost(), &HostList().back());
  // The second record starts at byte 511, and its first byte is the default flag.
  EXPECT_EQ(static_cast<uint8_t>(rig.File("HOSTS.DB")[511]), 1);

  rig.Keys("<Down><Del>y<Esc>");
  MaintainList(kListHosts);
  ASSERT_EQ(HostList().size(), 1u);
  EXPECT_EQ(CurrentHost(), nullptr);
  EXPECT_EQ(rig.File("HOSTS.DB").size(), 511u);

  rig.Keys("<Del>y<Esc>");  // the last one: the file goes
  MaintainList(kListHosts);
  EXPECT_TRUE(HostList().empty());
  EXPECT_FALSE(rig.Exists(rig.root / "HOSTS.DB"));
}

TEST(HostList, AMissingHostDirectoryIsOfferedAndMade) {
  MaintenanceRig rig;
  rig.NoHosts();
  // Two levels are missing, so the parent has to be made as well.
  const std::string dir = rig.root / "new/host";
  rig.Keys("<Alt-A>New<PgDn>" + dir + "<F10>y<Esc>");
  MaintainList(kListHosts);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  ASSERT_EQ(HostList().size(), 1u);
  EXPECT_EQ(HostList().front().HostDir(), dir);
}

TEST(HostList, AHostNeedsItsName) {
  MaintenanceRig rig;
  rig.NoHosts();
  // F10 on the empty form brings the message, x closes it, one Esc leaves the form and the next
  // the list.
  rig.Keys("<Alt-A><F10>x<Esc><Esc>");
  MaintainList(kListHosts);
  EXPECT_TRUE(rig.Shown("A host needs its name"));
  EXPECT_FALSE(rig.Exists(rig.root / "HOSTS.DB"));
}

// ---- forums

TEST(ForumList, AForumAddedIsOneRecordInTheHostsDirectoryWithItsDirectoryMade) {
  MaintenanceRig rig;
  rig.Keys("<Alt-A>IBM Users<Tab>ibmnet<F10>y<Esc>");
  MaintainList(kListForums);
  const std::string db = rig.HostFile("FORUMS.DB");
  ASSERT_EQ(db.size(), 640u);
  const std::string dir = rig.hostDir + "/IBMNET";
  // The expected record starts as zeros and is compared whole, so a stray byte outside the fields
  // below would show.
  std::string expected(640, '\0');
  PutField(expected, 1, "IBM Users");
  PutField(expected, 42, "IBMNET");  // ids are kept in capitals
  // Neither the service nor the directory was typed: the form fills in "CIS", and makes the
  // directory from the host's directory and the id.
  PutField(expected, 63, "CIS");
  PutField(expected, 68, dir);
  expected[256] = 1;  // active
  EXPECT_EQ(db, expected);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(ForumList, ADirectoryThatDoesNotFitIsRefusedNotCut) {
  MaintenanceRig rig;
  // 73 characters: with "/IBMNET" the forum directory would take 80.
  std::string longDir = rig.root.path() + "/";
  // Fills the path up to 73 characters. The temporary folder's path must be shorter than that, or
  // the subtraction wraps.
  longDir += std::string(73 - longDir.size(), 'h');
  rig.Host().SetHostDir(longDir);
  rig.Keys("<Alt-A>IBM Users<Tab>IBMNET<F10>x<Esc><Esc>");
  MaintainList(kListForums);
  EXPECT_TRUE(rig.Shown("The forum directory " + longDir + "/IBMNET is longer than its field holds (79 characters)"));
  EXPECT_TRUE(ForumNodeList().empty());
}

TEST(ForumList, AForumIdIsInTheListOnce) {
  MaintenanceRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  const std::string before = rig.HostFile("FORUMS.DB");
  // The id is what counts: the title differs here and the forum is still refused, with nothing
  // written.
  rig.Keys("<Alt-A>Again<Tab>IBMNET<F10>x<Esc><Esc>");
  MaintainList(kListForums);
  EXPECT_TRUE(rig.Shown("The forum IBMNET is in the list already"));
  EXPECT_EQ(rig.HostFile("FORUMS.DB"), before);
}

TEST(ForumList, F3PicksTheForumFromTheServicesIndex) {
  MaintenanceRig rig;
  testutil::WriteFile(rig.root / "KIVRA.FN",
                      "Forum index\r\n IBM Users Network ......... IBMNET\r\n Modem Vendors  GO MODEMVENDOR\r\n");
  // F3 opens the entries of KIVRA.FN; its heading is not one of them, so Down reaches the second
  // forum, and Enter fills in title and id. The n declines making the directory, yet the forum is
  // added.
  rig.Keys("<Alt-A><F3><Down><Enter><F10>n<Esc>");
  MaintainList(kListForums);
  ASSERT_EQ(ForumNodeList().size(), 1u);
  EXPECT_EQ(ForumNodeList().front().Title(), "Modem Vendors");
  EXPECT_EQ(ForumNodeList().front().ForumId(), "MODEMVENDOR");
}

TEST(ForumIndex, LinesThatNameAForumGiveItsTitleAndId) {
  const std::string text =
      "CompuServe Forum Index\r\n"
      "\r\n"
      "IBM Users Network ....... IBMNET\r\n"
      "Modem Vendors  GO MODEMVENDOR\r\n"
      "Computer Art Forum (GO COMART)\r\n"
      "Apple II Users [APPLE2]\n"
      "Page 1 of 3\r\n"        // no letter in the last word
      "Press <CR> for more PAGE\r\n"  // one blank: text, not a title and its word
      "Lower case  forum\r\n"
      "   ONLYWORD\r\n"
      "Enter choice !\r\n";
  // The id is the last word, in capitals, parted from the title by dots or two blanks, or standing
  // in brackets; a "GO" before it is dropped. Digits may be in it, as in APPLE2, but not alone.
  // Seven of the eleven lines give nothing.
  const std::vector<maintenance::IndexEntry> e = maintenance::ParseForumIndex(text);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].title, "IBM Users Network");
  EXPECT_EQ(e[0].forumId, "IBMNET");
  EXPECT_EQ(e[1].title, "Modem Vendors");
  EXPECT_EQ(e[1].forumId, "MODEMVENDOR");
  EXPECT_EQ(e[2].title, "Computer Art Forum");
  EXPECT_EQ(e[2].forumId, "COMART");
  EXPECT_EQ(e[3].title, "Apple II Users");
  EXPECT_EQ(e[3].forumId, "APPLE2");
}

TEST(ForumList, DeletingTheSelectedForumDropsItsWorkFiles) {
  MaintenanceRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.AddForum("MODEM", "Modems");
  ASSERT_TRUE(MakeForumCurrent(&ForumNodeList().front()));
  rig.Keys("<Del>y<Esc>");
  MaintainList(kListForums);
  // The current forum points into the list that has just changed. The menu is not running, so the
  // test itself makes the call that brings the current forum and the file base back in line.
  ForumListChanged();
  EXPECT_EQ(CurrentForum(), nullptr);
  EXPECT_TRUE(MenuState().currentFileBase.empty());
  ASSERT_EQ(ForumNodeList().size(), 1u);
  EXPECT_EQ(ForumNodeList().front().ForumId(), "MODEM");
}

TEST(ForumList, AnEditedForumStaysCurrentWithItsNewWorkFiles) {
  MaintenanceRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  ASSERT_TRUE(MakeForumCurrent(&ForumNodeList().front()));
  const std::string dir = rig.root / "elsewhere";
  // Three tabs lead to the directory field and Ctrl-Y empties it, so the typed path does not join
  // the old one.
  rig.Keys("<Enter>" + Tabs(3) + "<Ctrl-Y>" + dir + "<F10>y<Esc>");
  MaintainList(kListForums);
  ForumListChanged();
  ASSERT_NE(CurrentForum(), nullptr);
  EXPECT_EQ(CurrentForum()->ForumDir(), dir);
  EXPECT_EQ(MenuState().currentFileBase, dir + "/IBMNET");
  // Moving the forum's work files does not move the list, which belongs to the host.
  EXPECT_EQ(ForumsPath(), rig.hostDir + "/FORUMS.DB");
}

TEST(ForumList, WithoutAHostThereIsNoForumList) {
  MaintenanceRig rig;
  SetCurrentHost(nullptr);
  rig.Keys("x");
  MaintainList(kListForums);
  EXPECT_TRUE(rig.Shown("You need to define and select at least one host"));
}

TEST(PassOptions, AcceptedChangesGoIntoTheRecordCancelledOnesDoNot) {
  MaintenanceRig rig;
  ForumRecord f;
  f.SetForumId("IBMNET");
  const ForumRecord before = f;
  rig.Keys("<Tab><Tab>y<Esc>");
  EditPassOptions(f, 0);
  // Compares the whole record: the y was typed into the form but had to stay out of the record.
  EXPECT_EQ(f, before);
  // Read waiting on the first page, the short scan on the second.
  rig.Keys("<Tab><Tab>y<PgDn><Tab>y<Tab>1,3<F10>");
  EditPassOptions(f, 0);
  EXPECT_TRUE(f.ReadWaiting());
  EXPECT_TRUE(f.ShortScanOn());
  EXPECT_EQ(f.ShortScanLibs(), "1,3");
}

// ---- address book

TEST(AddressBook, EntriesComeBackSortedByName) {
  MaintenanceRig rig;
  SetCurrentHost(nullptr);  // the book belongs to no host
  testutil::WriteFile(rig.root / "ADDRBOOK.DB", "Zed;70000,1\r\nmary;>INTERNET:m@x\r\n");
  rig.Keys("<Alt-A>Adam<Tab>70000,2<F10><Alt-A>Bob<Tab>[70000,3]<F10><Esc>");
  MaintainList(kListAddressBook);
  // The two old entries are sorted along with the new ones. Case is ignored: by byte values "mary"
  // would come after "Zed".
  EXPECT_EQ(rig.File("ADDRBOOK.DB"), "Adam;70000,2\r\nBob;[70000,3]\r\nmary;>INTERNET:m@x\r\nZed;70000,1\r\n");
}

TEST(AddressBook, AnEntryMustFitOneLineAndHoldNoStraySeparator) {
  MaintenanceRig rig;
  const std::string longText(40, 'n');
  // F10 fails twice. First the name holds a ";"; then the five fields come to 4 x 40 + 132 = 292
  // characters, and four separators make 296, over the 255 of a line.
  rig.Keys("<Alt-A>A;B<F10>x<Ctrl-Y>" + longText + "<Tab>" + std::string(132, 'a') + "<Tab>" + longText + "<Tab>" +
           longText + "<Tab>" + longText + "<F10>x<Esc><Esc>");
  MaintainList(kListAddressBook);
  EXPECT_TRUE(rig.Shown("A field of an entry may not hold a \";\""));
  EXPECT_TRUE(rig.Shown("The entry is longer than a line of the address book holds (255 characters)"));
  EXPECT_FALSE(rig.Exists(rig.root / "ADDRBOOK.DB"));
}

// Fields beyond what the form holds, left alone, stay whole.
TEST(AddressBook, AnEditKeepsWhatTheFormDoesNotShow) {
  MaintenanceRig rig;
  const std::string longName(45, 'L');
  testutil::WriteFile(rig.root / "ADDRBOOK.DB", longName + ";70000,1;n1;n2;n3;more;fields\r\n");
  // Only the address is touched: End puts the 0 behind "70000,1". The name of 45 characters and
  // the two last fields must come back from the old line.
  rig.Keys("<Enter><Tab><End>0<F10><Esc>");
  MaintainList(kListAddressBook);
  EXPECT_EQ(rig.File("ADDRBOOK.DB"), longName + ";70000,10;n1;n2;n3;more;fields\r\n");
}

TEST(AddressBook, ABookThatCannotBeReadIsNotWrittenOver) {
  MaintenanceRig rig;
  // A directory under the book's name makes the read fail whatever rights the test runs with.
  // Taking the failure for an empty book would lead to a write over it.
  std::filesystem::create_directory(rig.root / "ADDRBOOK.DB");
  rig.Keys("x");
  MaintainList(kListAddressBook);
  EXPECT_TRUE(rig.Shown("Error 5 opening AddressBook file"));
  EXPECT_TRUE(std::filesystem::is_directory(rig.root / "ADDRBOOK.DB"));
}

TEST(AddressBook, TheSortEngineOrdersByNameWhateverTheCase) {
  ClearAddressBook();
  for (const char* line : {"delta;1", "Alpha;2", "charlie;3", "bravo;4", "Alpha;1"}) AddressBook().push_back(line);
  ASSERT_TRUE(maintenance::SortAddressBook());
  // Equal names are ordered by the rest of the line: "Alpha;1" comes before "Alpha;2" though it
  // was added later.
  const std::list<std::string> sorted = {"Alpha;1", "Alpha;2", "bravo;4", "charlie;3", "delta;1"};
  EXPECT_EQ(AddressBook(), sorted);
  ClearAddressBook();
}

// ---- externals

TEST(Externals, AnExternalIsOneRecordAndTheLastOneDeletedOffersTheShellAgain) {
  MaintenanceRig rig;
  rig.Keys("<Alt-A>Where<Tab>pwd > where.txt<Tab>y<F10><Esc>");
  MaintainList(kListExternals);
  const std::string db = rig.File("EXTRN.DB");
  ASSERT_EQ(db.size(), 124u);
  std::string expected(124, '\0');
  PutField(expected, 0, "Where");
  PutField(expected, 41, "pwd > where.txt");
  expected[121] = 1;
  EXPECT_EQ(db, expected);
  std::optional<ExternalEntry> chosen;
  rig.Keys("<Enter>");
  chosen = ChooseExternal();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->Command(), "pwd > where.txt");

  rig.Keys("<Del>y<Esc>");
  MaintainList(kListExternals);
  EXPECT_FALSE(rig.Exists(rig.root / "EXTRN.DB"));
  // With no external left the choice still offers one entry, whose command is empty.
  rig.Keys("<Enter>");
  chosen = ChooseExternal();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->Title(), "DOS Shell");
  EXPECT_EQ(chosen->Command(), "");
}

// ---- every form given up

TEST(Maintenance, CancellingAnyFormLeavesItsFileByteForByte) {
  MaintenanceRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  testutil::WriteFile(rig.root / "ADDRBOOK.DB", "Zed;1\r\nAdam;2\r\n");  // unsorted: a view does not write
  ExternalEntry e;
  e.SetTitle("Editor");
  ExternalsList().assign(1, e);
  ASSERT_TRUE(SaveExternals());
  // Taken after the setup has saved its files and before the first key, so a difference later
  // comes from the forms.
  const std::string hosts = rig.File("HOSTS.DB"), forums = rig.HostFile("FORUMS.DB"),
                    book = rig.File("ADDRBOOK.DB"), externals = rig.File("EXTRN.DB"), config = rig.File("KIVRA.CFG");
  // Each list: an edit typed and given up, an add given up, a delete declined.
  const std::string giveUp = "<Enter>zzz<PgDn>zzz<Esc><Alt-A>qqq<Esc><Del>n<Esc>";
  for (int list : {kListHosts, kListForums, kListAddressBook, kListExternals}) {
    // A list uses up its keys down to the last Esc, so they are laid ready again for the next one.
    rig.Keys(giveUp);
    MaintainList(list);
  }
  ForumRecord& f = ForumNodeList().front();
  const ForumRecord before = f;
  rig.Keys("<Tab>y<PgDn>y<Esc>");
  EditPassOptions(f, 0);
  // The form is given this copy, which must still equal the program's own configuration at the
  // end.
  ConfigRecord c = Config();
  rig.Keys("<Down><Space><Esc>");
  EXPECT_FALSE(EditGeneralConfig(c));
  EXPECT_EQ(rig.File("HOSTS.DB"), hosts);
  EXPECT_EQ(rig.HostFile("FORUMS.DB"), forums);
  EXPECT_EQ(rig.File("ADDRBOOK.DB"), book);
  EXPECT_EQ(rig.File("EXTRN.DB"), externals);
  EXPECT_EQ(rig.File("KIVRA.CFG"), config);
  EXPECT_EQ(f, before);
  EXPECT_EQ(c, Config());
}

// ---- the status area

TEST(StatusArea, TellsTheHostAndWhatTheHighlightedItemsWorkOn) {
  MaintenanceRig rig;
  ForumNode& f = rig.AddForum("IBMNET", "IBM Users");
  rig.Touch(rig.hostDir + "/CISMAIL.MES");
  rig.Touch(rig.hostDir + "/CISMAIL.OBS");
  MenuGlobals& g = MenuState();
  EXPECT_EQ(StatusAreaLines(), (std::vector<std::string>{"Host: Sim", ""}));
  // No menu runs here, so the test sets the context itself. The second line is empty without one;
  // with the mail context it lists the mail files in the host's directory.
  g.mailContext = true;
  EXPECT_EQ(StatusAreaLines(), (std::vector<std::string>{"Host: Sim", "Mail files: CISMAIL.MES CISMAIL.OBS"}));
  g.mailContext = false;
  g.forumContext = true;
  EXPECT_EQ(StatusAreaLines(), (std::vector<std::string>{"Host: Sim", "No forum selected"}));
  ASSERT_TRUE(MakeForumCurrent(&f));
  f.SetPendingFlags(kPendingReplies | kPendingDownloads);
  // Short scan is a setting of its own and not one of the pending flags, but it is listed with
  // them, last.
  f.SetShortScanOn(true);
  EXPECT_EQ(StatusAreaLines(), (std::vector<std::string>{"Host: Sim   Forum: IBM Users",
                                                         "Waiting for the pass: replies, downloads, short scan"}));
  SetCurrentHost(nullptr);
  EXPECT_EQ(StatusAreaLines()[0], "No host selected");

  // Drawn on the two rows above the bottom line.
  SetCurrentHost(&rig.Host());
  // The same two lines are drawn two columns in. The rig's destructor hides the area again.
  DrawStatusArea();
  EXPECT_EQ(rig.Row(23), "  Host: Sim   Forum: IBM Users");
  EXPECT_EQ(rig.Row(24), "  Waiting for the pass: replies, downloads, short scan");
}

}  // namespace
}  // namespace kv
