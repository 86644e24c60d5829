/*
 * Checks how forum records lie in their 640-byte form and how a list of them travels between
 * memory and FORUMS.DB in the current host's directory. The layout tests need no file, while the
 * fixture-based ones write record images into a temporary directory, load them, change the nodes
 * and compare the file's bytes. The host list, the current host, the forum list and the message
 * log are shared by the whole process, so the fixture resets them around each test. A current host
 * with a directory must exist before forums can be loaded or saved. Records carry seeded noise,
 * which makes the loss of a byte outside the named fields visible.
 */
#include <gtest/gtest.h>

#include "datafiles/data_files.h"
#include "datafiles/fixtures.h"
#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "platform/dos/files.h"
#include "shared/config/report.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::NoisyRecord;
using testutil::RawOf;
using testutil::TempDir;

// Offsets are part of the file format, so a moved field would misread existing files. The list
// names only part of the record: ForumDir ends at 68 + 80 = 148, for instance, yet FolderFile
// starts at 149, and byte 148 does not appear here.
TEST(ForumLayout, FieldsSitAtTheirOffsets) {
  const testutil::FieldPlace expected[] = {
      {"IsDefault", 0, 1},           {"Title", 1, 41},              {"ForumId", 42, 21},
      {"ServicePrefix", 63, 5},      {"ForumDir", 68, 80},          {"FolderFile", 149, 80},
      {"AlwaysSaveReplies", 229, 1}, {"ForumName", 230, 25},        {"SkipDuplicates", 255, 1},
      {"Active", 256, 1},            {"ReadWaiting", 257, 1},       {"NewMsgSections", 258, 51},
      {"QuickScanSections", 309, 51}, {"SendReplies", 360, 1},      {"DoDownloads", 361, 1},
      {"DoUploads", 362, 1},         {"ForumScript", 365, 13},      {"Announcements", 378, 21},
      {"ShortScanLibs", 399, 51},    {"LongScanLibs", 450, 51},     {"RefreshSections", 501, 1},
      {"EndScript", 502, 13},        {"SetSections", 515, 55},      {"PassPending", 570, 1},
      {"SetOptions", 571, 1},        {"LongScanNewOnly", 572, 1},   {"NewMessagesArrived", 573, 1},
      {"WaitingArrived", 574, 1},    {"IsSysOp", 575, 1},           {"NoSysOpStats", 596, 1},
      {"HighMessage", 598, 10},      {"QuickScanArrived", 608, 1},  {"HighLast", 609, 1},
      {"ReadWaitingPass2", 610, 1},  {"LongScanOn", 611, 1},        {"ShortScanOn", 612, 1},
      {"SaveSentReplies", 613, 1},   {"PendingFlags", 638, 2},
  };
  // A fatal assertion inside a helper returns only from that helper. The wrapper ends this test
  // too, so later checks do not run on a table already known to be wrong.
  ASSERT_NO_FATAL_FAILURE(testutil::ExpectFieldPlaces(ForumFields(), expected));
  EXPECT_EQ(testutil::TilingProblem(ForumFields(), 640), "");
  EXPECT_EQ(ForumRecord::kSize, 640u);
}

TEST(ForumLayout, EachAccessorWritesOnlyItsField) {
  // Each value must differ from what a fresh record holds, since the helper also fails a setter
  // that changes no byte. The field name has to match the name in the field table, or the lookup
  // gives null and the check stops there.
  const testutil::SetterCase<ForumRecord> cases[] = {
      {"IsDefault", [](ForumRecord& r) { r.SetIsDefault(true); }},
      {"Title", [](ForumRecord& r) { r.SetTitle("T"); }},
      {"ForumId", [](ForumRecord& r) { r.SetForumId("IBMNET"); }},
      {"ServicePrefix", [](ForumRecord& r) { r.SetServicePrefix("CIS"); }},
      {"ForumDir", [](ForumRecord& r) { r.SetForumDir("/f"); }},
      {"FolderFile", [](ForumRecord& r) { r.SetFolderFile("F.SAV"); }},
      {"AlwaysSaveReplies", [](ForumRecord& r) { r.SetAlwaysSaveReplies(true); }},
      {"ForumName", [](ForumRecord& r) { r.SetForumName("N"); }},
      {"SkipDuplicates", [](ForumRecord& r) { r.SetSkipDuplicates(true); }},
      {"Active", [](ForumRecord& r) { r.SetActive(true); }},
      {"ReadWaiting", [](ForumRecord& r) { r.SetReadWaiting(true); }},
      {"NewMsgSections", [](ForumRecord& r) { r.SetNewMsgSections("1,2"); }},
      {"QuickScanSections", [](ForumRecord& r) { r.SetQuickScanSections("3"); }},
      {"SendReplies", [](ForumRecord& r) { r.SetSendReplies(true); }},
      {"DoDownloads", [](ForumRecord& r) { r.SetDoDownloads(true); }},
      {"DoUploads", [](ForumRecord& r) { r.SetDoUploads(true); }},
      {"ForumScript", [](ForumRecord& r) { r.SetForumScript("F.SCR"); }},
      {"Announcements", [](ForumRecord& r) { r.SetAnnouncements("1"); }},
      {"ShortScanLibs", [](ForumRecord& r) { r.SetShortScanLibs("1"); }},
      {"LongScanLibs", [](ForumRecord& r) { r.SetLongScanLibs("2"); }},
      {"RefreshSections", [](ForumRecord& r) { r.SetRefreshSections(true); }},
      {"EndScript", [](ForumRecord& r) { r.SetEndScript("E.SCR"); }},
      {"SetSections", [](ForumRecord& r) { r.SetSetSections("1"); }},
      {"PassPending", [](ForumRecord& r) { r.SetPassPending(true); }},
      {"SetOptions", [](ForumRecord& r) { r.SetSetOptions(true); }},
      {"LongScanNewOnly", [](ForumRecord& r) { r.SetLongScanNewOnly(true); }},
      {"NewMessagesArrived", [](ForumRecord& r) { r.SetNewMessagesArrived(true); }},
      {"WaitingArrived", [](ForumRecord& r) { r.SetWaitingArrived(true); }},
      {"IsSysOp", [](ForumRecord& r) { r.SetIsSysOp(true); }},
      {"NoSysOpStats", [](ForumRecord& r) { r.SetNoSysOpStats(true); }},
      {"HighMessage", [](ForumRecord& r) { r.SetHighMessage("12345"); }},
      {"QuickScanArrived", [](ForumRecord& r) { r.SetQuickScanArrived(true); }},
      {"HighLast", [](ForumRecord& r) { r.SetHighLast(true); }},
      {"ReadWaitingPass2", [](ForumRecord& r) { r.SetReadWaitingPass2(true); }},
      {"LongScanOn", [](ForumRecord& r) { r.SetLongScanOn(true); }},
      {"ShortScanOn", [](ForumRecord& r) { r.SetShortScanOn(true); }},
      {"SaveSentReplies", [](ForumRecord& r) { r.SetSaveSentReplies(true); }},
      {"PendingFlags", [](ForumRecord& r) { r.SetPendingFlags(0x0104); }},
  };
  // The record type is spelled out because the compiler cannot deduce it from a plain array passed
  // where a span is expected.
  ASSERT_NO_FATAL_FAILURE(testutil::ExpectSettersWriteOnlyTheirField<ForumRecord>(ForumFields(), cases));
  // The two bytes of the value differ, which pins down the byte order: 0104h puts 04h at offset
  // 638 and 01h at 639, low byte first.
  ForumRecord rec;
  rec.SetPendingFlags(0x0104);
  EXPECT_EQ(rec.Data()[638], 0x04);
  EXPECT_EQ(rec.Data()[639], 0x01);
}

// GoogleTest builds a new fixture object for each test, so dir starts fresh every time, while the
// global lists live on and have to be reset by hand.
class ForumFiles : public ::testing::Test {
 protected:
  // The host is put in the list, given the temporary directory and made current before any forum
  // call, because the path of FORUMS.DB follows from it. If setting the directory fails, the fatal
  // assertion keeps the test body from running.
  void SetUp() override {
    ClearHostNodes();
    HostRecord& host = HostList().emplace_back();
    ASSERT_TRUE(host.SetHostDir(dir.path()));
    SetCurrentHost(&host);
    ClearForumNodes();
    SetShowLoadErrors(false);
    ClearReportedMessages();
  }
  // Runs before dir is destroyed, so the global lists are emptied while the directory they were
  // loaded from still exists.
  void TearDown() override {
    ClearForumNodes();
    ClearHostNodes();
    SetShowLoadErrors(false);
  }

  // The seed depends only on i, so a later call with the same arguments rebuilds identical bytes;
  // tests use this to compare a saved record with a regenerated one. IsDefault is set explicitly
  // because the noise would otherwise decide which forums count as default.
  static ForumRecord Forum(int i, bool isDefault = false) {
    ForumRecord rec = NoisyRecord<ForumRecord>(200 + i);
    rec.SetIsDefault(isDefault);
    rec.SetForumId("F" + std::to_string(i));
    rec.SetTitle("Forum " + std::to_string(i));
    return rec;
  }
  // Concatenates the images of forums 0 to count - 1. The default index of -1 matches none of
  // them, so the file then has no default forum.
  std::string Fixture(int count, int defaultIndex = -1) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += RawOf(Forum(i, i == defaultIndex));
    return bytes;
  }
  // Record 2, for example, starts at byte 1280. An index beyond the end of the file makes substr
  // throw, so callers ask only for records they know to be there.
  std::string RecordInFile(int index) { return dir.Read("FORUMS.DB").substr(640 * index, 640); }
  TempDir dir;
};

TEST_F(ForumFiles, LoadTakesTheLastDefault) {
  std::string bytes = RawOf(Forum(0, true)) + RawOf(Forum(1)) + RawOf(Forum(2, true));
  dir.Write("FORUMS.DB", bytes);
  ASSERT_TRUE(LoadForums());
  ASSERT_EQ(ForumNodeList().size(), 3u);
  ASSERT_NE(CurrentForum(), nullptr);
  EXPECT_EQ(CurrentForum()->ForumId(), "F2");
  // After a load each node's record index equals its place in the file, counted from 0. Saving a
  // single record depends on this number.
  int64_t i = 0;
  for (const ForumNode& n : ForumNodeList()) EXPECT_EQ(n.RecordIndex(), i++);
  EXPECT_EQ(ForumsPath(), dir / "FORUMS.DB");
}

TEST_F(ForumFiles, FailedLoadsLeaveAnEmptyListOrThePartBeforeTheFault) {
  // The default is F1 here and F0 in the next file, so a current forum left over from this load
  // could not pass for the result of the failed one.
  dir.Write("FORUMS.DB", Fixture(2, 1));
  ASSERT_TRUE(LoadForums());
  SetShowLoadErrors(true);
  // A trailing partial record: the whole records stay.
  dir.Write("FORUMS.DB", Fixture(2, 0) + "tail");
  // The file is 1284 bytes long: two whole records of 640 and four bytes that make no third. The
  // load returns false but keeps both forums and still selects the default.
  EXPECT_FALSE(LoadForums());
  EXPECT_EQ(ForumNodeList().size(), 2u);
  ASSERT_NE(CurrentForum(), nullptr);
  EXPECT_EQ(CurrentForum()->ForumId(), "F0");
  // A missing file: nothing is left, no current forum.
  std::remove((dir / "FORUMS.DB").c_str());
  EXPECT_FALSE(LoadForums());
  EXPECT_TRUE(ForumNodeList().empty());
  EXPECT_EQ(CurrentForum(), nullptr);
  EXPECT_EQ(ReportedMessages(),
            (std::vector<std::string>{"Error 100 reading Forums file", "Error 2 opening Forums file"}));
  // No current host: an empty list, nothing reported.
  dir.Write("FORUMS.DB", Fixture(2));
  // The file is in place and whole again, so a missing or short file cannot explain the failure
  // that follows.
  SetCurrentHost(nullptr);
  EXPECT_FALSE(LoadForums());
  EXPECT_TRUE(ForumNodeList().empty());
  // The count still stands at the two messages from the earlier failures, which shows that this
  // one added none.
  EXPECT_EQ(ReportedMessages().size(), 2u);
}

TEST_F(ForumFiles, RecordGoesBackToItsOwnPlace) {
  const std::string original = Fixture(3);
  dir.Write("FORUMS.DB", original);
  ASSERT_TRUE(LoadForums());
  ForumNode* f1 = FindForum("F1");
  ASSERT_NE(f1, nullptr);
  ASSERT_TRUE(SaveForumRecord(f1));
  EXPECT_EQ(dir.Read("FORUMS.DB"), original);  // unchanged bytes stay as they were

  // A forum added in memory at the head shifts no record; it is never written.
  ForumNode& added = ForumNodeList().emplace_front();
  // The new node pushes F1 from second to third place in the list. F1 must still be saved as
  // record 1, so the save has to go by the stored index and not by list position.
  added.SetForumId("NEWONE");
  f1->SetPendingFlags(0);
  f1->SetPassPending(false);
  ASSERT_TRUE(SaveForumRecord(f1));
  // The cast makes RawOf work on the plain record and not on the node type derived from it.
  EXPECT_EQ(RecordInFile(1), RawOf(static_cast<const ForumRecord&>(*f1)));
  EXPECT_EQ(RecordInFile(0), original.substr(0, 640));
  EXPECT_EQ(RecordInFile(2), original.substr(1280, 640));
  EXPECT_FALSE(SaveForumRecord(&added));
  EXPECT_EQ(dir.Read("FORUMS.DB").size(), 3u * 640);

  // Removing a forum from the list in memory does not move the others.
  ForumNodeList().remove_if([](const ForumNode& n) { return n.ForumId() == "F0"; });
  ForumNode* f2 = FindForum("F2");
  f2->SetTitle("Renamed");
  ASSERT_TRUE(SaveForumRecord(f2));
  EXPECT_EQ(RecordInFile(2), RawOf(static_cast<const ForumRecord&>(*f2)));
  // Taking F0 out of the list does not touch its record in the file, because saving one record
  // rewrites just that record's place.
  EXPECT_EQ(RecordInFile(0), original.substr(0, 640));
}

TEST_F(ForumFiles, SaveRecordRefusals) {
  dir.Write("FORUMS.DB", Fixture(3));
  ASSERT_TRUE(LoadForums());
  // Holds a copy of a listed forum and a valid index 0, so only its not being in the list can make
  // the save refuse it.
  ForumNode outsider(ForumNodeList().front(), 0);
  EXPECT_FALSE(SaveForumRecord(&outsider));  // not a node of the list
  EXPECT_FALSE(SaveForumRecord(nullptr));
  // The file was cut short since the load: no record past its end.
  dir.Write("FORUMS.DB", Fixture(1));
  ForumNode* last = FindForum("F2");
  // F2 belongs at byte 1280 but the file now ends at 640. Writing there would leave a gap where
  // record 1 should be, so the save refuses and the size stays the same.
  EXPECT_FALSE(SaveForumRecord(last));
  EXPECT_EQ(dir.Read("FORUMS.DB").size(), 640u);
  // Record 1 of a one-record file lands at its end, as a seek to the end allows.
  EXPECT_TRUE(SaveForumRecord(FindForum("F1")));
  EXPECT_EQ(dir.Read("FORUMS.DB").size(), 1280u);
  SetCurrentHost(nullptr);
  EXPECT_FALSE(SaveForumRecord(FindForum("F1")));
}

TEST_F(ForumFiles, SaveListRewritesAndRenumbers) {
  dir.Write("FORUMS.DB", Fixture(3));
  ASSERT_TRUE(LoadForums());
  // With F0 gone and F9 appended, the list is F1, F2, F9. The full save writes them as records 0,
  // 1 and 2, so the old indexes no longer hold.
  ForumNodeList().remove_if([](const ForumNode& n) { return n.ForumId() == "F0"; });
  ForumNode& fresh = ForumNodeList().emplace_back();
  fresh.SetForumId("F9");
  ASSERT_TRUE(SaveForumList());
  std::string bytes = dir.Read("FORUMS.DB");
  ASSERT_EQ(bytes.size(), 3u * 640);
  EXPECT_EQ(bytes.substr(0, 640), RawOf(Forum(1)));
  EXPECT_EQ(bytes.substr(640, 640), RawOf(Forum(2)));
  // A node created in memory gets its place in the file from the full save. From then on it can be
  // saved alone, which is refused for an added forum that was never written.
  EXPECT_EQ(fresh.RecordIndex(), 2);
  fresh.SetTitle("Later");
  ASSERT_TRUE(SaveForumRecord(&fresh));
  EXPECT_EQ(RecordInFile(2), RawOf(static_cast<const ForumRecord&>(fresh)));
  // An atomic rewrite: a failing write keeps the old file.
  testutil::FileSizeLimit limit(1000);
  // The list needs 1920 bytes and the limit of 1000 falls inside the second record. Were the limit
  // not in force, the save would succeed and the test would fail for the wrong reason. It lasts
  // until the end of the test.
  ASSERT_TRUE(limit.ok());
  const std::string before = dir.Read("FORUMS.DB");
  EXPECT_FALSE(SaveForumList());
  EXPECT_EQ(dir.Read("FORUMS.DB"), before);
}

TEST_F(ForumFiles, FindingForums) {
  dir.Write("FORUMS.DB", Fixture(2));
  ASSERT_TRUE(LoadForums());
  ForumNode& lower = ForumNodeList().emplace_back();
  lower.SetForumId("PROGRAMMING");
  EXPECT_NE(FindForum("F1"), nullptr);
  EXPECT_EQ(FindForum("f1"), nullptr);  // letter case counts
  EXPECT_EQ(FindForum("F"), nullptr);
  // The lookup by path accepts the first eight characters of a longer id, the length of a DOS base
  // name, while FindForum wants the whole id, as the failed search for F shows.
  EXPECT_EQ(FindForumByPath("PROGRAMM"), &lower);
  EXPECT_EQ(FindForumByPath("F0"), FindForum("F0"));
  EXPECT_EQ(FindForumByPath("NOPE"), nullptr);
}

TEST_F(ForumFiles, PickTexts) {
  dir.Write("FORUMS.DB", Fixture(2));
  ASSERT_TRUE(LoadForums());
  const std::string none = std::string(15, ' ') + "** NONE **" + std::string(15, ' ');
  // Pick numbers count from 1, so with two forums both 0 and 3 are out of range and give the
  // placeholder. That text is 15 + 10 + 15 = 40 characters wide.
  EXPECT_EQ(ForumPickText(1), "Forum 0");
  EXPECT_EQ(ForumPickText(2), "Forum 1");
  EXPECT_EQ(ForumPickText(3), none);
  EXPECT_EQ(ForumPickText(0), none);
  EXPECT_EQ(none.size(), 40u);
}

TEST_F(ForumFiles, PendingBitsLeaveTheOthers) {
  ForumRecord rec;
  rec.SetPendingFlags(0x8001);  // reserved bits set by someone else
  // The two flags add 84h to 8001h, giving 8085h. Clearing the replies flag takes away 04h and
  // leaves 8081h, with the uploads flag and both foreign bits intact.
  SetForumPending(&rec, kPendingReplies | kPendingUploads);
  EXPECT_EQ(rec.PendingFlags(), 0x8085);
  ClearForumPending(&rec, kPendingReplies);
  EXPECT_EQ(rec.PendingFlags(), 0x8081);
  ClearForumPending(&rec, kPendingDeletes);  // not set: no change
  EXPECT_EQ(rec.PendingFlags(), 0x8081);
  // Nothing is compared here: the call passes if it returns without touching the null record.
  ClearForumPending(nullptr, kPendingReplies);
}

TEST_F(ForumFiles, ForumsChangedKeepsTheCurrentForumById) {
  dir.Write("FORUMS.DB", Fixture(3, 0));
  ASSERT_TRUE(LoadForums());
  // The file's default is F0, so choosing F2 separates keeping the user's forum from merely taking
  // the default again after the reload.
  SetCurrentForum(FindForum("F2"));
  // Maintenance wrote the list in another order.
  dir.Write("FORUMS.DB", RawOf(Forum(2)) + RawOf(Forum(0, true)));
  ForumsChanged();
  ASSERT_NE(CurrentForum(), nullptr);
  EXPECT_EQ(CurrentForum()->ForumId(), "F2");
  // F2 was record 2 and is now first in the file. The current forum must carry the new index, or a
  // later save would write to the wrong place.
  EXPECT_EQ(CurrentForum()->RecordIndex(), 0);
  // A current forum that is gone gives way to the default.
  dir.Write("FORUMS.DB", RawOf(Forum(0, true)));
  ForumsChanged();
  ASSERT_NE(CurrentForum(), nullptr);
  EXPECT_EQ(CurrentForum()->ForumId(), "F0");
}

}  // namespace
}  // namespace kv
