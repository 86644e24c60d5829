// The passes end to end: kvonline as a real process, headless, against the
// hostsim program on loopback, with a home of two forums made by kvtool.
// Each row checks the commands the program sent after the log-on, in
// order, the files left in the forums' directories, the activity log, and
// FORUMS.DB (or HOSTS.DB) byte for byte against what the pass may change.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "datafiles/forum_record.h"
#include "datafiles/host_record.h"
#include "e2e/online_world.h"
#include "testutil/files.h"
#include "testutil/hostsim_world.h"
#include "testutil/process.h"
#include "testutil/run_tool.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::Process;
using testutil::ProcessSpec;
using testutil::ReadFile;
using testutil::WriteFile;

constexpr const char* kClockRate = "20";
constexpr size_t kForumSize = 640;
constexpr size_t kHostSize = 512;

// The answers of the forum options dialogue.
const std::vector<std::string> kOptions = {"OPT", "1", "1", "2", "3",  "3",  "N",  "5", "^G", "6", "2",
                                           "9",   "C", "10", "NO", "11", "NO", "12", "L", "",   "P"};

std::vector<std::string> Lines(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Case {
  std::string name;
  std::vector<std::string> args;
  // kvtool assignments of the two forums (IBMNET, MACFORUM) and the host.
  std::vector<std::string> ibmnet, macforum, host;
  std::vector<std::string> files;  // work files made first: "ibmnet/IBMNET.SO"
  std::vector<std::string> sent;   // every line after the password, in order
  std::vector<std::string> visits; // forums with a visit line in the log, in order
  std::vector<std::string> there, gone;  // files after the run
  std::map<std::string, std::vector<std::string>> holds;  // a file after the run, texts it holds
  std::string keys;                      // KV_KEYS; empty: none
  std::map<std::string, std::string> scripts;  // script files in the host folder, by name
  std::map<std::string, std::string> texts;    // more work files made first, with their text
  // What the pass may change in each record, as ForumRecord edits; the
  // rest of FORUMS.DB must be as it was.
  std::function<void(ForumRecord&)> ibmnetAfter, macforumAfter;
  std::function<void(HostRecord&)> hostAfter;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The two forums of the simulated world (forums.txt of its fixture): the
// user is the SysOp of IBMNET.
constexpr const char* kForumsText =
    "[IBMNET]\n"
    "title = \"IBM Users Network\"\n"
    "version = \"3C(12)\"\n"
    "sysop = yes\n"
    "waiting = 1\n"
    "welcome = \"Please read the rules in library 1.\"\n"
    "section 1 \"Hardware\"\n"
    "section 2 \"Software\"\n"
    "library 1 \"Rules\"\n"
    "[MACFORUM]\n"
    "title = \"Macintosh Forum\"\n"
    "section 0 \"General\"\n"
    "section 1 \"News\"\n"
    "library 0 \"Files\"\n";

// Their messages (messages.txt): one waiting for the user and one new in
// IBMNET; one in MACFORUM for a GET request; a What's New item.
constexpr const char* kMessagesText =
    "[IBMNET]\n"
    "high 4700\n"
    "message 4701 section 1 from \"Jane Doe 76543,210\" to \"John Smith 70000,100\" subject \"Modems\" age 2 "
    "waiting\n"
    "body \"Try ATZ first.\"\n"
    "message 4702 section 1 from \"Bob Brown 71234,567\" to \"All\" subject \"Disks\" age 1\n"
    "body \"The new release is in library 1.\"\n"
    "[MACFORUM]\n"
    "high 10\n"
    "message 9 section 0 from \"Ann Lee 72000,1\" to \"All\" subject \"System 7\" age 3\n"
    "body \"It is out.\"\n"
    "[WHATSNEW]\n"
    "item \"New forums this week\"\n"
    "text \"Two new forums have opened.\"\n";

ByteView Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }
template <size_t N>
std::string Text(const FixedRecord<N>& r) {
  return std::string(reinterpret_cast<const char*>(r.Data()), N);
}

class PassRun : public ::testing::TestWithParam<Case> {};

TEST_P(PassRun, AgainstTheSimulatedService) {
  const Case& c = GetParam();
  testutil::TempDir root;
  const std::string dir = root.path(), host = dir + "/host";
  Home home;
  home.password = testutil::kWorldPassword;
  ASSERT_NO_FATAL_FAILURE(MakeHome(dir, home));
  const std::string forums = host + "/FORUMS.DB", hosts = dir + "/HOSTS.DB";
  std::vector<std::string> set{KV_KVTOOL, "forums", "set", forums, "1"};
  set.insert(set.end(), c.ibmnet.begin(), c.ibmnet.end());
  if (!c.ibmnet.empty()) testutil::Tool(set);
  std::vector<std::string> add{KV_KVTOOL,          "forums",          "add", forums, "ForumId=MACFORUM",
                               "Title=Mac Forum",  "ServicePrefix=CIS", "ForumDir=" + dir + "/macforum"};
  add.insert(add.end(), c.macforum.begin(), c.macforum.end());
  testutil::Tool(add);
  {
    std::vector<std::string> h{KV_KVTOOL, "hosts", "set", hosts, "1", "DownloadDir=" + dir + "/dl"};
    h.insert(h.end(), c.host.begin(), c.host.end());
    testutil::Tool(h);
  }
  ASSERT_EQ(::mkdir((dir + "/ibmnet").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir + "/macforum").c_str(), 0755), 0);
  for (const std::string& f : c.files) WriteFile(dir + "/" + f, "; a request\r\n");
  for (const auto& [name, text] : c.scripts) WriteFile(host + "/" + name, text);
  for (const auto& [name, text] : c.texts) WriteFile(dir + "/" + name, text);
  const std::string forumsBefore = ReadFile(forums), hostsBefore = ReadFile(hosts);
  ASSERT_EQ(forumsBefore.size(), 2 * kForumSize);

  Process hostsim;
  std::string port;
  WriteFile(dir + "/fx/forums.txt", kForumsText);
  WriteFile(dir + "/fx/messages.txt", kMessagesText);
  WriteFile(dir + "/fx/services.txt", "service QUOTES 0 Stock Quotes\n");
  WriteFile(dir + "/fx/libraries.txt", "[MACFORUM]\nfile 0 README.TXT Asc 1993-03-01\ntext \"Read me.\\r\\n\"\n");
  ASSERT_EQ(::mkdir((dir + "/dl").c_str(), 0755), 0);
  ASSERT_NO_FATAL_FAILURE(StartHostsim(hostsim, dir, testutil::HostsimWorld(), kClockRate, port));
  Process kvonline;
  ProcessSpec kv = KvonlineRun(dir, port, c.args, kClockRate);
  if (!c.keys.empty()) {
    WriteFile(dir + "/keys.txt", c.keys);
    kv.env["KV_KEYS"] = dir + "/keys.txt";
  }
  ASSERT_TRUE(kvonline.Start(kv)) << kvonline.error();
  int code = -1;
  ASSERT_TRUE(kvonline.Wait(150000, code)) << ReadFile(dir + "/screen.log");
  EXPECT_EQ(code, 0);
  int hsCode = -1;
  EXPECT_TRUE(hostsim.Wait(15000, hsCode));
  const std::string transcript = ReadFile(dir + "/transcript.txt");
  SCOPED_TRACE("transcript:\n" + transcript + "\nkvonline:\n" + ReadFile(dir + "/kvonline.err"));

  // The lines sent after the password, and no command the service did not
  // expect.
  const auto [sentBytes, errors] = SplitTranscript(transcript);
  for (const std::string& e : errors) ADD_FAILURE() << "! " << e;
  size_t start = sentBytes.find("******\\r");
  ASSERT_NE(start, std::string::npos);
  // The command lines; a transfer's B+ packets (DLE and the rest) are none.
  std::vector<std::string> sent;
  for (const std::string& line : Split(sentBytes.substr(start + 8), "\\r")) {
    if (line.find("\\x10") == std::string::npos) sent.push_back(line);
  }
  // The log-off: OFF to the service, then to the network.
  EXPECT_EQ(sent, Lines(c.sent, {"OFF", "OFF"}));

  // One visit line for each forum visited, between the start and the end.
  std::vector<std::string> log = Split(ReadFile(host + "/" + kLogName), "\r\n");
  std::vector<std::string> visits;
  for (const std::string& line : log) {
    if (line.size() == 29 && line[0] == ' ') visits.push_back(line.substr(1, line.find(' ', 1) - 1));
  }
  EXPECT_EQ(visits, c.visits) << ReadFile(host + "/" + kLogName);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().rfind("!OFF - ", 0), 0u) << log.back();

  for (const std::string& f : c.there) EXPECT_EQ(::access((dir + "/" + f).c_str(), F_OK), 0) << f;
  for (const std::string& f : c.gone) EXPECT_EQ(::access((dir + "/" + f).c_str(), F_OK), -1) << f;
  for (const auto& [name, texts] : c.holds) {
    const std::string text = ReadFile(dir + "/" + name);
    for (const std::string& t : texts) EXPECT_NE(text.find(t), std::string::npos) << name << " lacks " << t;
  }

  // FORUMS.DB: only what the pass may change has changed.
  std::string expected = forumsBefore;
  const std::function<void(ForumRecord&)> edits[] = {c.ibmnetAfter, c.macforumAfter};
  for (size_t i = 0; i < 2; ++i) {
    if (!edits[i]) continue;
    ForumRecord r(Bytes(expected.substr(i * kForumSize, kForumSize)));
    edits[i](r);
    expected.replace(i * kForumSize, kForumSize, Text(r));
  }
  const std::string forumsAfter = ReadFile(forums);
  ASSERT_EQ(forumsAfter.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(forumsAfter[i], expected[i]) << "FORUMS.DB record " << i / kForumSize + 1 << " offset " << i % kForumSize;

  if (c.hostAfter) {
    HostRecord h(Bytes(hostsBefore.substr(0, kHostSize)));
    c.hostAfter(h);
    EXPECT_EQ(ReadFile(hosts).substr(0, kHostSize), Text(h));
  }
}

Case SysOpForum() {
  Case c;
  c.name = "FirstPassOverAllForums";
  c.args = {"/P1"};
  // IBMNET: its options, its SysOp script, new messages to read, a forum
  // script whose forum command (NA, the section names) works in this pass;
  // no SEC file.
  c.ibmnet = {"SetOptions=1",  "NoSysOpStats=1",     "NewMsgSections=1",     "ReadWaiting=1",
              "PassPending=1", "PendingFlags=33024", "ForumScript=FORUM.SCR"};
  // MACFORUM: inactive with a GET file: not visited.
  c.macforum = {"Active=0", "PassPending=1", "PendingFlags=8"};
  c.files = {"ibmnet/IBMNET.SO", "macforum/MACFORUM.GET", "macforum/MACFORUM.SEC"};
  c.scripts = {{"FORUM.SCR", "NA\r\n"}};
  // Entry, options, section names, the waiting message read, the new ones,
  // the forum script's NA.
  c.sent = Lines(Lines({"GO CIS:IBMNET", "OPT;EDI EDIT;PAU N;S"}, kOptions),
                 {"NAM;1;2;T", "MESS;REA WAI;SCR", "SS 1", "MESS;SEL;ALL;ALL;SCR;T", "NAM;1;2;T"});
  c.visits = {"IBMNET"};
  c.there = {"ibmnet/IBMNET.SEC", "ibmnet/IBMNET.MES", "macforum/MACFORUM.GET"};
  c.gone = {"ibmnet/IBMNET.SO", "macforum/MACFORUM.MES"};
  c.holds = {{"ibmnet/IBMNET.MES", {"Sb: Pass 1 Header", "Sb: Modems", "Sb: Disks"}}};
  c.ibmnetAfter = [](ForumRecord& r) {
    r.SetSetOptions(false);
    r.SetNewMessagesArrived(true);
    r.SetWaitingArrived(true);
    r.SetPassPending(false);
    r.SetIsSysOp(true);  // the forum greeted the SysOp
    r.SetPendingFlags(0x8000);
  };
  return c;
}

Case OneForumFirstPass() {
  Case c;
  c.name = "FirstPassOfOneInactiveForum";
  c.args = {"/PS1", "/FMACFORUM"};
  c.ibmnet = {"SetOptions=1"};  // another forum's work waits
  c.macforum = {"Active=0", "SetSections=0,1", "PassPending=1"};
  c.files = {"macforum/MACFORUM.SEC"};
  c.sent = {"GO CIS:MACFORUM", "OPT;EDI EDIT;PAU N;S", "OPT;SS 0,1;P"};
  c.visits = {"MACFORUM"};
  c.there = {"macforum/MACFORUM.MES"};
  c.gone = {"ibmnet/IBMNET.MES"};
  c.macforumAfter = [](ForumRecord& r) {
    r.SetSetSections("");
    r.SetPassPending(false);
  };
  return c;
}

Case SecondPass() {
  Case c;
  c.name = "SecondPassOverAllForums";
  c.args = {"/P2"};
  // IBMNET has no work in the 2nd pass's test (its SEC file is there);
  // MACFORUM's closing script is run and deleted, its SEC file fetched,
  // its GET file's message read (the new-messages mark set from the visit)
  // and its DL file downloaded (it has no DoDownloads: the file decides).
  c.ibmnet = {"NewMsgSections=1", "PassPending=1"};
  c.macforum = {"PassPending=1", "PendingFlags=72"};
  c.files = {"ibmnet/IBMNET.SEC", "macforum/MACFORUM.CLS"};
  c.texts = {{"macforum/MACFORUM.DL", ";0;README.TXT;\r\n"}, {"macforum/MACFORUM.GET", "REA NUM:9\r\n"}};
  c.sent = {"GO CIS:MACFORUM", "OPT;EDI EDIT;PAU N;S",    "NAM;1;2;T", "REA NUM:9",
            "LIB 0",           "DOW README.TXT /PROTO:B", "README.TXT"};
  c.visits = {"MACFORUM"};
  c.there = {"macforum/MACFORUM.SEC", "dl/README.TXT"};
  c.gone = {"macforum/MACFORUM.CLS", "macforum/MACFORUM.DL", "macforum/MACFORUM.GET"};
  c.holds = {{"macforum/MACFORUM.MES", {"Sb: System 7"}}};
  c.macforumAfter = [](ForumRecord& r) {
    r.SetPassPending(false);
    r.SetPendingFlags(0);
    r.SetNewMessagesArrived(true);
  };
  return c;
}

Case ServicesOnly() {
  Case c;
  c.name = "ServicesPass";
  c.args = {"/PL"};
  c.ibmnet = {"SetOptions=1"};
  // The What's New items asked for, then the week's menu as the What's New
  // text; QUOTES by its built-in step, which ends in the manual terminal
  // (left with Esc); the user's own service without a script is only
  // cleared.
  c.host = {"Slot2Pending=1", "Slot7Pending=1", "Slot6Script=GRAPH.SCR", "GetWhatsNew=1"};
  c.texts = {{"host/WHATSNEW.GET", "1\r\n"}};
  c.keys = "<Wait 120><Esc>";  // well after the log-on, however busy the machine
  c.sent = {"GO CIS:NEW", "1", "/GO NEW", "/GO QUOTES"};
  c.visits = {};
  c.gone = {"host/WHATSNEW.GET"};
  c.holds = {{"host/CISMAIL.MES", {"New forums this week", "Two new forums have opened."}},
             {"host/WHATSNEW", {"What's New This Week", " 1 New forums this week"}}};
  c.hostAfter = [](HostRecord& h) {
    h.SetSlotPending(kSlotQuotes, false);
    h.SetSlotPending(kSlotUserService, false);
    h.SetGetWhatsNew(false);
  };
  return c;
}

INSTANTIATE_TEST_SUITE_P(Passes, PassRun,
                         ::testing::Values(SysOpForum(), OneForumFirstPass(), SecondPass(), ServicesOnly()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace kv::e2e
