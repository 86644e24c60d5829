// A download tagged with the front end's request writer and fetched by
// kvonline as a real process, headless, against the hostsim program on
// loopback: a custom pass file enters the forum and carries out its DL
// file, and the file comes by B+ into the host's download directory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "datafiles/data_files.h"
#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "e2e/online_world.h"
#include "frontend/requests/request_writers.h"
#include "testutil/files.h"
#include "testutil/hostsim_world.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::ReadFile;
using testutil::WriteFile;

// The front end's writer, on the home's own host and forum lists.
void TagDownload(const std::string& dir, const DownloadRequest& request) {
  SetDataDirectory(dir);
  ASSERT_TRUE(LoadHosts());
  ASSERT_NE(CurrentHost(), nullptr);
  ASSERT_TRUE(LoadForums());
  ForumNode* forum = FindForum("IBMNET");
  ASSERT_NE(forum, nullptr);
  RequestWrite written = WriteDownloadRequests(*forum, {request});
  EXPECT_TRUE(written.ok) << written.message;
  ClearForumNodes();
  SetCurrentHost(nullptr);
  ClearHostNodes();
}

TEST(LibraryRun, ADownloadTaggedInTheFrontEndIsFetched) {
  testutil::TempDir root;
  const std::string dir = root.path(), host = dir + "/host";
  Home home;
  home.password = testutil::kWorldPassword;
  home.hostFields = {"UserName=John Smith", "DownloadDir=" + dir + "/dl"};
  ASSERT_NO_FATAL_FAILURE(MakeHome(dir, home));
  ASSERT_EQ(::mkdir((dir + "/ibmnet").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir + "/dl").c_str(), 0755), 0);
  const std::string tool = testutil::PseudoRandomBytes(3000, 24);
  WriteFile(dir + "/fx/forums.txt", "[IBMNET]\ntitle = IBM Users Network\nlibrary 3 \"Tools\"\n");
  WriteFile(dir + "/fx/tool.bin", tool);
  WriteFile(dir + "/fx/libraries.txt", "[IBMNET]\nfile 3 TOOL.ZIP Bin 1993-03-01 bytes=tool.bin\n");
  ASSERT_NO_FATAL_FAILURE(TagDownload(dir, {"3", "TOOL.ZIP", ""}));
  ASSERT_EQ(ReadFile(dir + "/ibmnet/IBMNET.DL"), ";3;TOOL.ZIP;\r\n");
  WriteFile(host + "/FETCH.SCR", "EN IBMNET\r\nDL\r\n");

  RunResult r;
  ASSERT_NO_FATAL_FAILURE(RunKvonline(dir, testutil::HostsimWorld(), {"/PC", "/FFETCH.SCR"}, r));
  const std::string& transcript = r.transcript;
  SCOPED_TRACE("transcript:\n" + transcript + "\nnotes:\n" + r.notes);
  EXPECT_TRUE(r.errors.empty());
  for (const char* event : {"forum IBMNET: library 3", "download TOOL.ZIP as TOOL.ZIP: 3000 bytes sent",
                            "OFF received"})
    EXPECT_NE(transcript.find(event), std::string::npos) << event;
  EXPECT_EQ(ReadFile(dir + "/dl/TOOL.ZIP"), tool);
  EXPECT_EQ(ReadFile(dir + "/ibmnet/IBMNET.DL"), "") << "the request is done";
  EXPECT_NE(r.log.find("~Download"), std::string::npos) << r.log;
}

}  // namespace
}  // namespace kv::e2e
