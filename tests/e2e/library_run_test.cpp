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
#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::Process;
using testutil::ProcessSpec;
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

  Process hostsim;
  std::string port;
  ASSERT_NO_FATAL_FAILURE(StartHostsim(hostsim, dir, testutil::HostsimWorld(), "20", port));
  Process kvonline;
  ProcessSpec kv;
  kv.argv = {KV_KVONLINE, "/PC", "/FFETCH.SCR"};
  kv.cwd = host;
  kv.env = {{"KV_SCREEN", "headless"},       {"KV_SCREEN_LOG", dir + "/screen.log"},
            {"KVCOM1", "rfc2217://127.0.0.1:" + port}, {"KV_NOW", kNow},
            {"KV_CLOCK_RATE", "20"},         {"KVCPATH", dir}};
  kv.stderrPath = dir + "/kvonline.err";
  ASSERT_TRUE(kvonline.Start(kv)) << kvonline.error();
  int code = -1;
  ASSERT_TRUE(kvonline.Wait(150000, code)) << ReadFile(dir + "/screen.log");
  EXPECT_EQ(code, 0) << ReadFile(dir + "/kvonline.err");
  int hsCode = -1;
  EXPECT_TRUE(hostsim.Wait(15000, hsCode));
  EXPECT_EQ(hsCode, 0);

  const std::string transcript = ReadFile(dir + "/transcript.txt");
  SCOPED_TRACE("transcript:\n" + transcript + "\nnotes:\n" + ReadFile(dir + "/kvonline.err"));
  EXPECT_EQ(transcript.find("\n! "), std::string::npos);
  for (const char* event : {"forum IBMNET: library 3", "download TOOL.ZIP as TOOL.ZIP: 3000 bytes sent",
                            "OFF received"})
    EXPECT_NE(transcript.find(event), std::string::npos) << event;
  EXPECT_EQ(ReadFile(dir + "/dl/TOOL.ZIP"), tool);
  EXPECT_EQ(ReadFile(dir + "/ibmnet/IBMNET.DL"), "") << "the request is done";
  EXPECT_NE(ReadFile(host + "/" + kLogName).find("~Download"), std::string::npos) << ReadFile(host + "/" + kLogName);
}

}  // namespace
}  // namespace kv::e2e
