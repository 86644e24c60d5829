// kvonline /PP as a real process, headless, against the hostsim program on
// loopback: the mail settings, the profile menus through their strict
// dialogue with no divergence, and the forum index it leaves in the data
// directory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/online_world.h"
#include "testutil/files.h"
#include "testutil/hostsim_world.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::ReadFile;

TEST(ProfilePassRun, SetsTheProfileAndFetchesTheIndex) {
  testutil::TempDir root;
  const std::string dir = root.path();
  Home home;
  home.password = testutil::kWorldPassword;
  home.hostFields = {"UserName=John Smith"};
  ASSERT_NO_FATAL_FAILURE(MakeHome(dir, home));
  testutil::WriteFile(dir + "/fx/forums.txt",
                      "[IBMNET]\ntitle = IBM Users Network\n\n[MODEMS]\ntitle = Modem Vendors\n");

  RunResult r;
  ASSERT_NO_FATAL_FAILURE(RunKvonline(dir, testutil::HostsimWorld(), {"/PP"}, r));

  const std::string& transcript = r.transcript;
  SCOPED_TRACE("transcript:\n" + transcript + "\nscreen log:\n" + r.screenLog);
  EXPECT_EQ(transcript.find("\n! "), std::string::npos);
  for (const char* event : {"GO MAIL as \"GO\"", "mail: address book entry \"John Smith\" at \"70000,100\"",
                            "mail: settings kept", "GO PROFILE as \"/GO\"", "profile: log-on full", "profile: saved",
                            "GO INDEX as \"/GO\"", "index: the forums listed", "OFF received"})
    EXPECT_NE(transcript.find(event), std::string::npos) << event;
  const std::string index = ReadFile(dir + "/KIVRA.FN");
  EXPECT_NE(index.find("IBM Users Network .......................... IBMNET\r\n"), std::string::npos) << index;
  EXPECT_NE(index.find("Modem Vendors .............................. MODEMS\r\n"), std::string::npos) << index;
  const std::string& screen = r.screenLog;
  for (const char* status : {"Setting Mail options", "Setting system-wide profile", "Getting all forum names"})
    EXPECT_NE(screen.find(status), std::string::npos) << status;
}

}  // namespace
}  // namespace kv::e2e
