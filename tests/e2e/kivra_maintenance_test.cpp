// kivra as a real process, headless, driven by key scripts through its
// configuration and maintenance screens: what each file holds afterwards,
// byte by byte and as kvtool shows it, and what a cancelled form leaves.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shared/scrambler.h"
#include "testutil/process.h"
#include "testutil/run_tool.h"
#include "testutil/form_keys.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::PutField;
using testutil::Tabs;
using testutil::ProcessSpec;
using testutil::ReadFile;

class KivraMaintenance : public ::testing::Test {
 protected:
  // kivra in work_ with the keys, headless; false (and why) when it did not
  // run to its end with exit code 0.
  ::testing::AssertionResult Kivra(const std::string& keys) {
    const std::string script = outside_ / ("keys" + std::to_string(++runs_));
    testutil::WriteFile(script, keys);
    ProcessSpec spec;
    spec.argv = {KV_KIVRA};
    spec.cwd = work_.path();
    spec.env = {{"KVCPATH", work_.path()},           {"XDG_RUNTIME_DIR", runtime_.path()},
                {"KV_SCREEN", "headless"},           {"KV_KEYS", script},
                {"KV_SCREEN_DUMP", outside_ / "screen.txt"}, {"KV_SCREEN_LOG", outside_ / "screen.log"},
                {"SHELL", "/bin/sh"}};
    spec.unsetEnv = {"COMSPEC"};
    spec.stderrPath = outside_ / "stderr";
    testutil::ProcessResult r = testutil::RunToEnd(spec);
    if (!r.ran) return ::testing::AssertionFailure() << r.error;
    const std::string err = ReadFile(outside_ / "stderr");
    if (r.exitCode != 0 || !err.empty())
      return ::testing::AssertionFailure() << "exit code " << r.exitCode << ", standard error: " << err;
    return ::testing::AssertionSuccess();
  }
  std::string Work(const std::string& name) const { return ReadFile(work_ / name); }
  std::string Show(const std::vector<std::string>& args) {
    testutil::ToolResult r = testutil::RunTool(KV_KVTOOL, args, outside_);
    EXPECT_EQ(r.rc, 0) << r.err;
    return r.out;
  }
  std::string Host() const { return work_ / "host"; }

  testutil::TempDir work_, runtime_, outside_;
  int runs_ = 0;
};

// The configuration screen through the menu: the printer port and the exit
// question are bytes 81 and 227 of KIVRA.CFG, and nothing else changes;
// given up, nothing changes at all.
TEST_F(KivraMaintenance, TheConfigurationScreenChangesExactlyTheBytesOfItsFields) {
  // A first start that keeps the configuration as it came, then a host.
  ASSERT_TRUE(Kivra("x<F10>x<Esc><Esc>"));
  const std::string first = Work("KIVRA.CFG");
  ASSERT_EQ(first.size(), 512u);
  testutil::Tool({KV_KVTOOL, "hosts", "add", work_ / "HOSTS.DB", "IsDefault=1", "HostName=Sim", "HostDir=" + Host()});
  std::filesystem::create_directory(Host());

  ASSERT_TRUE(Kivra("<Alt-C>g<Down><Down><Space>" + Tabs(11) + "y<F10><Alt-X>"));
  const std::string edited = Work("KIVRA.CFG");
  ASSERT_EQ(edited.size(), 512u);
  std::map<size_t, int> diff;
  for (size_t i = 0; i < 512; ++i)
    if (first[i] != edited[i]) diff[i] = static_cast<uint8_t>(edited[i]);
  EXPECT_EQ(diff, (std::map<size_t, int>{{81, 1}, {227, 1}}));
  const std::string shown = Show({"config", "show", work_ / "KIVRA.CFG"});
  EXPECT_NE(shown.find("PrinterPort = 1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("ConfirmExit = 1"), std::string::npos) << shown;

  // Quit asks now; the answer no keeps it running, Alt-X leaves at once.
  ASSERT_TRUE(Kivra("<Alt-C>g<Down><Space><Esc><Alt-Q>n<Alt-X>"));
  EXPECT_EQ(Work("KIVRA.CFG"), edited);
  EXPECT_NE(ReadFile(outside_ / "screen.txt").find("Exit Kivra?"), std::string::npos);
}

// From an empty folder to a host, a forum, an external program run with
// Alt-1 and an address book, every file as typed.
TEST_F(KivraMaintenance, AFirstStartMakesAHostAForumAnExternalAndTheBook) {
  const std::string host = Host();
  const std::string keys =
      // The configuration as it comes; the host list opens with its form.
      "x<F10>x"
      + std::string(testutil::kTypedHostKeys) + "<PgDn>" + host + "<F10>y<Esc>"
      // With no forum the highlight is on Forums maintenance.
      "<Enter><Alt-A>IBM Users<Tab>IBMNET<F10>y<Esc>"
      "<Alt-C>e<Alt-A>Where<Tab>pwd > where.txt<Tab>y<F10><Esc>"
      "<Alt-1><Enter>"
      "<Alt-M>a<Alt-A>Zed<Tab>70000,1<F10><Alt-A>adam<Tab>70000,2<F10><Alt-A>Mary<Tab>70000,3<F10><Esc>"
      "<Alt-X>";
  ASSERT_TRUE(Kivra(keys));

  const std::string hosts = Work("HOSTS.DB");
  ASSERT_EQ(hosts.size(), 511u);
  const std::string expected = testutil::TypedHostRecord(host);
  EXPECT_EQ(hosts, expected);
  struct stat st {};
  ASSERT_EQ(::stat((work_ / "HOSTS.DB").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string hostShown = Show({"hosts", "show", work_ / "HOSTS.DB"});
  for (const std::string& line : std::vector<std::string>{"HostName = \"Sim\"", "PhoneNumber = \"555-1234\"", "UserId = \"70000,100\"",
                                  "Password = (set)", "UserName = \"John Smith\"", "DialPrefix = \"DT\"",
                                  "HostDir = \"" + host + "\"", "IsDefault = 1"})
    EXPECT_NE(hostShown.find(line), std::string::npos) << line << "\n" << hostShown;
  // kvtool reads the password back the way kvonline will.
  EXPECT_EQ(TextScrambler(hosts.substr(106, 10)), "KIVRA-DEMO");

  const std::string forums = ReadFile(host + "/FORUMS.DB");
  EXPECT_EQ(forums.size(), 640u);
  const std::string forumShown = Show({"forums", "show", host + "/FORUMS.DB"});
  for (const std::string& line : std::vector<std::string>{"Title = \"IBM Users\"", "ForumId = \"IBMNET\"", "ServicePrefix = \"CIS\"",
                                  "ForumDir = \"" + host + "/IBMNET\"", "Active = 1"})
    EXPECT_NE(forumShown.find(line), std::string::npos) << line << "\n" << forumShown;
  EXPECT_TRUE(std::filesystem::is_directory(host + "/IBMNET"));

  EXPECT_EQ(Work("EXTRN.DB").size(), 124u);
  const std::string externalShown = Show({"externals", "show", work_ / "EXTRN.DB"});
  for (const std::string& line : std::vector<std::string>{"Title = \"Where\"", "Command = \"pwd > where.txt\"", "RunThroughShell = 1",
                                  "WaitForKey = 0"})
    EXPECT_NE(externalShown.find(line), std::string::npos) << line << "\n" << externalShown;
  // Alt-1 ran it in the host's directory.
  EXPECT_EQ(ReadFile(host + "/where.txt"), std::filesystem::canonical(host).string() + "\n");

  EXPECT_EQ(Work("ADDRBOOK.DB"), "adam;70000,2\r\nMary;70000,3\r\nZed;70000,1\r\n");
  const std::string bookShown = Show({"addrbook", "show", work_ / "ADDRBOOK.DB"});
  EXPECT_LT(bookShown.find("adam"), bookShown.find("Mary"));
  EXPECT_LT(bookShown.find("Mary"), bookShown.find("Zed"));
}

// Every form given up, and every delete declined: every file as it was.
TEST_F(KivraMaintenance, CancellingAnyFormLeavesItsFileByteForByte) {
  ASSERT_TRUE(Kivra("x<F10>x<Esc><Esc>"));
  std::filesystem::create_directory(Host());
  testutil::Tool({KV_KVTOOL, "hosts", "add", work_ / "HOSTS.DB", "IsDefault=1", "HostName=Sim", "ComPort=1",
                  "LineSpeed=2400", "HostDir=" + Host()});
  testutil::Tool({KV_KVTOOL, "hosts", "password", work_ / "HOSTS.DB", "1"}, "secret\n");
  testutil::Tool({KV_KVTOOL, "forums", "add", Host() + "/FORUMS.DB", "ForumId=IBMNET", "Title=IBM Users",
                  "ForumDir=" + Host() + "/ibmnet", "Active=1"});
  testutil::Tool({KV_KVTOOL, "externals", "add", work_ / "EXTRN.DB", "Title=Editor", "Command=vi"});
  testutil::Tool({KV_KVTOOL, "addrbook", "add", work_ / "ADDRBOOK.DB", "Zed;70000,1"});
  testutil::Tool({KV_KVTOOL, "addrbook", "add", work_ / "ADDRBOOK.DB", "Adam;70000,2"});
  const std::vector<std::string> files = {work_ / "KIVRA.CFG", work_ / "HOSTS.DB", Host() + "/FORUMS.DB",
                                          work_ / "EXTRN.DB", work_ / "ADDRBOOK.DB"};
  std::vector<std::string> before;
  for (const std::string& f : files) before.push_back(ReadFile(f));

  const std::string giveUp = "<Enter>zzz<PgDn>zzz<Esc><Alt-A>qqq<Esc><Del>n<Esc>";
  ASSERT_TRUE(Kivra("<Alt-C>g<Down><Space>" + Tabs(5) + "y<Esc>"
                    "<Alt-C>h" + giveUp + "<Alt-C>f" + giveUp + "<Alt-C>e" + giveUp + "<Alt-M>a" + giveUp +
                    "<Alt-C>c<Right><Tab><PgDn><Esc>"
                    "<Alt-X>"));
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ReadFile(files[i]), before[i]) << files[i];
}

}  // namespace
}  // namespace kv::e2e
