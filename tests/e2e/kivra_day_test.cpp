// A user's day, done from kivra's own screens as real processes: kivra
// headless on key scripts, the real kvonline started by it, the hostsim
// program on loopback as the service. In the morning, from an empty folder:
// the configuration, a host and a forum in the maintenance screens, and the
// 1st pass from the menu. Offline: the new messages read, two marked for
// deletion, one answered, a QuickScan header and a library file tagged, a
// mail written. In the evening: the 2nd pass, then the mail that came in
// read. What the service got is read in its transcript.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/online_world.h"
#include "testutil/form_keys.h"
#include "testutil/hostsim_world.h"
#include "testutil/process.h"
#include "testutil/run_tool.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::ProcessSpec;
using testutil::ReadFile;

const std::string kEom = "\xCC" "EOM" "\xB9";

// The library file the day fetches: every byte value the B+ link quotes or
// that a text transfer would change.
std::string EditorBytes() {
  std::string bytes = "TINYED 1.0\r\n";
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + "\x1A\r\n";
}

// The service: a forum with three new messages in section 1, two more in
// section 2 and a library of two files; in the evening a letter waits too.
std::map<std::string, std::string> WorldFiles(bool evening) {
  std::map<std::string, std::string> files = {
      {"forums.txt",
       "[IBMNET]\n"
       "title = \"IBM Users Network\"\n"
       "selected = 0 1 2\n"
       "section 0 \"General\"\nsection 1 \"Hardware\"\nsection 2 \"Software\"\n"
       "library 1 \"Rules and Help\"\nlibrary 2 \"Utilities\"\n"},
      {"messages.txt",
       "[IBMNET]\n"
       "high 100\n"
       "message 101 section 1 from \"Jane Doe 76543,210\" to \"All\" subject \"Modem speeds\" age 2\n"
       "body \"Which line speed do you use?\"\n"
       "message 102 section 1 from \"Bob Brown 71234,567\" to \"All\" subject \"Printer drivers\" age 1\n"
       "body \"Where are the new printer drivers?\"\n"
       "message 103 section 1 from \"Ann Lee 72000,300\" to \"All\" subject \"For sale\" age 1\n"
       "body \"A used modem, cheap.\"\n"
       "message 104 section 2 from \"Bob Brown 71234,567\" to \"All\" subject \"A small editor\" age 1\n"
       "body \"Try TINYED in library 2.\"\n"
       "message 105 section 2 from \"Jane Doe 76543,210\" to \"All\" subject \"Compilers\" age 1\n"
       "body \"Which compiler do you like?\"\n"},
      {"libraries.txt",
       "[IBMNET]\n"
       "file 2 DIRLST.ZIP Bin 1994-03-10 size=12000 user=70001,14\n"
       "desc \"A directory lister.\"\n"
       "file 2 TINYED.ZIP Bin 1994-03-12 bytes=tinyed.bin user=70002,7\n"
       "desc \"A small text editor.\"\n"},
      {"tinyed.bin", EditorBytes()},
  };
  if (evening)
    files["mail.txt"] =
        "[70000,100]\n"
        "kind = text\n"
        "from = \"Jane Doe [71111,222]\"\n"
        "subject = \"Lunch tomorrow\"\n"
        "date = \"05-Mar-93 12:40 EST\"\n"
        "line = \"Noon at the usual place?\"\n"
        "line = \"Jane\"\n";
  return files;
}

// The account typed into the host form; in the evening the log-on says
// that mail waits.
hostsim::Fixture World(bool evening) {
  hostsim::Fixture world = testutil::HostsimWorld();
  world.accounts = {{"70000,100", "KIVRA-DEMO", evening, false, false}};
  return world;
}

// The keys of the morning: the first start's two notices, the configuration
// as it comes, the host (its mail fetched first), the forum (new messages of
// section 1, a QuickScan of section 2, a short scan of library 2), the 1st
// pass from the Online pull-down, and Alt-X.
std::string MorningKeys(const std::string& hostDir) {
  return "x<F10>x" + std::string(testutil::kTypedHostKeys) + "<PgDn>" + hostDir + testutil::Tabs(4) +
         "y<F10>y<Esc>"
         "<Enter><Alt-A>IBM Users<Tab>IBMNET<PgDn>1<Tab>2<PgDn><Tab>y<Tab>2<F10>y<Esc>"
         "<Alt-O>1<Wait 1><Alt-X>";
}

// The keys offline: the forum made current; in its messages (the forum's
// own header first, then 101 to 103) 101 marked, 102 answered, 103 marked;
// message 104 of the QuickScan list tagged and asked for; TINYED.ZIP tagged
// in the short listing of library 2; a mail to Jane; Alt-X.
constexpr const char* kOfflineKeys =
    "<Alt-F>S<Enter>"
    "<Alt-F>R<Down><Del><Enter>R<Wait 1>I use 2400 bit/s.<F10><Wait 1><Esc><Down><Del><Esc><Wait 1>"
    "<Alt-F>T<Space><Esc>y<Wait 1>"
    "<Alt-F>DS<Enter><Down><Down><Down><Enter><Esc><Esc><Wait 1>"
    "<Alt-M>N71111,222<Enter>Lunch<Enter>n<Wait 1>See you at noon.<F10><Wait 1>"
    "<Alt-X>";

// The keys of the evening: the 2nd pass, then the letter that came in
// opened from Mail, Read pending CISMail messages; back out, Alt-X.
constexpr const char* kEveningKeys = "<Alt-O>2<Wait 1><Alt-M>R<Wait 1><Enter><Wait 1><Esc><Esc><Alt-X>";

class KivraDay : public ::testing::Test {
 protected:
  // kivra started in home_ (its folder and KVCPATH) with the keys, headless,
  // with kvonline under it against a hostsim on the world when one is
  // given; every record of the run in outside_/NAME. False (and why) when a
  // program did not end as it should.
  ::testing::AssertionResult Kivra(const std::string& name, const std::string& keys, const hostsim::Fixture* world = nullptr,
                                   const std::map<std::string, std::string>& worldFiles = {}) {
    const std::string dir = outside_ / name;
    std::filesystem::create_directories(dir + "/fx");
    testutil::WriteFile(dir + "/keys", keys);
    testutil::Process hostsim;
    std::string port = "0";
    if (world) {
      StartHostsim(hostsim, dir, *world, "20", port, worldFiles);
      if (port == "0" || port.empty()) return ::testing::AssertionFailure() << "hostsim did not start";
    }
    WrapKvonline(home_.path());
    ProcessSpec spec;
    spec.argv = {KV_KIVRA};
    spec.cwd = home_.path();
    spec.env = {{"KVCPATH", home_.path()},
                {"XDG_RUNTIME_DIR", runtime_.path()},
                {"KV_SCREEN", "headless"},
                {"KV_KEYS", dir + "/keys"},
                {"KV_SCREEN_DUMP", dir + "/screen.txt"},
                {"KV_SCREEN_LOG", dir + "/screen.log"},
                {"KV_ONLINE_DUMP", dir + "/kvonline-screen.txt"},
                {"KV_ONLINE_LOG", dir + "/kvonline.log"},
                {"KV_NOW", kNow},
                {"KV_CLOCK_RATE", "20"},
                {"KVCOM1", "rfc2217://127.0.0.1:" + port},
                {"SHELL", "/bin/sh"}};
    spec.unsetEnv = {"COMSPEC"};
    spec.stderrPath = dir + "/stderr";
    testutil::ProcessResult r = testutil::RunToEnd(spec, 150000);
    if (!r.ran) return ::testing::AssertionFailure() << r.error << "\n" << ReadFile(dir + "/screen.log");
    if (r.exitCode != 0)
      return ::testing::AssertionFailure() << "kivra ended with " << r.exitCode << ": " << ReadFile(dir + "/stderr");
    if (world) {
      int code = -1;
      if (!hostsim.Wait(15000, code)) return ::testing::AssertionFailure() << "hostsim did not end after the log-off";
      if (code != 0) return ::testing::AssertionFailure() << "the simulated service met something it did not expect";
    }
    return ::testing::AssertionSuccess();
  }

  // The morning and the offline work, each run checked to its end.
  void PrepareTheDay() {
    const hostsim::Fixture morning = World(false);
    ASSERT_TRUE(Kivra("morning", MorningKeys(Host()), &morning, WorldFiles(false)));
    ASSERT_TRUE(Kivra("offline", kOfflineKeys));
  }

  std::string Host() const { return home_ / "host"; }
  std::string Forum(const std::string& ext) const { return Host() + "/IBMNET/IBMNET." + ext; }
  std::string Show(const std::vector<std::string>& args) {
    testutil::ToolResult r = testutil::RunTool(KV_KVTOOL, args, outside_);
    EXPECT_EQ(r.rc, 0) << r.err;
    return r.out;
  }
  // The transcript's event lines ("* ..."), and its errors ("! ...").
  std::vector<std::string> Lines(const std::string& name, char kind) {
    std::vector<std::string> out;
    for (const std::string& line : Split(ReadFile(outside_ / (name + "/transcript.txt")), "\n"))
      if (line.size() > 2 && line[0] == kind && line[1] == ' ') out.push_back(line.substr(2));
    return out;
  }
  // Each of the events, in this order, among the transcript's.
  void ExpectEvents(const std::string& name, const std::vector<std::string>& wanted) {
    const std::vector<std::string> events = Lines(name, '*');
    size_t at = 0;
    for (const std::string& w : wanted) {
      while (at < events.size() && events[at] != w) ++at;
      EXPECT_LT(at, events.size()) << "no event \"" << w << "\" (in order) in the " << name << " transcript";
      if (at == events.size()) return;
      ++at;
    }
  }

  testutil::TempDir home_, runtime_, outside_;
};

TEST_F(KivraDay, FromAnEmptyFolderTheMaintenanceScreensMakeWhatTheFirstPassFetches) {
  const hostsim::Fixture morning = World(false);
  ASSERT_TRUE(Kivra("morning", MorningKeys(Host()), &morning, WorldFiles(false)));
  EXPECT_EQ(ReadFile(outside_ / "morning/screen.log"),
            "You need to configure Kivra for your system\n"
            "You need to define and select at least one host\n"
            "Create the directory " + Host() + "?\n"
            "Create the directory " + Host() + "/IBMNET?\n");

  // What the screens wrote.
  EXPECT_EQ(ReadFile(home_ / "KIVRA.CFG").size(), 512u);
  struct stat st {};
  ASSERT_EQ(::stat((home_ / "HOSTS.DB").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string host = Show({"hosts", "show", home_ / "HOSTS.DB"});
  for (const char* line : {"HostName = \"Sim\"", "UserId = \"70000,100\"", "MailFirst = 1", "ComPort = 1"})
    EXPECT_NE(host.find(line), std::string::npos) << line << "\n" << host;
  const std::string forum = Show({"forums", "show", Host() + "/FORUMS.DB"});
  for (const char* line : {"ForumId = \"IBMNET\"", "NewMsgSections = \"1\"", "QuickScanSections = \"2\"",
                           "ShortScanLibs = \"2\"", "Active = 1",
                           // Carried out, so cleared.
                           "ShortScanOn = 0", "PassPending = 0"})
    EXPECT_NE(forum.find(line), std::string::npos) << line << "\n" << forum;

  // kvonline's 1st pass: into the forum, its section names, the new
  // messages of section 1, the QuickScan of section 2 and the listing of
  // library 2; no mail (none was announced).
  ExpectLog(ReadFile(Host() + "/" + kLogName),
            {kNewLog, "", kOn, kSystem, R"( IBMNET              00:00:\d\d)", kOff});
  ExpectEvents("morning", {"log-on 70000,100 (full, /INT)", "command GO CIS:IBMNET", "command SS 1",
                           "forum IBMNET: 3 new message(s) read, high message 103",
                           "forum IBMNET: QuickScan of sections 2: 2 header(s)",
                           "forum IBMNET: DIR *.* of library 2 listed 2 file(s), short", "OFF received"});
  EXPECT_EQ(Lines("morning", '!'), std::vector<std::string>{});
  const std::string messages = ReadFile(Forum("MES"));
  for (const char* header : {"#: 101 S1/Hardware\r\n", "#: 102 S1/Hardware\r\n", "#: 103 S1/Hardware\r\n"})
    EXPECT_NE(messages.find(header), std::string::npos) << header << messages;
  EXPECT_EQ(messages.find("#: 104"), std::string::npos);
  const std::string quickScan = ReadFile(Forum("QS"));
  EXPECT_NE(quickScan.find("104:  S2  A small editor  (Bob Brown 71234,567)\r\n"), std::string::npos) << quickScan;
  EXPECT_NE(quickScan.find("105:  S2  Compilers  (Jane Doe 76543,210)\r\n"), std::string::npos) << quickScan;
  EXPECT_NE(ReadFile(Forum("S2")).find("TINYED.ZIP/Bin"), std::string::npos);
  EXPECT_NE(ReadFile(Forum("SEC")).find(" 2 Utilities\r\n"), std::string::npos);

  // Back in the menu, with the forum window up.
  const std::vector<std::string> shots = Snapshots(ReadFile(outside_ / "morning/screen.txt"));
  ASSERT_GE(shots.size(), 2u);
  EXPECT_NE(shots[shots.size() - 2].find("Available Forums"), std::string::npos) << shots[shots.size() - 2];
}

TEST_F(KivraDay, WhatWasPreparedOfflineReachesTheServiceInTheSecondPassAndTheMailComesBack) {
  ASSERT_NO_FATAL_FAILURE(PrepareTheDay());
  // Offline, every request waits in its file.
  EXPECT_EQ(ReadFile(Forum("DLT")), "101\r\n103\r\n");
  EXPECT_EQ(ReadFile(Forum("REP")),
            "\r\n;REPLY 102;;Bob Brown 71234,567;Printer drivers;\r\nI use 2400 bit/s.\r\n" + kEom + "\r\n\r\n");
  EXPECT_EQ(ReadFile(Forum("GET")), "REA NUM:104\r\n");
  EXPECT_EQ(ReadFile(Forum("DL")), ";2;TINYED.ZIP;\r\n");
  EXPECT_EQ(ReadFile(Host() + "/CISMAIL.REP"), "\r\n;MAIL;;71111,222;Lunch\r\nSee you at noon.\r\n" + kEom + "\r\n\r\n");

  // The evening: a letter has come in meanwhile.
  const hostsim::Fixture evening = World(true);
  ASSERT_TRUE(Kivra("evening", kEveningKeys, &evening, WorldFiles(true)));
  EXPECT_EQ(Lines("evening", '!'), std::vector<std::string>{});
  // Mail first (the letter fetched, then the outbox sent), then the forum:
  // the QuickScan message, the reply, the deletions, the download.
  ExpectEvents("evening", {"log-on 70000,100 (full, mail waiting, /INT)",
                           "mail: letter \"Lunch tomorrow\" from Jane Doe [71111,222] deleted",
                           "mail: sent to 71111,222 subject \"Lunch\", 1 line(s)", "command /GO CIS:IBMNET",
                           "command REA NUM:104", "forum IBMNET: message 104 read", "command REPLY 102"});
  // The answer posted as a reply to 102, in its section, to its author.
  const std::vector<std::string> events = Lines("evening", '*');
  const std::string reply =
      " posted in reply to #102, to \"Bob Brown 71234,567\", subject \"Printer drivers\", section 1, 1 line(s)";
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [&](const std::string& e) {
                            return e.rfind("forum IBMNET: message #", 0) == 0 && e.size() > reply.size() &&
                                   e.compare(e.size() - reply.size(), reply.size(), reply) == 0;
                          }),
            1)
      << "the answer was not posted once as a reply";
  ExpectEvents("evening", {"forum IBMNET: message 101 deleted", "forum IBMNET: message 103 deleted",
                           "command DOW TINYED.ZIP /PROTO:B",
                           "download TINYED.ZIP as TINYED.ZIP: " + std::to_string(EditorBytes().size()) +
                               " bytes sent",
                           "OFF received"});
  EXPECT_EQ(ReadFile(Host() + "/TINYED.ZIP"), EditorBytes());
  ExpectLog(ReadFile(Host() + "/" + kLogName),
            {kNewLog, "", kOn, kSystem, R"( IBMNET              00:00:\d\d)", kOff, "",
             R"(\$ON - \(1\) Sim - AUTO_2 05-Mar-93 07:0\d:\d\d)", kSystem, R"( CISMAIL             00:00:\d\d)",
             "~Download TINYED.ZIP Successful", R"( IBMNET              00:00:\d\d)", kOff});

  // Every request carried out is gone; the message asked for joined the
  // forum's messages, the letter CISMAIL.MES.
  for (const std::string& done : {Forum("DLT"), Forum("REP"), Forum("GET"), Forum("DL"), Host() + "/CISMAIL.REP"})
    EXPECT_FALSE(std::filesystem::exists(done)) << done;
  EXPECT_NE(ReadFile(Forum("MES")).find("#: 104 S2/Software\r\n"), std::string::npos);
  const std::string mail = ReadFile(Host() + "/CISMAIL.MES");
  EXPECT_NE(mail.find("Subj:  Lunch tomorrow\r\n\r\nNoon at the usual place?\r\n"), std::string::npos) << mail;
  // ... and kivra showed it.
  const std::string screens = ReadFile(outside_ / "evening/screen.txt");
  EXPECT_NE(screens.find("║Noon at the usual place?"), std::string::npos);
  EXPECT_NE(screens.find("CISMAIL.MES: 1 message"), std::string::npos);
}

}  // namespace
}  // namespace kv::e2e
