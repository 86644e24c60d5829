#include "passes/work_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv {
namespace {

TEST(WorkFiles, NamesFromTheForumsDirectoryAndId) {
  struct Case {
    std::string dir;
    std::string id;
    const char* ext;
    std::optional<std::string> name;
  } cases[] = {
      {"/f/ibm", "IBMNET", "GET", "/f/ibm/IBMNET.GET"},
      {"/f/ibm/", "IBMNET", "GET", "/f/ibm/IBMNET.GET"},            // the directory ends in "/"
      {"", "IBMNET", "MES", "IBMNET.MES"},                          // no directory: the current one
      {"/f", "  IBM NET  ", "DL", "/f/IBM NE.DL"},                  // 8 characters, then the ends trimmed
      {"/f", "LONGFORUMNAME", "REP", "/f/LONGFORU.REP"},             // the first 8 characters
      {"/f", "LONGFORUMOTHER", "REP", "/f/LONGFORU.REP"},            // ... so these two forums share
      {"/f", "IBM.NET", "GET", "/f/IBM.GET"},                        // a "." in the id: its extension is replaced
      {"/f/v1.2", "IBMNET", "GET", "/f/v1.2/IBMNET.GET"},            // a "." in the directory is not
      {"/f", "\tIBMNET\x01", "QS", "/f/IBMNET.QS"},                  // control characters trimmed too
      {"/f", "IBMNET", "S1234", "/f/IBMNET.S1234"},                  // the extension is never cut
      {"/f", "IBMNET", "S123", "/f/IBMNET.S123"},
      {"/f", "IBMNET", "AN100", "/f/IBMNET.AN100"},
      {"/f", "IBMNET", "AN10", "/f/IBMNET.AN10"},
      {"/f", "IBMNET", "S/../x", std::nullopt},                      // an extension never names a path
      {"/f", "a/b", "GET", "/f/a_b.GET"},                            // nor does the id
      {"/f", "..", "GET", "/f/__.GET"},
      {std::string(67, 'd'), "IBMNET", "GET", std::string(67, 'd') + "/IBMNET.GET"},  // 78 characters
      {std::string(68, 'd'), "IBMNET", "GET", std::string(68, 'd') + "/IBMNET.GET"},  // 79
      {std::string(69, 'd'), "IBMNET", "GET", std::nullopt},  // 80: never cut, refused
  };
  for (const Case& c : cases) {
    std::string base = WorkFileBase(c.dir, c.id);
    EXPECT_EQ(ForumWorkFile(base, c.ext), c.name) << '"' << c.dir << "\" \"" << c.id << "\" " << c.ext;
  }
}

TEST(WorkFiles, ResultExtensionsAndStems) {
  EXPECT_EQ(LibraryResultExt('S', "007"), "S7");
  EXPECT_EQ(LibraryResultExt('L', "0"), "L0");
  EXPECT_EQ(LibraryResultExt('U', "00"), "U0");
  EXPECT_EQ(LibraryResultExt('S', "12"), "S12");
  EXPECT_EQ(AnnouncementExt("100"), "AN100");
  EXPECT_EQ(WorkFileStem("/f/IBMNET.QS"), "IBMNET");
  EXPECT_EQ(WorkFileStem(*ForumWorkFile(WorkFileBase("/f", "IBM.NET"), "QS")), "IBM");
  EXPECT_EQ(QuickScanFirstLine("IBMNET", "15-Mar-94", "10:31:40"), "QS in IBMNET, 10:31:40 15-Mar-94");
  EXPECT_EQ(AnnouncementFirstLine("12", "IBMNET", "15-Mar-94", "10:31:40"),
            ";Announcement 12, IBMNET - 15-Mar-94 10:31:40");
  EXPECT_EQ(PathIn("/h/host", kWhatsNewFile), "/h/host/WHATSNEW.GET");
  EXPECT_EQ(PathIn("/data/", kForumIndexFile), "/data/KIVRA.FN");
  EXPECT_EQ(PathIn(std::string(72, 'd'), kWhatsNewFile), std::nullopt);
  EXPECT_EQ(WithoutLeadingZeros("007"), "7");
  EXPECT_EQ(WithoutLeadingZeros("00"), "0");
  EXPECT_EQ(WithoutLeadingZeros(""), "");
}

}  // namespace
}  // namespace kv
