/*
 * Feeds scripted keys to the request screens on a headless screen and checks what they leave
 * behind: the request files as the rig's Pass helpers read them, the pending bits on disk and the
 * text in the screen log. Keys are queued first and the screen function called after, so each
 * script must also answer the messages it provokes and lead back out. Within a test, later steps
 * start from the files and bits the earlier ones left, so their order matters. The fixture ties
 * one forum directory to one log, kept inside that directory.
 */
#include "frontend/request_screens.h"
#include "frontend/listing_screens.h"
#include "frontend/text_file_editor.h"
#include "frontend/upload_list.h"
#include "frontend/requests/request_writers.h"

#include <gtest/gtest.h>

#include "datafiles/pending_work.h"
#include "frontend/modules.h"
#include "frontend/requests/requests_rig.h"
#include "platform/screen/headless.h"
#include "testutil/files.h"
#include "testutil/ui_rig.h"

namespace kv {
namespace {

// The screens on the headless screen with keys, over one host and forum.
class RequestScreens : public ::testing::Test {
 protected:
  // The members are built before this body runs, so forum.dir already exists when the log is
  // pointed into it. The module table is global and is reset here so that hooks set by another
  // test cannot take part.
  RequestScreens() {
    Modules() = FrontEndModules{};
    SetScreenLogPath(forum.dir / "screen.log");
  }
  // The body runs before the members are destroyed, so the log path is dropped while the forum
  // object is still alive. The path is global and would otherwise carry over into the next test.
  ~RequestScreens() override { SetScreenLogPath(""); }
  // Read after a screen has returned, so a match means the text appeared at some time during the
  // run, not that it is still on display at the end.
  std::string Shown() const { return testutil::ReadFile(forum.dir / "screen.log"); }

  testutil::UiRig ui;
  testing::RequestsRig forum;
};

TEST_F(RequestScreens, DownloadsTypedByHandAreAppendedUntilEsc) {
  // In the first form Enter on the last field submits. The second form still holds the library, so
  // Enter steps over it, and Ctrl-Enter submits from the file name without visiting the local
  // name. After the refusal one Enter answers the message and Esc leaves the form.
  ui.Keys("003<Enter>PROG.ZIP<Enter>prog.zip<Enter>"  // one request
          "<Enter>READ.ME<Ctrl-Enter>"                  // the same library, no local name
          "<Enter>BAD;NAME<Ctrl-Enter><Enter>"          // refused, said, the form again
          "<Esc>");
  EnterDownloadRequests("", "", "", "");
  std::vector<DownloadRequest> back = forum.PassDownloads();
  ASSERT_EQ(back.size(), 2u);
  // Typed as "003": leading zeros are gone by the time the request is read back.
  EXPECT_EQ(back[0].library, "3");
  EXPECT_EQ(back[0].serviceFile, "PROG.ZIP");
  EXPECT_EQ(back[0].localFile, "prog.zip");
  EXPECT_EQ(back[1].library, "3");
  // The local name was left blank, and the reader fills it with the name on the service.
  EXPECT_EQ(back[1].localFile, "READ.ME");
  EXPECT_NE(Shown().find("The file name holds a \";\""), std::string::npos) << Shown();
  EXPECT_EQ(forum.BitsOnDisk(), kPendingDownloads);
}

TEST_F(RequestScreens, WhatsNewItemsGoToTheHostDirectory) {
  // This Enter only answers the message that tells the user to run the update; no item list is
  // open yet.
  ui.Keys("<Enter>");
  WhatsNewThisWeek();  // nothing captured yet
  EXPECT_NE(Shown().find("Run \"Update What's New\" first"), std::string::npos) << Shown();
  EXPECT_FALSE(forum.Exists("WHATSNEW.GET"));

  forum.dir.Write("WHATSNEW", "What's New This Week\r\n 1 Fares\r\n 2 News\r\n");
  ui.Keys("<Esc>");  // seen, nothing picked
  WhatsNewThisWeek();
  EXPECT_FALSE(forum.Exists("WHATSNEW.GET"));
  // The refusal drops the whole answer, including the good "2", and the field is asked for again.
  // Item 11 is accepted although the captured text lists only 1 and 2, so numbers are checked for
  // form and not against the list.
  ui.Keys("<Down><Enter>2 x<Enter><Enter>2, 11<Enter>");  // "x" refused, then two items
  WhatsNewThisWeek();
  EXPECT_NE(Shown().find("\"x\" is not an item number"), std::string::npos) << Shown();
  EXPECT_EQ(forum.PassWhatsNew(), (std::vector<std::string>{"2", "11"}));

  // The stored items come back in the field for editing. "2, 11" is five characters, so five
  // Backspaces empty it, and an empty answer deletes the request file instead of leaving it as it
  // was.
  ui.Keys("<Enter><Backspace><Backspace><Backspace><Backspace><Backspace><Enter>");  // all taken back
  WhatsNewThisWeek();
  EXPECT_FALSE(forum.Exists("WHATSNEW.GET"));
}

TEST_F(RequestScreens, TheSysOpScriptIsOfferedToASysOpAndMarkedPending) {
  // No key is queued here: with false the function has to return the .CLS name without asking
  // anything.
  EXPECT_EQ(OnlineProcessFileName(false), forum.dir / "IBMNET.CLS");
  ui.Keys("N");
  EXPECT_EQ(OnlineProcessFileName(true), forum.dir / "IBMNET.CLS");
  EXPECT_EQ(forum.BitsOnDisk(), 0);
  ui.Keys("Y");
  // Choosing the script sets the bit at once, before any text has been written to the .SO file.
  EXPECT_EQ(OnlineProcessFileName(true), forum.dir / "IBMNET.SO");
  EXPECT_EQ(forum.BitsOnDisk(), kPendingSysOpScript);
}

TEST_F(RequestScreens, LibraryScansAreSavedAsOneShotRequests) {
  // The answers are the short scan's libraries, the long scan's library, and Y for new files only.
  ui.Keys("1,3<Enter>5<Enter>Y");
  CustomLibraryScans();
  // Scans live in the forum record and have no pending bit, so zero is right here even though
  // ForumHasWork must report work below.
  ASSERT_EQ(forum.BitsOnDisk(), 0);  // reloads the record from FORUMS.DB
  ForumNode* f = CurrentForum();
  EXPECT_EQ(f->ShortScanLibs(), "1,3");
  EXPECT_TRUE(f->ShortScanOn());
  EXPECT_EQ(f->LongScanLibs(), "5");
  EXPECT_TRUE(f->LongScanOn());
  EXPECT_TRUE(f->LongScanNewOnly());
  EXPECT_TRUE(ForumHasWork(f));

  // Emptied, neither scan runs.
  ui.Keys("<Backspace><Backspace><Backspace><Enter><Backspace><Enter>");
  // Three Backspaces clear "1,3" and one clears "5". With no long scan left the new-only question
  // is not asked, so the script has no Y or N.
  CustomLibraryScans();
  // Called only for the reload; without it the next two checks would look at the record in memory
  // and not at what was stored.
  forum.BitsOnDisk();
  EXPECT_FALSE(CurrentForum()->ShortScanOn());
  EXPECT_FALSE(CurrentForum()->LongScanOn());
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(RequestScreens, FilesTaggedInAListingBecomeRequests) {
  forum.dir.Write("IBMNET.SEC", "Libraries Available:\r\n 3 Utilities\r\n");
  forum.dir.Write("IBMNET.S3", "Library 3 files\r\nPROG.ZIP/Bin  Bytes: 1200\r\nDOCS.TXT/Asc  Bytes: 80\r\n"
                               "TOOL.ARC/Bin  Bytes: 9\r\n");
  forum.dir.Write("IBMNET.L3", "long\r\n");  // not a short listing
  ui.Keys("<Enter>"            // the one short listing
          "<Enter>"            // its first line names no file: a beep
          "<Down><Enter>"      // PROG.ZIP for download
          "<Down><F2>"         // DOCS.TXT for its abstract
          "<Down><Enter><Enter>"  // TOOL.ARC tagged and untagged again
          "<Esc><Esc>");
  // The keys tag PROG.ZIP once and TOOL.ARC twice, which cancels out, so one download remains. The
  // last two Escs leave the listing and then the choice of listings.
  ShortListings();
  std::vector<DownloadRequest> dl = forum.PassDownloads();
  ASSERT_EQ(dl.size(), 1u);
  // No library was typed; it comes from the listing that was opened.
  EXPECT_EQ(dl[0].library, "3");
  EXPECT_EQ(dl[0].serviceFile, "PROG.ZIP");
  std::vector<AbstractRequest> slr = forum.PassAbstracts();
  ASSERT_EQ(slr.size(), 1u);
  EXPECT_EQ(slr[0].file, "DOCS.TXT");
  EXPECT_EQ(forum.BitsOnDisk(), kPendingDownloads | kPendingAbstracts);
}

TEST_F(RequestScreens, TheDownloadListIsChangedAndEmptied) {
  ASSERT_TRUE(WriteDownloadRequests(forum.Forum(), {{"1", "A.ZIP", ""}, {"2", "B.ZIP", "b.zip"}}).ok);
  // Down picks B.ZIP, Enter opens it, and two more step over library and file name. Five
  // Backspaces remove "b.zip" before the new name is typed, because the field opens with the old
  // value.
  ui.Keys("<Down><Enter><Enter><Enter><Backspace><Backspace><Backspace><Backspace><Backspace>mine<Enter>"
          "<Esc>");
  EditDownloadList();
  std::vector<DownloadRequest> dl = forum.PassDownloads();
  ASSERT_EQ(dl.size(), 2u);
  EXPECT_EQ(dl[1].localFile, "mine");

  // Two entries, two Dels, and no Esc: the screen has to return by itself once the list is empty.
  ui.Keys("<Del><Del>");  // the last one dropped ends the list
  EditDownloadList();
  EXPECT_FALSE(forum.Exists("IBMNET.DL"));
  EXPECT_EQ(forum.BitsOnDisk(), 0);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(RequestScreens, TheTextEditorSavesOnF2AndAsksOnEsc) {
  forum.dir.Write("PASS.SCR", "GO IBMNET\r\n\xCC line\r\n");
  // After F2 the text counts as unchanged; the "?" on the second line changes it again, which is
  // why Esc asks. N must leave the file as F2 wrote it, with the CCh byte intact.
  ui.Keys("<End>!<F2><Down><End>?<Esc>N");  // saved once; the second change dropped
  EditTextFile(forum.dir / "PASS.SCR", 0, 1);
  EXPECT_EQ(forum.dir.Read("PASS.SCR"), "GO IBMNET!\r\n\xCC line\r\n");
  ui.Keys("<End>?<Esc>Y");
  EditTextFile(forum.dir / "PASS.SCR", 0, 1);
  EXPECT_EQ(forum.dir.Read("PASS.SCR"), "GO IBMNET!?\r\n\xCC line\r\n");

  // A blank last line stays; F10 saves and leaves.
  forum.dir.Write("PASS.SCR", "A\r\n\r\n");
  ui.Keys("B<F10>");
  EditTextFile(forum.dir / "PASS.SCR", 0, 1);
  EXPECT_EQ(forum.dir.Read("PASS.SCR"), "BA\r\n\r\n");
}

TEST_F(RequestScreens, TheCustomCommandsSetTheirBitAndAnEmptiedFileGoes) {
  // No Esc question follows F2, so the script ends there. The line starting with ";" is kept in
  // the file but is not read back as a command, which leaves one.
  ui.Keys("; daily<Enter>REA 5<F2><Esc>");
  CustomMessageProcessing();
  std::vector<GetLine> back = forum.PassCommands("IBMNET.CMS");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].text, "REA 5");
  EXPECT_EQ(forum.BitsOnDisk(), kPendingCustomCmds);

  std::string erase;
  // "; daily" and "REA 5" with the line break between them take 13 Backspaces; the surplus ones at
  // the start of the text must do nothing.
  for (int i = 0; i < 20; ++i) erase += "<Backspace>";
  ui.Keys("<Ctrl-End>" + erase + "<Esc>Y");
  CustomMessageProcessing();
  EXPECT_FALSE(forum.Exists("IBMNET.CMS"));
  EXPECT_EQ(forum.BitsOnDisk(), 0);
}

TEST_F(RequestScreens, AnEmptiedSysOpScriptClearsItsBit) {
  forum.Forum().SetIsSysOp(true);
  // Consumed by OnlineProcessFileName, which also sets the bit that the editor has to clear again
  // later.
  ui.Keys("Y");
  const std::string so = OnlineProcessFileName(true);
  ui.Keys("SET X<F2><Esc>");
  EditTextFile(so, 0, 1);
  EXPECT_EQ(forum.BitsOnDisk(), kPendingSysOpScript);
  EXPECT_EQ(forum.dir.Read("IBMNET.SO"), "SET X\r\n");
  // "SET X" is five characters. The editor is given only a path, yet saving the emptied script
  // must remove the file and clear the forum's bit as well, or the bit would announce a script
  // that is gone.
  ui.Keys("<End><Backspace><Backspace><Backspace><Backspace><Backspace><F2><Esc>");
  EditTextFile(so, 0, 1);
  EXPECT_FALSE(forum.Exists("IBMNET.SO"));
  EXPECT_EQ(forum.BitsOnDisk(), 0);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(RequestScreens, UploadsAreAddedChangedAndDropped) {
  ui.Keys("<Ins>"
          "4<Enter>TXT<Enter><Enter>/up/notes.txt<Enter>NOTES,TEXT<Enter>Y<Enter>"  // the form
          "My notes.<Enter>ß and more.<F2>"                                           // the description
          "<Esc>");
  EditUploadList();
  std::vector<UploadRecord> back = forum.PassUploads();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].header.library, "4");
  EXPECT_EQ(back[0].header.type, "TXT");
  // The service name was skipped in the form, so it is taken from the last part of /up/notes.txt.
  EXPECT_EQ(back[0].header.serviceName, "notes.txt");
  EXPECT_EQ(back[0].header.localFile, "/up/notes.txt");
  // The typed ß is stored as the single byte E1h, its place in code page 437.
  EXPECT_EQ(back[0].description, (std::vector<std::string>{"My notes.", "\xE1 and more."}));
  EXPECT_EQ(back[0].answers, (std::vector<std::string>{"NOTES,TEXT", "Y"}));
  EXPECT_EQ(forum.BitsOnDisk(), kPendingUploads);

  // A name the pass would shorten is refused; leaving then keeps the file.
  ui.Keys("<Enter><Enter><Enter>LONGNAME.TXT<Ctrl-Enter><Esc><Esc><Enter>Y");
  EditUploadList();
  EXPECT_NE(Shown().find("more than 6 characters"), std::string::npos) << Shown();
  // The refused name never reached the file, so the record from the first run is still there.
  EXPECT_EQ(forum.PassUploads().size(), 1u);

  ui.Keys("<Del><Esc>");
  EditUploadList();
  EXPECT_FALSE(forum.Exists("IBMNET.UL"));
  EXPECT_EQ(forum.BitsOnDisk(), 0);
}

}  // namespace
}  // namespace kv
