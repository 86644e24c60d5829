/*
 * Drives the pick-list windows on a test screen and keyboard: a test writes the data file behind a
 * list, queues the keys, calls the pick function and checks the entry or null it returns. Keys are
 * queued before the call because it waits for them itself. The window is erased by the time the
 * call returns, so what it showed is captured from a key test, which runs while the program waits
 * for a key. The host, the lists and the data directory are shared state, reset before and after
 * each test.
 */
#include "datafiles/picklists/picklists.h"

#include <gtest/gtest.h>

#include "datafiles/address_book.h"
#include "datafiles/data_files.h"
#include "datafiles/host_database.h"
#include "shared/ui/messages.h"
#include "testutil/temp_dir.h"
#include "testutil/ui_rig.h"

namespace kv {
namespace {

using testutil::TempDir;
using testutil::UiRig;

// The explicit length keeps zero bytes inside a record, where a plain C string would end.
std::string Raw(const uint8_t* data, size_t n) { return std::string(reinterpret_cast<const char*>(data), n); }

class PickLists : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataDirectory(dir.path());
    ClearHostNodes();
    HostRecord& host = HostList().emplace_back();
    // The host's directory and the data directory are the same folder, so a test can write any
    // list's file under its bare name.
    ASSERT_TRUE(host.SetHostDir(dir.path()));
    SetCurrentHost(&host);
    ClearForumNodes();
    InitAddressBook();
    InitOnlineLists();
  }
  void TearDown() override {
    ClearForumNodes();
    ClearAddressBook();
    InitOnlineLists();
    ClearHostNodes();
    SetDataDirectory("");
  }
  // Writes n records with ids F1, F2 and so on, which lets a test tell by the id which row was
  // picked.
  void Forums(int n) {
    std::string bytes;
    for (int i = 1; i <= n; ++i) {
      ForumRecord rec;
      rec.SetForumId("F" + std::to_string(i));
      rec.SetTitle("Forum " + std::to_string(i));
      bytes += Raw(rec.Data(), ForumRecord::kSize);
    }
    dir.Write("FORUMS.DB", bytes);
  }
  void Externals(std::initializer_list<const char*> titles) {
    std::string bytes;
    for (const char* t : titles) {
      ExternalEntry e;
      e.SetTitle(t);
      // The command is derived from the title, so checking it shows that the whole record of the
      // chosen row came back.
      e.SetCommand(std::string("run ") + t);
      bytes += Raw(e.Data(), ExternalEntry::kSize);
    }
    dir.Write("EXTRN.DB", bytes);
  }
  // The error line's text whenever the program waits, for the checks.
  void WatchErrorLine() {
    // The text is kept only while the prompt is up. A key test must still return KeyPressed, or
    // the wait would not notice the queued keys.
    SetDefaultKeyTest([this] {
      std::string row = rig.Row(1);
      if (row.find("Press any key:") != std::string::npos) errorLine = row;
      return TheKeyboard().KeyPressed();
    });
  }

  UiRig rig;
  TempDir dir;
  std::string errorLine;
};

TEST_F(PickLists, WindowTitleAndItemsOnTheLeftOfTheScreen) {
  Forums(3);
  rig.Keys("<Esc>");
  std::string top, first, last;
  SetDefaultKeyTest([&] {
    // Row, column and length: 42 characters from column 3 take in both sides of the frame, and 40
    // from column 4 just the text between them.
    top = rig.Chars(5, 3, 42);
    first = rig.Chars(6, 4, 40);
    last = rig.Chars(19, 3, 42);
    return TheKeyboard().KeyPressed();
  });
  EXPECT_EQ(PickForum(), nullptr);
  // Frame on rows 5 and 19 of a 25-row screen, around columns 4 to 43.
  EXPECT_EQ(top.substr(0, 5), "\xC9[\xFE]\xCD");
  EXPECT_NE(top.find(" Available Forums "), std::string::npos);
  EXPECT_EQ(first, "Forum 1" + std::string(33, ' '));
  EXPECT_EQ(last[0], '\xC8');
  EXPECT_EQ(last[41], '\xBC');
  EXPECT_EQ(rig.Row(6), "");  // erased afterwards
}

TEST_F(PickLists, PickForumReturnsTheChosenNode) {
  Forums(3);
  rig.Keys("<Down><Down><Enter>");
  // Time is read from the rig's clock, the one on which the pause is expected to show.
  int64_t before = rig.clock().NowMs();
  ForumNode* f = PickForum();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ForumId(), "F3");
  EXPECT_GE(rig.clock().NowMs() - before, 250);  // the pause after the pick
}

TEST_F(PickLists, PickForumGivesNothingWithoutForums) {
  // No key is queued for either call, so both must return without waiting for one.
  EXPECT_EQ(PickForum(), nullptr);  // no FORUMS.DB
  dir.Write("FORUMS.DB", "");
  EXPECT_EQ(PickForum(), nullptr);
}

TEST_F(PickLists, ExternalsOfferTheShellWithoutAFile) {
  rig.Keys("<Enter>");
  const ExternalEntry* e = PickExternal();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Title(), "DOS Shell");
  EXPECT_EQ(e->Command(), "");
  // This file appears after the first pick and is still found, so the externals are read anew for
  // a pick, unlike the address book.
  Externals({"Editor", "Viewer"});
  rig.Keys("<End><Enter>");
  e = PickExternal();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Command(), "run Viewer");
}

TEST_F(PickLists, AddressBookSearchesByLettersAndReportsAnEmptyBook) {
  dir.Write("ADDRBOOK.DB", "Adams;71234,56\r\nBaker;>INTERNET:b@x.org\r\nBarnes;[none]\r\n");
  // Letters match in either case. "ba" fits both Baker and Barnes; the "r" settles it on Barnes,
  // and the typed letters show in the bottom frame.
  rig.Keys("barn<Enter>");
  std::string frameBottom;
  SetDefaultKeyTest([&] {
    frameBottom = rig.Chars(19, 3, 42);
    return TheKeyboard().KeyPressed();
  });
  const std::string* line = PickAddressEntry();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(*line, "Barnes;[none]");
  EXPECT_NE(frameBottom.find(" barn "), std::string::npos);

  // The book stays loaded until it is cleared; without this the three old entries would be offered
  // again.
  ClearAddressBook();
  dir.Write("ADDRBOOK.DB", "\r\n");
  rig.Keys("x");
  // Replaces the key test above, so the error line is now what gets captured; the queued x answers
  // its prompt.
  WatchErrorLine();
  EXPECT_EQ(PickAddressEntry(), nullptr);
  EXPECT_EQ(errorLine.substr(0, 41), "No entries in AddressBook. Press any key:");
}

TEST_F(PickLists, AddressBookWithoutAHostIsNotRead) {
  dir.Write("ADDRBOOK.DB", "Adams;71234,56\r\n");
  SetCurrentHost(nullptr);
  // With no host the pick ends at once, before any prompt, and leaves the book unloaded.
  EXPECT_EQ(PickAddressEntry(), nullptr);
  EXPECT_FALSE(BookLoaded());
}

TEST_F(PickLists, AWindowThatCannotBeMadeIsReported) {
  Forums(2);
  Screen narrow(25, 40);  // columns 3 to 44 do not fit
  SetScreen(&narrow);
  std::unique_ptr<PickList> list;
  // Called directly first, to see the error code and that no list is handed back; PickForum below
  // must turn the same failure into a message and null.
  EXPECT_EQ(ShowPickList(kPickForums, 2, ForumPickText, list), kKitErrBadWindow);
  EXPECT_EQ(list, nullptr);
  rig.Keys("x");
  std::string shown;
  SetDefaultKeyTest([&] {
    shown = narrow.RowText(1);
    return TheKeyboard().KeyPressed();
  });
  EXPECT_EQ(PickForum(), nullptr);
  // The narrow screen is local to this test, so the rig's screen has to be put back before it goes
  // out of scope.
  SetScreen(&rig.screen());
  // The error line of a 40-column front end holds 33 characters.
  EXPECT_EQ(shown, "Error 1001 initializing picklist.");
}

}  // namespace
}  // namespace kv
