/*
 * Checks the 512-byte configuration record byte by byte and follows it to disk and back. The
 * record, the live colour sets, the paths and the message log are shared by the whole process, so
 * the fixture resets them before each of its tests. The usual path is LocateConfig to choose the
 * file, ReadConfig to fill the record and live sets 1 and 2, then WriteConfig to put those sets
 * back and save. A failed save shows up as a reported message, while a short file is refused
 * without touching memory.
 */
#include "shared/config/config.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <random>

#include "platform/dos/files.h"
#include "shared/config/report.h"
#include "testutil/record_layout.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::TempDir;

// The standard fixes what mt19937 yields for a seed, so the same seed gives the same 512 bytes on
// each run. Such bytes also fill the places no accessor reaches, which is what the round-trip test
// needs.
std::string Bytes512(uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(512, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

std::string RecordBytes(const ConfigRecord& rec) {
  return std::string(reinterpret_cast<const char*>(rec.Data()), ConfigRecord::kSize);
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config() = ConfigRecord();
    ResetLiveColourSets();
    ClearReportedMessages();
    SetMessageReporter({});
    SetHomeDir(home.path());
    SetStartDir(start.path());
    SetConfigPath(std::string(kConfigFileName));
    // A bare ConfigPath names the current directory: keep it inside the test's own folder.
    savedDir_ = CurrentDirectory();
    ChangeDirectory(start.path());
  }
  // gtest calls this before it destroys the fixture, so the process has left the start folder
  // before that TempDir goes away.
  void TearDown() override { ChangeDirectory(savedDir_); }
  TempDir start, home;
  std::string savedDir_;
};

// A text field takes one length byte plus its longest text: DataDir has 81 bytes for 80
// characters. A colour set is 31 pairs of two bytes, 62 in all, and the second one ends at 450 +
// 62 = 512.
TEST(ConfigLayout, FieldsSitAtTheirOffsetsAndCoverTheRecord) {
  const testutil::FieldPlace expected[] = {
      {"DataDir", 0, 81},        {"PrinterPort", 81, 1},      {"PrinterSetup", 82, 21},
      {"FormFeedAfter", 103, 1}, {"PrinterCheck", 104, 1},    {"VideoAdapter", 105, 1},
      {"GifDisplayOption", 106, 1}, {"MonoDisplay", 107, 1},  {"ExtendedLines", 108, 1},
      {"PrinterReset", 110, 21}, {"MailWaiting", 136, 1},     {"MailReceived", 141, 1},
      {"FirstPassMade", 142, 1}, {"GifDir", 143, 81},         {"BlockMouseCursor", 224, 1},
      {"NewSessionLog", 225, 1}, {"SoundOn", 226, 1},         {"ConfirmExit", 227, 1},
      {"ScrollbackOn", 228, 1},  {"BriefLogOn", 229, 1},      {"EditBufferSize", 230, 2},
      {"ColourSet1", 388, 62},   {"ColourSet2", 450, 62},
  };
  ASSERT_NO_FATAL_FAILURE(testutil::ExpectFieldPlaces(ConfigFields(), expected));
  EXPECT_EQ(testutil::TilingProblem(ConfigFields(), ConfigRecord::kSize), "");
}

TEST(ConfigLayout, AccessorsWriteTheirOwnBytes) {
  ConfigRecord rec;
  rec.SetPrinterPort(5);
  rec.SetFormFeedAfter(true);
  rec.SetPrinterCheck(4);
  rec.SetVideoAdapter(10);
  rec.SetGifDisplayOption(7);
  rec.SetMonoDisplay(true);
  rec.SetExtendedLines(true);
  rec.SetMailWaiting(true);
  rec.SetMailReceived(true);
  rec.SetFirstPassMade(true);
  rec.SetBlockMouseCursor(true);
  rec.SetNewSessionLog(true);
  rec.SetSoundOn(true);
  rec.SetConfirmExit(true);
  rec.SetScrollbackOn(true);
  rec.SetBriefLogOn(true);
  rec.SetEditBufferSize(0x1234);
  ASSERT_TRUE(rec.SetDataDir("/d"));
  ASSERT_TRUE(rec.SetPrinterSetup("S"));
  ASSERT_TRUE(rec.SetPrinterReset("R"));
  ASSERT_TRUE(rec.SetGifDir("G"));
  const uint8_t* b = rec.Data();
  EXPECT_EQ(b[81], 5);
  EXPECT_EQ(b[103], 1);
  EXPECT_EQ(b[104], 4);
  EXPECT_EQ(b[105], 10);
  EXPECT_EQ(b[106], 7);
  for (size_t off : {107, 108, 136, 141, 142, 224, 225, 226, 227, 228, 229}) EXPECT_EQ(b[off], 1) << off;
  EXPECT_EQ(b[230], 0x34);
  EXPECT_EQ(b[231], 0x12);
  // Text is stored as a length byte and then its characters. In C++ a \x escape takes in all hex
  // digits that follow it, so the texts here begin with characters that are not hex digits.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 3), "\x02/d");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 82), 2), "\x01S");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 110), 2), "\x01R");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 143), 2), "\x01G");
  // Any nonzero byte reads as true.
  rec.Data()[226] = 0x80;
  EXPECT_TRUE(rec.SoundOn());
}

// A setter refuses the whole text and keeps the old value: 80 characters fill the 81-byte field
// beside the length byte, and 81 do not fit.
TEST(ConfigLayout, TooLongTextIsRefusedNotCut) {
  ConfigRecord rec;
  ASSERT_TRUE(rec.SetDataDir(std::string(80, 'a')));
  EXPECT_FALSE(rec.SetDataDir(std::string(81, 'b')));
  EXPECT_EQ(rec.DataDir(), std::string(80, 'a'));
  EXPECT_FALSE(rec.SetPrinterSetup(std::string(21, 'x')));
  EXPECT_EQ(rec.PrinterSetup(), "");
}

TEST(ColourSets, BuiltinValuesAndPairs) {
  const char* hex[3] = {
      "0E 07 0C 0F 03 07 1B 70 08 07 4F 70 1E 0F 1E 0F 17 07 30 07 30 07 38 07 07 07 70 07 70 07 4F 0F "
      "5F 70 0F 0F 70 70 07 07 2F 0F 17 07 1F 0F 1F 0F 2F 70 1F 0F 1F 0F 1B 70 1E 09 5F 70 4E 70",
      "1B 0F 1C 0F 13 07 1F 70 08 07 4F 70 1E 07 1F 0F 18 07 1F 70 20 70 18 07 07 07 70 07 70 07 3E 0F "
      "4F 70 0F 0F 70 70 07 07 20 70 17 07 1F 09 1F 07 2F 70 1F 0F 1E 02 4F 70 20 09 5F 70 4E 70",
      "4F 07 40 0F 4E 07 4F 70 08 07 4A 70 4A 0F 4E 0F 48 07 4E 07 4F 07 48 07 07 07 70 07 70 07 3E 0F "
      "4F 70 0F 0F 70 70 07 07 2F 70 17 07 1F 0F 1F 0F 2F 70 1F 0F 1F 0F 1B 70 1E 09 5F 70 4E 70",
  };
  // Spoiling set 3 first makes the comparison below prove that the reset really restores it.
  LiveColourSet(3).SetPair(0, 0, 0);
  ResetLiveColourSets();
  for (int set = 1; set <= 3; ++set) {
    const ColourSet& cs = BuiltinColourSet(set);
    const std::string text = hex[set - 1];
    for (int k = 0; k < ColourSet::kPairs; ++k) {
      // A pair takes six characters of the text, so pair k has its colour byte at 6k and its mono
      // byte at 6k + 3. Pair 7 of set 2 starts at 42 and reads 1F 0F, the values checked again
      // below.
      EXPECT_EQ(cs.Colour(k), std::stoi(text.substr(6 * k, 2), nullptr, 16)) << set << "/" << k;
      EXPECT_EQ(cs.Mono(k), std::stoi(text.substr(6 * k + 3, 2), nullptr, 16)) << set << "/" << k;
    }
    EXPECT_EQ(LiveColourSet(set), cs);
  }
  EXPECT_EQ(BuiltinColourSet(2).Attribute(7, false), 0x1F);
  EXPECT_EQ(BuiltinColourSet(2).Attribute(7, true), 0x0F);
}

// Comparing the whole image also pins the bytes not listed here to zero. The edit buffer size is
// stored low byte first: 0xD0, 0x07 is 0x07D0, or 2000.
TEST_F(ConfigTest, DefaultRecordBytes) {
  ConfigRecord rec = DefaultConfigRecord("/data");
  std::string expect(512, '\0');
  expect.replace(0, 6, "\x05/data");
  expect[103] = 1;
  expect[104] = 2;
  expect[105] = '\xFF';
  expect[134] = 'L';
  expect[135] = 1;
  expect[230] = '\xD0';
  expect[231] = '\x07';
  for (int set = 1; set <= 2; ++set) {
    const ColourSet& cs = BuiltinColourSet(set);
    expect.replace(set == 1 ? 388 : 450, 62, reinterpret_cast<const char*>(cs.Data()), 62);
  }
  EXPECT_EQ(RecordBytes(rec), expect);
}

// With no file in either folder the start folder is chosen, the read fails without a message, and
// CreateConfig writes the defaults. The front-end step then sets NewSessionLog and saves; 2000 is
// already a permitted edit buffer size, so that flag is the one difference on disk.
TEST_F(ConfigTest, FirstStartCreatesTheFileInStartDir) {
  LocateConfig();
  EXPECT_EQ(ConfigPath(), start / "KIVRA.CFG");
  EXPECT_FALSE(ReadConfig());
  CreateConfig();
  ASSERT_TRUE(ReadConfig());
  PrepareConfigAtFrontEndStart();
  std::string bytes = start.Read("KIVRA.CFG");
  ConfigRecord expect = DefaultConfigRecord(start.path());
  expect.SetNewSessionLog(true);
  EXPECT_EQ(bytes, RecordBytes(expect));
  EXPECT_FALSE(FileExists(home / "KIVRA.CFG"));
  EXPECT_TRUE(ReportedMessages().empty());
}

TEST_F(ConfigTest, StartDirTooLongForDataDirIsReportedNotCut) {
  // This path has 91 characters and DataDir holds 80.
  SetStartDir("/" + std::string(90, 'x'));
  CreateConfig();
  EXPECT_EQ(Config().DataDir(), "");
  ASSERT_FALSE(ReportedMessages().empty());
  EXPECT_NE(ReportedMessages()[0].find("too long"), std::string::npos);
}

// The start folder wins when it has the file and also when neither folder has it; home is used
// just when it alone has the file.
TEST_F(ConfigTest, LocationRule) {
  struct Case {
    bool inStart, inHome;
    bool expectStart;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, true}, {false, false, true}};
  for (const auto& c : cases) {
    std::remove((start / "KIVRA.CFG").c_str());
    std::remove((home / "KIVRA.CFG").c_str());
    if (c.inStart) start.Write("KIVRA.CFG", "s");
    if (c.inHome) home.Write("KIVRA.CFG", "h");
    LocateConfig();
    EXPECT_EQ(ConfigPath(), (c.expectStart ? start : home) / "KIVRA.CFG") << c.inStart << c.inHome;
  }
}

TEST_F(ConfigTest, LocationRuleEdges) {
  // A directory of that name is not the file.
  ASSERT_EQ(MakeDirectory(start / "KIVRA.CFG"), 0);
  home.Write("KIVRA.CFG", "h");
  LocateConfig();
  EXPECT_EQ(ConfigPath(), home / "KIVRA.CFG");
  // A separator already there is not doubled; a lower-case name is found.
  home.Write("kivra.cfg", "h");
  std::remove((home / "KIVRA.CFG").c_str());
  SetHomeDir(home.path() + "/");
  LocateConfig();
  EXPECT_EQ(ConfigPath(), home / "kivra.cfg");
  // No directories at all: the bare name.
  SetStartDir("");
  SetHomeDir("");
  LocateConfig();
  EXPECT_EQ(ConfigPath(), "KIVRA.CFG");
}

// WriteConfig copies live sets 1 and 2 into the record. Both still equal what was read, so the
// file keeps all 512 bytes, and the change to set 3 leaves no trace.
TEST_F(ConfigTest, RoundTripKeepsEveryByte) {
  const std::string original = Bytes512(7);
  start.Write("KIVRA.CFG", original);
  LocateConfig();
  ASSERT_TRUE(ReadConfig());
  EXPECT_EQ(RecordBytes(Config()), original);
  EXPECT_EQ(LiveColourSet(1), ColourSet(AsBytes(original).subspan(388).first<62>()));
  EXPECT_EQ(LiveColourSet(2), ColourSet(AsBytes(original).subspan(450).first<62>()));
  // Set 3 is never stored.
  LiveColourSet(3).SetPair(0, 0x11, 0x22);
  WriteConfig();
  EXPECT_EQ(start.Read("KIVRA.CFG"), original);
  EXPECT_TRUE(ReportedMessages().empty());
}

TEST_F(ConfigTest, LiveSetsGoIntoTheRecordOnWrite) {
  LocateConfig();
  CreateConfig();
  LiveColourSet(1).SetPair(0, 0xAB, 0xCD);
  LiveColourSet(2).SetPair(30, 0x12, 0x34);
  WriteConfig();
  std::string bytes = start.Read("KIVRA.CFG");
  EXPECT_EQ(static_cast<uint8_t>(bytes[388]), 0xAB);
  EXPECT_EQ(static_cast<uint8_t>(bytes[389]), 0xCD);
  EXPECT_EQ(static_cast<uint8_t>(bytes[450 + 60]), 0x12);
  EXPECT_EQ(static_cast<uint8_t>(bytes[450 + 61]), 0x34);
}

TEST_F(ConfigTest, ShortFileLeavesMemoryAlone) {
  for (size_t len : {0, 1, 511}) {
    start.Write("KIVRA.CFG", Bytes512(3).substr(0, len));
    Config() = DefaultConfigRecord("/keep");
    ResetLiveColourSets();
    LocateConfig();
    EXPECT_FALSE(ReadConfig()) << len;
    EXPECT_EQ(RecordBytes(Config()), RecordBytes(DefaultConfigRecord("/keep"))) << len;
    EXPECT_EQ(LiveColourSet(1), BuiltinColourSet(1));
    EXPECT_EQ(LiveColourSet(2), BuiltinColourSet(2));
  }
  ConfigRecord rec;
  // The file from the last round is still there with 511 bytes, one short, and gives 100; a file
  // that does not exist gives 2.
  EXPECT_EQ(ReadConfigFile(start / "KIVRA.CFG", rec), 100);
  EXPECT_EQ(ReadConfigFile(start / "MISSING.CFG", rec), 2);
}

TEST_F(ConfigTest, OversizedFileReadsFirstRecordAndIsCutOnWrite) {
  const std::string first = Bytes512(11);
  start.Write("KIVRA.CFG", first + "trailing bytes");
  LocateConfig();
  ASSERT_TRUE(ReadConfig());
  EXPECT_EQ(RecordBytes(Config()), first);
  WriteConfig();
  EXPECT_EQ(start.Read("KIVRA.CFG"), first);
}

TEST_F(ConfigTest, WriteFailureIsShownAndMemoryKept) {
  SetConfigPath(start / "missing/KIVRA.CFG");
  Config().SetSoundOn(true);
  WriteConfig();
  ASSERT_EQ(ReportedMessages().size(), 1u);
  EXPECT_EQ(ReportedMessages()[0], "Error 3 saving configuration file");
  EXPECT_TRUE(Config().SoundOn());
  // An installed reporter receives the text instead of the log.
  std::string seen;
  SetMessageReporter([&](const std::string& t) { seen = t; });
  WriteConfig();
  // The reporter holds a reference to the local seen, so it must be removed before the test ends.
  SetMessageReporter({});
  EXPECT_EQ(seen, "Error 3 saving configuration file");
  EXPECT_EQ(ReportedMessages().size(), 1u);
}

TEST_F(ConfigTest, FailedWriteLeavesTheOldFile) {
  const std::string original = Bytes512(5);
  start.Write("KIVRA.CFG", original);
  LocateConfig();
  ASSERT_TRUE(ReadConfig());
  // The flip makes the record differ from the file, so a write that got through would show in the
  // last check.
  Config().SetSoundOn(!Config().SoundOn());
  // A file-size limit below one record makes every write of the file fail.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit tiny = old;
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  // Lowering just the soft limit lets it be raised again without privileges.
  tiny.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  WriteConfig();
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_EQ(ReportedMessages().size(), 1u);
  EXPECT_EQ(ReportedMessages()[0], "Error 101 saving configuration file");
  EXPECT_EQ(start.Read("KIVRA.CFG"), original);
}

TEST_F(ConfigTest, DeleteConfigRemovesOnlyTheFileInUse) {
  home.Write("KIVRA.CFG", "other");
  SetConfigPath(start / "KIVRA.CFG");
  CreateConfig();
  ASSERT_TRUE(FileExists(start / "KIVRA.CFG"));
  DeleteConfig();
  EXPECT_FALSE(FileExists(start / "KIVRA.CFG"));
  EXPECT_EQ(home.Read("KIVRA.CFG"), "other");
  DeleteConfig();  // already gone: nothing happens
  EXPECT_TRUE(ReportedMessages().empty());
}

// Sizes are forced into 2000 to 16000, both ends included: 1999 becomes 2000 and 16001 becomes
// 16000. The second read goes to the file, which shows that the step saves the result.
TEST_F(ConfigTest, FrontEndStartClampsTheEditBuffer) {
  struct Case {
    uint16_t stored, expect;
  } cases[] = {{0, 2000}, {100, 2000}, {1999, 2000}, {2000, 2000}, {5000, 5000},
               {16000, 16000}, {16001, 16000}, {20000, 16000}};
  SetConfigPath(start / "KIVRA.CFG");
  for (const auto& c : cases) {
    Config() = ConfigRecord();
    Config().SetEditBufferSize(c.stored);
    PrepareConfigAtFrontEndStart();
    EXPECT_EQ(Config().EditBufferSize(), c.expect) << c.stored;
    ConfigRecord onDisk;
    ASSERT_EQ(ReadConfigFile(ConfigPath(), onDisk), 0);
    EXPECT_EQ(onDisk.EditBufferSize(), c.expect);
    EXPECT_TRUE(onDisk.NewSessionLog());
  }
}

TEST(ConfigHome, KvcpathWinsOverTheProgramDirectory) {
  setenv("KVCPATH", "/opt/kivra", 1);
  EXPECT_EQ(HomeDirFromEnvironment(), "/opt/kivra");
  // An empty value counts as not set, so a fallback folder is returned, and it has to exist. The
  // value above is returned as given.
  setenv("KVCPATH", "", 1);
  std::string home = HomeDirFromEnvironment();
  EXPECT_FALSE(home.empty());
  EXPECT_TRUE(IsDirectory(home));
  unsetenv("KVCPATH");
}

}  // namespace
}  // namespace kv
