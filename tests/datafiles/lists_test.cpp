/*
 * Checks the address book, the externals list and the library list by writing small data files
 * into a temporary directory, loading them and reading the lists back. The lists, the current host
 * and the load-error switch outlive a single test, so the shared fixture resets them before each
 * test body. The section-list tests hand the loader a full path and need no fixture. Where saving
 * is tested, the written file is compared byte for byte.
 */
#include <gtest/gtest.h>

#include "datafiles/address_book.h"
#include "datafiles/data_files.h"
#include "datafiles/externals.h"
#include "datafiles/fixtures.h"
#include "datafiles/host_database.h"
#include "datafiles/section_lists.h"
#include "shared/config/report.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::NoisyRecord;
using testutil::RawOf;
using testutil::TempDir;

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataDirectory(dir.path());
    ClearHostNodes();
    // LoadAddressBook refuses to read without a current host, so one blank host is added and made
    // current after the old nodes are gone.
    SetCurrentHost(&HostList().emplace_back());
    InitAddressBook();
    InitOnlineLists();
    // With the switch off a missing file leaves no message. Tests that expect one turn it on
    // themselves and can then compare the whole message list.
    SetShowLoadErrors(false);
    ClearReportedMessages();
  }
  void TearDown() override {
    ClearHostNodes();
    SetShowLoadErrors(false);
  }
  TempDir dir;
};

using AddressBookTest = DataDirTest;

TEST_F(AddressBookTest, LoadsOncePerRunAndSkipsEmptyLines) {
  // The lines end in CR LF, a bare LF and a bare CR, and all three endings count. The empty line
  // between Ann and Bob makes no node, so three remain.
  dir.Write("ADDRBOOK.DB", "Ann;12345,678\r\n\r\nBob;>INTERNET:bob@x\nCarl;[74000,1]\r");
  ASSERT_TRUE(LoadAddressBook());
  EXPECT_TRUE(BookLoaded());
  EXPECT_EQ(AddressBook().size(), 3u);
  // Nodes are numbered from 1 and skipped lines take no number, so 2 is Bob; 0 and one past the
  // end give null.
  ASSERT_NE(NthAddressNode(2), nullptr);
  EXPECT_EQ(*NthAddressNode(2), "Bob;>INTERNET:bob@x");
  EXPECT_EQ(NthAddressNode(0), nullptr);
  EXPECT_EQ(NthAddressNode(4), nullptr);
  // Loaded: the file is not read again.
  dir.Write("ADDRBOOK.DB", "Other;1");
  ASSERT_TRUE(LoadAddressBook());
  EXPECT_EQ(AddressBook().size(), 3u);
  // Clearing also drops the loaded state, which is why the next load reads the replaced file and
  // finds its single line.
  ClearAddressBook();
  ASSERT_TRUE(LoadAddressBook());
  EXPECT_EQ(AddressBook().size(), 1u);
}

TEST_F(AddressBookTest, NotReadWithoutACurrentHost) {
  dir.Write("ADDRBOOK.DB", "Ann;1\r\n");
  SetCurrentHost(nullptr);
  // With the switch on, the empty message list shows that the refusal is silent in itself, not
  // merely muted.
  SetShowLoadErrors(true);
  EXPECT_FALSE(LoadAddressBook());
  EXPECT_TRUE(AddressBook().empty());
  EXPECT_TRUE(ReportedMessages().empty());
}

TEST_F(AddressBookTest, MissingFileIsReportedWhileTheSwitchIsOn) {
  EXPECT_FALSE(LoadAddressBook());
  EXPECT_TRUE(ReportedMessages().empty());
  SetShowLoadErrors(true);
  // The failed first try did not mark the book as loaded, so this call goes to the file again and
  // now reports.
  EXPECT_FALSE(LoadAddressBook());
  EXPECT_FALSE(BookLoaded());
  EXPECT_EQ(ReportedMessages(), std::vector<std::string>{"Error 2 opening AddressBook file"});
}

TEST_F(AddressBookTest, PickTexts) {
  // A number pair is put in brackets, and one already in brackets stays as it is. An address
  // starting with > shows only the part before its colon; without a colon just the name is left.
  // An empty or absent address, 0123 and x@y fit none of these and give <unknown>.
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {"Ann;12345,678", "Ann [12345,678]"},
      {"Bob;>INTERNET:bob@x.org", "Bob >INTERNET"},
      {"Bob;>INTERNET", "Bob"},
      {"Carl;[74000,1]", "Carl [74000,1]"},
      {"Dora;", "Dora<unknown>"},
      {"Dora", "Dora<unknown>"},
      {"Ed;0123", "Ed<unknown>"},
      {"Fay;x@y", "Fay<unknown>"},
  };
  std::string text;
  for (const auto& c : cases) text += std::string(c.line) + "\r\n";
  dir.Write("ADDRBOOK.DB", text);
  ASSERT_TRUE(LoadAddressBook());
  int item = 1;
  for (const auto& c : cases) EXPECT_EQ(AddressPickText(item++), c.text) << c.line;
  // After the eight cases item is 9, one past the end. The answer is the 10-character notice with
  // 15 blanks on each side, 40 in all.
  EXPECT_EQ(AddressPickText(item), std::string(15, ' ') + "** NONE **" + std::string(15, ' '));
}

TEST_F(AddressBookTest, ExpandCutsEachField) {
  AddressEntry e;
  // Names are cut to 40 characters and addresses to 132, each on its own, so an overlong name does
  // not shift the fields after it.
  ExpandAddressEntry(e, std::string(50, 'n') + ";" + std::string(140, 'a') + ";c;d;e;f");
  EXPECT_EQ(e.name, std::string(40, 'n'));
  EXPECT_EQ(e.address, std::string(132, 'a'));
  EXPECT_EQ(e.extra1, "c");
  EXPECT_EQ(e.extra2, "d");
  EXPECT_EQ(e.extra3, "e");  // a sixth field is not part of the fifth
  // The same entry is filled again to show that fields absent from the line are emptied rather
  // than keeping the earlier values.
  ExpandAddressEntry(e, "only");
  EXPECT_EQ(e.name, "only");
  EXPECT_EQ(e.address, "");
  EXPECT_EQ(e.extra3, "");
}

TEST_F(AddressBookTest, SaveWritesTheLinesWithCrLf) {
  // A byte above 0x7F must survive loading and saving unchanged. The 2 after it is written as \x32
  // because \xCC2 would be read as one longer hex escape.
  dir.Write("ADDRBOOK.DB", "Ann;1\nBob;\xCC\x32\n");
  ASSERT_TRUE(LoadAddressBook());
  AddressBook().push_back("Carl;3");
  ASSERT_TRUE(SaveAddressBook());
  EXPECT_EQ(dir.Read("ADDRBOOK.DB"), "Ann;1\r\nBob;\xCC\x32\r\nCarl;3\r\n");
}

using ExternalsTest = DataDirTest;

TEST_F(ExternalsTest, MissingFileOffersTheShell) {
  LoadExternals();
  ASSERT_EQ(ExternalsList().size(), 1u);
  const ExternalEntry& shell = ExternalsList().front();
  EXPECT_EQ(shell.Title(), "DOS Shell");
  EXPECT_EQ(shell.Command(), "");
  EXPECT_FALSE(shell.RunThroughShell());
  EXPECT_FALSE(shell.WaitForKey());
  // Titles are padded to 25 characters: 9 of text and 16 blanks.
  EXPECT_EQ(ExternalPickText(1), "DOS Shell" + std::string(16, ' '));
}

TEST_F(ExternalsTest, LayoutLoadAndByteIdenticalSave) {
  EXPECT_EQ(testutil::TilingProblem(ExternalFields(), 124), "");
  // Both records start from NoisyRecord contents, so the comparison at the end also covers bytes
  // the setters leave alone.
  ExternalEntry a = NoisyRecord<ExternalEntry>(1), b = NoisyRecord<ExternalEntry>(2);
  ASSERT_TRUE(a.SetTitle("Editor"));
  ASSERT_TRUE(a.SetCommand("vi notes"));
  a.SetRunThroughShell(true);
  a.SetWaitForKey(false);
  ASSERT_TRUE(b.SetTitle(std::string(30, 'T')));
  // Bytes 0 and 41 hold the lengths of the title and the command, 6 for "Editor" and 8 for "vi
  // notes"; the two switches are the bytes at 121 and 122.
  EXPECT_EQ(a.Data()[0], 6);
  EXPECT_EQ(a.Data()[41], 8);
  EXPECT_EQ(a.Data()[121], 1);
  EXPECT_EQ(a.Data()[122], 0);
  const std::string original = RawOf(a) + RawOf(b);
  dir.Write("EXTRN.DB", original + "part");  // a partial last record is left out
  LoadExternals();
  ASSERT_EQ(ExternalsList().size(), 2u);
  EXPECT_EQ(ExternalsList().front().Command(), "vi notes");
  EXPECT_EQ(ExternalPickText(1), "Editor" + std::string(19, ' '));
  EXPECT_EQ(ExternalPickText(2), std::string(30, 'T'));  // a longer title stays whole
  EXPECT_EQ(ExternalPickText(3), "");
  ASSERT_TRUE(SaveExternals());
  EXPECT_EQ(dir.Read("EXTRN.DB"), original);
}

// An existing but empty file is not treated like a missing one: no shell entry is put in.
TEST_F(ExternalsTest, EmptyFileGivesAnEmptyList) {
  dir.Write("EXTRN.DB", "");
  LoadExternals();
  EXPECT_TRUE(ExternalsList().empty());
  EXPECT_EQ(ExternalPickText(1), std::string(8, ' ') + "* NONE *" + std::string(9, ' '));
}

TEST(SectionLists, ReadsTheLibrariesOfASecFile) {
  TempDir dir;
  // Only numbered lines under a libraries heading are kept. The 5 comes before any heading, 1 and
  // the first 12 are sections, and the last heading switches back, so 9 is dropped too. Numbers
  // are right-aligned to two places.
  dir.Write("IBMNET.SEC",
            "NAM;1;2;T\r\n"
            "5 Before any heading\r\n"
            "\r\n"
            " Message Sections Available:\r\n"
            " 1 General\r\n"
            "12 Hardware\r\n"
            "Libraries Available:\r\n"
            "  7 Utilities  \r\n"
            "12 Programming\r\n"
            "3 A library name longer than the twenty-five\r\n"
            "Not an entry\r\n"
            "Message Sections Avail\r\n"
            "9 Back in sections\r\n");
  ASSERT_TRUE(LoadSectionLists(dir / "IBMNET.SEC"));
  std::vector<std::string> libs(LibraryList().begin(), LibraryList().end());
  EXPECT_EQ(libs, (std::vector<std::string>{" 7 Utilities", "12 Programming", " 3 A library name longer "}));
  // Two places for the number, a blank and 22 characters of the name. The cut falls just after a
  // blank, which stays, although blanks at the end of a line are removed.
  EXPECT_EQ(libs[2].size(), 25u);
}

TEST(SectionLists, MissingFileEmptiesTheList) {
  TempDir dir;
  dir.Write("A.SEC", "Libraries Avail\r\n1 One\r\n");
  ASSERT_TRUE(LoadSectionLists(dir / "A.SEC"));
  EXPECT_EQ(LibraryList().size(), 1u);
  // A failed load must not leave the previous file's libraries in place.
  EXPECT_FALSE(LoadSectionLists(dir / "B.SEC"));
  EXPECT_TRUE(LibraryList().empty());
  // Entries before any heading are sections: none is kept.
  dir.Write("C.SEC", "1 One\r\n2 Two\r\n");
  // True means that the file was read, not that it held a library.
  ASSERT_TRUE(LoadSectionLists(dir / "C.SEC"));
  EXPECT_TRUE(LibraryList().empty());
}

}  // namespace
}  // namespace kv
