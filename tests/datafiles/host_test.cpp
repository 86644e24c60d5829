/*
 * Checks how host records lie in their 511-byte form and how the host list travels between memory
 * and HOSTS.DB in the data directory. The fixture points that directory at a temporary one, and
 * the tests write record images there, load them, and compare the list, the current host, the
 * reported messages or the saved bytes. Saving works on the whole list, so the tests look at what
 * a change, a failure or an empty list does to the file as a unit. The list, the data directory
 * and the message log are shared by the process and are reset before each file test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "datafiles/data_files.h"
#include "datafiles/fixtures.h"
#include "datafiles/host_database.h"
#include "platform/dos/files.h"
#include "shared/config/config.h"
#include "shared/config/report.h"
#include "shared/scrambler.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::NoisyRecord;
using testutil::RawOf;
using testutil::TempDir;

// The slots are pairs of a flag byte and a 13-byte script name, 14 bytes apart. Slot 0 starts at
// 315, so slot 7 starts at 315 + 7 * 14 = 413 and its script at 414.
TEST(HostLayout, FieldsSitAtTheirOffsets) {
  const testutil::FieldPlace expected[] = {
      {"IsDefault", 0, 1},       {"NetworkKind", 1, 1},    {"ComPort", 2, 1},          {"LineSpeed", 3, 4},
      {"HostName", 7, 41},       {"PhoneNumber", 48, 41},  {"UserId", 89, 16},         {"Password", 105, 21},
      {"UserName", 126, 32},     {"ResetModem", 158, 1},   {"ToneDial", 159, 1},       {"HardwareFlow", 160, 1},
      {"PrePassScript", 161, 13}, {"PostPassScript", 174, 13}, {"MailFirst", 187, 1},  {"AppendMail", 188, 1},
      {"ComAddressOption", 190, 1}, {"DialWait", 191, 1},  {"SettleDelay", 192, 1},    {"SoftwareFlow", 193, 1},
      {"DialPrefix", 194, 41},   {"HostDir", 235, 79},     {"SaveSentMail", 314, 1},   {"Slot0Pending", 315, 1},
      {"Slot0Script", 316, 13},  {"Slot7Pending", 413, 1}, {"Slot7Script", 414, 13},   {"AskBinaryMail", 427, 1},
      {"DownloadDir", 428, 80},  {"AlwaysSaveSentMail", 508, 1}, {"GetWhatsNew", 510, 1},
  };
  ASSERT_NO_FATAL_FAILURE(testutil::ExpectFieldPlaces(HostFields(), expected));
  EXPECT_EQ(testutil::TilingProblem(HostFields(), 511), "");
  EXPECT_EQ(HostRecord::kSize, 511u);
}

TEST(HostLayout, EachAccessorWritesOnlyItsField) {
  // Slot accessors take a slot number, and the field names show which one each constant stands
  // for: kSlotTrend must land in slot 3 and kSlotUserService in slot 7. The line speed is negative
  // because -2 has bits set in all four bytes of a 32-bit number.
  const testutil::SetterCase<HostRecord> cases[] = {
      {"IsDefault", [](HostRecord& r) { r.SetIsDefault(true); }},
      {"NetworkKind", [](HostRecord& r) { r.SetNetworkKind(3); }},
      {"ComPort", [](HostRecord& r) { r.SetComPort(2); }},
      {"LineSpeed", [](HostRecord& r) { r.SetLineSpeed(-2); }},
      {"HostName", [](HostRecord& r) { r.SetHostName("H"); }},
      {"PhoneNumber", [](HostRecord& r) { r.SetPhoneNumber("5"); }},
      {"UserId", [](HostRecord& r) { r.SetUserId("7"); }},
      {"Password", [](HostRecord& r) { r.SetPassword("pw"); }},
      {"UserName", [](HostRecord& r) { r.SetUserName("U"); }},
      {"ResetModem", [](HostRecord& r) { r.SetResetModem(true); }},
      {"ToneDial", [](HostRecord& r) { r.SetToneDial(true); }},
      {"HardwareFlow", [](HostRecord& r) { r.SetHardwareFlow(true); }},
      {"PrePassScript", [](HostRecord& r) { r.SetPrePassScript("A.SCR"); }},
      {"PostPassScript", [](HostRecord& r) { r.SetPostPassScript("B.SCR"); }},
      {"MailFirst", [](HostRecord& r) { r.SetMailFirst(true); }},
      {"AppendMail", [](HostRecord& r) { r.SetAppendMail(true); }},
      {"ComAddressOption", [](HostRecord& r) { r.SetComAddressOption(1); }},
      {"DialWait", [](HostRecord& r) { r.SetDialWait(60); }},
      {"SettleDelay", [](HostRecord& r) { r.SetSettleDelay(2); }},
      {"SoftwareFlow", [](HostRecord& r) { r.SetSoftwareFlow(true); }},
      {"DialPrefix", [](HostRecord& r) { r.SetDialPrefix("DT"); }},
      {"HostDir", [](HostRecord& r) { r.SetHostDir("/h"); }},
      {"SaveSentMail", [](HostRecord& r) { r.SetSaveSentMail(true); }},
      {"Slot3Pending", [](HostRecord& r) { r.SetSlotPending(kSlotTrend, true); }},
      {"Slot3Script", [](HostRecord& r) { r.SetSlotScript(kSlotTrend, "T.SCR"); }},
      {"Slot7Pending", [](HostRecord& r) { r.SetSlotPending(kSlotUserService, true); }},
      {"Slot7Script", [](HostRecord& r) { r.SetSlotScript(kSlotUserService, "U.SCR"); }},
      {"AskBinaryMail", [](HostRecord& r) { r.SetAskBinaryMail(true); }},
      {"DownloadDir", [](HostRecord& r) { r.SetDownloadDir("/dl"); }},
      {"AlwaysSaveSentMail", [](HostRecord& r) { r.SetAlwaysSaveSentMail(1); }},
      {"GetWhatsNew", [](HostRecord& r) { r.SetGetWhatsNew(true); }},
  };
  ASSERT_NO_FATAL_FAILURE(testutil::ExpectSettersWriteOnlyTheirField<HostRecord>(HostFields(), cases));
}

TEST(HostLayout, PasswordIsStoredScrambled) {
  // Removes a value inherited from the environment, so that the result does not depend on the
  // shell the tests run in.
  unsetenv("KV_SCRAMBLE_KEY");
  HostRecord rec;
  ASSERT_TRUE(rec.SetPassword("secret"));
  EXPECT_EQ(rec.Password(), "secret");
  EXPECT_EQ(rec.Data()[105], 6);  // the length byte is not scrambled
  EXPECT_EQ(rec.ScrambledPassword(), TextScrambler("secret"));
  // Searches the entire raw record, so a plain copy of the password left in any other field would
  // be found as well.
  EXPECT_EQ(RawOf(rec).find("secret"), std::string::npos);
  // The field is 21 bytes wide and its first byte is the length, which leaves room for 20
  // characters. A text of 21 is refused outright, not cut, and the earlier password stays.
  EXPECT_FALSE(rec.SetPassword(std::string(21, 'p')));
  EXPECT_EQ(rec.Password(), "secret");
  ASSERT_TRUE(rec.SetPassword(""));
  EXPECT_EQ(rec.Data()[105], 0);
}

class HostFiles : public ::testing::Test {
 protected:
  // The data directory is set before anything is loaded, since the path of HOSTS.DB is built from
  // it. The list is cleared because hosts from an earlier test would otherwise still be in it.
  void SetUp() override {
    SetDataDirectory(dir.path());
    ClearHostNodes();
    SetShowLoadErrors(false);
    ClearReportedMessages();
  }
  void TearDown() override { SetShowLoadErrors(false); }

  // Hosts named A, B, C...; the ones in defaults have IsDefault set.
  std::string Fixture(int count, std::initializer_list<int> defaults = {}) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      HostRecord rec = NoisyRecord<HostRecord>(100 + i);
      // The noise leaves a nonzero first byte in nearly every record, which would mark almost all
      // hosts as default, so the flag is cleared before the chosen ones are set.
      rec.SetIsDefault(false);
      for (int d : defaults) {
        if (d == i) rec.Data()[0] = 0x80;  // any nonzero byte marks it
      }
      // The name is one letter counted from A, so host 2 is C. The tests identify hosts by these
      // letters.
      rec.SetHostName(std::string(1, static_cast<char>('A' + i)));
      bytes += RawOf(rec);
    }
    return bytes;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const HostRecord& h : HostList()) out.push_back(h.HostName());
    return out;
  }
  TempDir dir;
};

// The cases run one after another on the same global list, so each load also has to replace what
// the previous one left. The last shows this: its single byte gives no host, and both A and B and
// the current host from the case before must be gone.
TEST_F(HostFiles, LoadCases) {
  struct Case {
    std::string bytes;
    bool result;
    std::vector<std::string> names;
    const char* current;  // nullptr: no current host
  } cases[] = {
      {"", true, {}, nullptr},
      {Fixture(3), true, {"A", "B", "C"}, nullptr},
      {Fixture(3, {0, 2}), true, {"A", "B", "C"}, "C"},
      {Fixture(3, {1}), true, {"A", "B", "C"}, "B"},
      {Fixture(2, {0}) + "partial", false, {"A", "B"}, "A"},
      {"x", false, {}, nullptr},
  };
  for (const auto& c : cases) {
    dir.Write("HOSTS.DB", c.bytes);
    EXPECT_EQ(LoadHosts(), c.result) << c.bytes.size();
    EXPECT_EQ(Names(), c.names) << c.bytes.size();
    if (c.current) {
      // Stops the test before the next line would go through a null pointer.
      ASSERT_NE(CurrentHost(), nullptr);
      EXPECT_EQ(CurrentHost()->HostName(), c.current);
    } else {
      EXPECT_EQ(CurrentHost(), nullptr);
    }
  }
  // Two of the cases fail to load, yet neither leaves a message, because SetUp turned the
  // reporting off.
  EXPECT_TRUE(ReportedMessages().empty());  // the switch is off
}

// Hosts differ from forums here: a missing HOSTS.DB makes the load fail but keeps the list and the
// current host, whereas a missing FORUMS.DB empties the forum list.
TEST_F(HostFiles, MissingFileKeepsTheListAsItWas) {
  dir.Write("HOSTS.DB", Fixture(2, {1}));
  ASSERT_TRUE(LoadHosts());
  std::remove((dir / "HOSTS.DB").c_str());
  EXPECT_FALSE(LoadHosts());
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
  ASSERT_NE(CurrentHost(), nullptr);
  EXPECT_EQ(CurrentHost()->HostName(), "B");
}

TEST_F(HostFiles, LoadErrorsAreReportedOnlyWhileTheSwitchIsOn) {
  SetShowLoadErrors(true);
  // The temporary directory has no HOSTS.DB yet, which gives the first message. The second comes
  // from the 512-byte file written next, one byte longer than a record.
  EXPECT_FALSE(LoadHosts());
  dir.Write("HOSTS.DB", Fixture(1) + "x");
  EXPECT_FALSE(LoadHosts());
  EXPECT_EQ(ReportedMessages(),
            (std::vector<std::string>{"Error 2 opening Hosts file", "Error 100 reading Hosts file"}));
}

// More hosts than a list can count, or no file at all: refused before a
// record is read, as the load reports such failures.
TEST_F(HostFiles, WhatNoListCanHoldIsRefusedUnread) {
  SetShowLoadErrors(true);
  {
    std::FILE* f = std::fopen((dir / "HOSTS.DB").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Setting the length with ftruncate gives a file one record too long without writing its
    // contents. The cast comes first so that the product is computed at least as wide as off_t.
    ASSERT_EQ(::ftruncate(fileno(f), static_cast<off_t>(HostRecord::kSize) * (kMaxListRecords + 1)), 0);
    std::fclose(f);
  }
  EXPECT_FALSE(LoadHosts());
  EXPECT_TRUE(HostList().empty());
  // The file has to go first, because mkdir fails when the name is already taken. A directory of
  // that name exists but cannot be read as a file, which is a different failure from a missing
  // one.
  std::remove((dir / "HOSTS.DB").c_str());
  ASSERT_EQ(::mkdir((dir / "HOSTS.DB").c_str(), 0755), 0);
  EXPECT_FALSE(LoadHosts());
  EXPECT_EQ(ReportedMessages(),
            (std::vector<std::string>{"Not enough memory to load Hosts file", "Error 5 opening Hosts file"}));
}

TEST_F(HostFiles, FindsALowerCaseFileName) {
  dir.Write("hosts.db", Fixture(1, {0}));
  ASSERT_TRUE(LoadHosts());
  CurrentHost()->SetGetWhatsNew(true);
  ASSERT_TRUE(SaveHosts());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  // File names are case-sensitive on Linux, so saving under the upper-case name would leave a
  // second file beside the first. The single entry also shows that no temporary file remains after
  // the save.
  EXPECT_EQ(names, std::vector<std::string>{"hosts.db"});
  EXPECT_EQ(static_cast<uint8_t>(dir.Read("hosts.db")[510]), 1);
}

TEST_F(HostFiles, SaveRoundTripIsByteIdentical) {
  const std::string original = Fixture(4, {2});
  dir.Write("HOSTS.DB", original);
  ASSERT_TRUE(LoadHosts());
  ASSERT_TRUE(SaveHosts());
  // Bytes that belong to no named field hold noise too, so equality shows that the load and the
  // save carry them along unchanged.
  EXPECT_EQ(dir.Read("HOSTS.DB"), original);
  // A change reaches only its own bytes.
  CurrentHost()->SetSlotPending(kSlotAwm, true);
  ASSERT_TRUE(SaveHosts());
  std::string after = dir.Read("HOSTS.DB");
  ASSERT_EQ(after.size(), original.size());
  // Host C is the default and therefore the current one, and its record starts at 2 * 511 = 1022.
  // Slot 0 lies at 315 and each slot takes 14 bytes, so the flag of slot 1 is byte 1022 + 315 + 14
  // = 1351.
  EXPECT_EQ(after[2 * 511 + 315 + 14], 1);
  for (size_t i = 0; i < after.size(); ++i) {
    if (i != 2 * 511 + 315 + 14) {
      EXPECT_EQ(after[i], original[i]) << i;
    }
  }
}

TEST_F(HostFiles, NewFileIsPrivateAndAnOldModeIsKept) {
  HostList().emplace_back().SetHostName("New");
  ASSERT_TRUE(SaveHosts());
  struct stat st {};
  ASSERT_EQ(stat((dir / "HOSTS.DB").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions. A new file is for its owner
  // alone; after the chmod below, a save must keep 0640 and not fall back to 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  chmod((dir / "HOSTS.DB").c_str(), 0640);
  ASSERT_TRUE(SaveHosts());
  ASSERT_EQ(stat((dir / "HOSTS.DB").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(HostFiles, SavingAnEmptyListDeletesTheFile) {
  dir.Write("HOSTS.DB", Fixture(1));
  ASSERT_TRUE(LoadHosts());
  ClearHostNodes();
  EXPECT_TRUE(SaveHosts());
  EXPECT_FALSE(FileExists(dir / "HOSTS.DB"));
  // The list is still empty but there is no file left to delete, and that makes the second save
  // report failure.
  EXPECT_FALSE(SaveHosts());
}

TEST_F(HostFiles, FailedSaveLeavesTheOldFile) {
  const std::string original = Fixture(2);
  dir.Write("HOSTS.DB", original);
  ASSERT_TRUE(LoadHosts());
  HostList().front().SetHostName("Changed");
  // Two hosts need 1022 bytes, so a limit of 600 stops the save inside the second record. The
  // original file is written before the limit starts, as the limit holds for every write of the
  // process.
  testutil::FileSizeLimit limit(600);
  ASSERT_TRUE(limit.ok());
  EXPECT_FALSE(SaveHosts());
  EXPECT_EQ(dir.Read("HOSTS.DB"), original);
}

TEST_F(HostFiles, InitTakesTheDataDirectoryFromTheConfiguration) {
  dir.Write("HOSTS.DB", Fixture(2, {0}));
  // Starts from a fresh configuration, so settings left by an earlier test cannot take part.
  Config() = ConfigRecord();
  ASSERT_TRUE(Config().SetDataDir(dir.path()));
  InitHostDatabase();
  EXPECT_EQ(DataDirectory(), dir.path());
  EXPECT_EQ(HostList().size(), 2u);
  ASSERT_NE(CurrentHost(), nullptr);
  EXPECT_EQ(CurrentHost()->HostName(), "A");

  // With an empty DataDir the data lives in the current directory.
  TempDir other;
  // The working directory belongs to the whole process, so it is remembered here and restored
  // below, before the second temporary directory is destroyed.
  const std::string cwd = CurrentDirectory();
  ASSERT_EQ(ChangeDirectory(other.path()), 0);
  Config().SetDataDir("");
  InitHostDatabase();
  EXPECT_EQ(DataDirectory(), CurrentDirectory());
  // The new directory has no HOSTS.DB, and LoadHosts alone would then keep A and B. That the list
  // is empty shows that initialising also drops the hosts loaded before.
  EXPECT_TRUE(HostList().empty());
  EXPECT_EQ(HostsPath(), AddDirSep(CurrentDirectory()) + "HOSTS.DB");
  ChangeDirectory(cwd);
  SetDataDirectory("");
  EXPECT_EQ(HostsPath(), "HOSTS.DB");
}

}  // namespace
}  // namespace kv
