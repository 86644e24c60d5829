// The road a user takes, one row per pass mode: the home folder made with
// kvtool, the work prepared, kvonline run headless against the hostsim
// program on the bundled demo world over a real line, and everything the
// run left checked: the result files, FORUMS.DB and HOSTS.DB field by
// field, the activity log and the simulated line's transcript.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/online_world.h"
#include "e2e/road_run.h"
#include "testutil/files.h"
#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::ReadFile;

// The demo world's log-on over network A, as the activity log has it.
const std::string kDemoOn = R"(\$ON - \(1\) Demo - )";
const std::string kAt = R"( 05-Mar-93 07:\d\d:\d\d)";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

struct Row {
  std::string name;
  RoadSpec spec;
  std::vector<std::string> log;            // the activity log, a pattern a line
  bool logInCheck = false;                 // the check looks at the log instead
  std::vector<std::string> events;         // the transcript, in this order
  std::vector<std::string> errors;         // the transcript's error records, by a part of each
  std::vector<std::string> hostsChanged;   // "[n] Field = value" after the run; all else unchanged
  std::vector<std::string> forumsChanged;
  std::map<std::string, std::string> files;  // file under the home folder -> a pattern its text holds
  std::function<void(const RoadResult&)> check;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class Road : public ::testing::TestWithParam<Row> {};

TEST_P(Road, EndToEnd) {
  const Row& row = GetParam();
  testutil::TempDir root;
  RoadResult r;
  ASSERT_NO_FATAL_FAILURE(RunRoad(row.spec, root.path(), r));
  SCOPED_TRACE("transcript:\n" + r.transcript + "\nscreen log:\n" + r.screenLog + "\nkvonline:\n" + r.notes);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.hostsimExit, 0);
  const std::vector<std::string> errors = SplitTranscript(r.transcript).errors;
  ASSERT_EQ(errors.size(), row.errors.size()) << "transcript errors";
  for (size_t i = 0; i < errors.size(); ++i) EXPECT_NE(errors[i].find(row.errors[i]), std::string::npos) << errors[i];
  if (!row.logInCheck) {
    ASSERT_NO_FATAL_FAILURE(ExpectLog(r.activityLog, row.log));
  }
  ExpectInOrder(r.transcript, row.events);
  EXPECT_EQ(ChangedFields(r.hostsBefore, r.hostsAfter), row.hostsChanged);
  EXPECT_EQ(ChangedFields(r.forumsBefore, r.forumsAfter), row.forumsChanged);
  for (const auto& [name, pattern] : row.files) {
    const std::string text = ReadFile(r.dir + "/" + name);
    EXPECT_TRUE(std::regex_search(text, std::regex(pattern))) << name << ":\n" << text;
  }
  // No step may say it did nothing.
  EXPECT_EQ(r.notes.find("is not plugged into this program"), std::string::npos) << r.notes;
  if (row.check) row.check(r);
}

Row ProfilePass() {
  Row r;
  r.name = "ProfilePassOverTcp";
  r.spec.args = {"/PP"};
  r.spec.line = Line::Tcp;
  r.log = {kNewLog, "", kDemoOn + "PROFILE" + kAt, kSystem, kOff};
  r.events = {"GO MAIL as \"GO\"", "mail: address book entry \"John Smith\" at \"70000,100\"", "GO PROFILE as \"/GO\"",
              "profile: saved", "GO INDEX as \"/GO\"", "index: the forums listed", "OFF received"};
  r.files = {{"KIVRA.FN", "IBM Users Network \\.+ IBMNET\r\nMacintosh Forum \\.+ MACFORUM\r\n"}};
  return r;
}

Row ManualTerminal() {
  Row r;
  r.name = "ManualTerminalWithAKeyScript";
  r.spec.args = {"/N"};
  // Dialled (the demo world's line is busy twice), logged on and into a
  // forum by hand, then off again.
  r.spec.keys =
      "<Wait 2>ATDT555-1234<Enter><Wait 10>ATDT555-1234<Enter><Wait 10>ATDT555-1234<Enter><Wait 20>"
      "<Enter><Wait 3>CIS<Enter><Wait 3>70000,100<Enter><Wait 3>KIVRA-DEMO<Enter><Wait 20>GO IBMNET<Enter><Wait 20>OFF<Enter><Wait 10>OFF<Enter><Wait 10><Esc>";
  r.log = {kNewLog, "", kDemoOn + "MANUAL" + kAt, R"(@ManualTerminal \d\d:\d\d:\d\d)", kOff};
  r.events = {"BUSY", "BUSY", "CONNECT", "GO IBMNET", "forum IBMNET: a member arrives", "OFF received"};
  return r;
}

// A row through linesim at 2400 bit/s: real bit times between the programs.
Row OverASlowLine(Row r, const std::string& name) {
  r.name = name;
  r.spec.line = Line::LineSim;
  r.spec.lineBps = 2400;
  r.spec.clockRate = "10";
  return r;
}

Row ProfilePassSlowLine() { return OverASlowLine(ProfilePass(), "ProfilePassThroughLinesim"); }

// A custom pass file: a service's pages captured, a weather map saved as
// the picture the world sends, a forum's announcements into its AN files.
Row CustomPass() {
  Row r;
  r.name = "CustomPassFile";
  r.spec.args = {"/PC", "/FDEMO.SCR"};
  r.spec.prepare = [](const std::string& dir) {
    testutil::WriteFile(dir + "/host/demo.scr",
                        "; the demo's custom pass\r\n"
                        "CAP ON NEWS.CAP\r\nGO NEWS\r\nCAP OFF\r\n"
                        "GO WEATHER\r\nGWM 2 3\r\n"
                        "EN IBMNET\r\nAN 1,2\r\n");
  };
  r.log = {kNewLog, "", kDemoOn + R"(CUSTOM\(demo\.scr\))" + kAt, kSystem, kOff};
  r.events = {"GO NEWS", "GO WEATHER", "CR after the picture", "GO IBMNET", "ANN", "OFF received"};
  r.files = {{"host/NEWS.CAP", "The Kivra News Service"},
             {"ibmnet/IBMNET.AN1", "The forum's SysOps are Ann and Lee\\.\r\nLeave them a message in section 0\\."},
             {"ibmnet/IBMNET.AN2", "Library 2 holds the forum's utilities"}};
  r.check = [](const RoadResult& res) {
    EXPECT_EQ(ReadFile(res.dir + "/host/MAP2.GIF"), ReadFile(DemoWorldDir() + "/weather.gif"));
  };
  return r;
}

// The mail exchange: the waiting letters read (the binary one downloaded),
// the outbox letter written with kvfmt sent.
Row Mail() {
  Row r;
  r.name = "MailExchange";
  r.spec.args = {"/PM"};
  r.spec.hostFields = {"SaveSentMail=1"};  // "now": for this run only
  r.hostsChanged = {"[1] SaveSentMail = 0"};
  r.spec.prepare = [](const std::string& dir) {
    testutil::Tool({KV_KVFMT, "reply", dir + "/host/CISMAIL.REP", ";MAIL;;70000,200;Lunch on Friday"},
                   "Ann,\nlunch on Friday at noon?\nJohn\n");
  };
  r.log = {kNewLog, "", kDemoOn + "MAIL" + kAt, kSystem, "~Download CM030593.1 Successful",
           " CISMAIL +\\d\\d:\\d\\d:\\d\\d", kOff};
  r.events = {"GO MAIL", "READ ALL", "mail: letter \"Welcome to Kivra\" from Jane Doe [71111,222] deleted",
              "downloading as CM030593.1", "B+ done: file sent: 45 bytes",
              "mail: letter \"Notes as a file\" from Jane Doe [71111,222] deleted",
              "mail: sent to 70000,200 subject \"Lunch on Friday\", 3 line(s)", "OFF received"};
  r.files = {{"host/CISMAIL.MES", "Subj:  Welcome to Kivra\r\n[^]*this letter waited for you[^]*Subj:  Notes as a file"},
             {"host/CISMAIL.OBS", "Lunch on Friday[^]*lunch on Friday at noon\\?\r\nJohn\r\n"}};
  r.check = [](const RoadResult& res) {
    EXPECT_EQ(ReadFile(res.dir + "/down/CM030593.1"), "Kivra demo notes\r\nA file that came as mail.\r\n");
    // Sent, so the outbox and its resume mark are gone.
    EXPECT_FALSE(std::filesystem::exists(res.dir + "/host/CISMAIL.REP"));
    EXPECT_FALSE(std::filesystem::exists(res.dir + "/host/CISMAIL.FLG"));
  };
  return r;
}

// The message work of a forum from a custom pass file: the message the GET
// file asks for, the waiting messages, the new ones of every section.
Row MessageWork() {
  Row r;
  r.name = "MessagesInACustomPass";
  r.spec.args = {"/PC", "/FMSGS.SCR"};
  r.spec.prepare = [](const std::string& dir) {
    testutil::WriteFile(dir + "/ibmnet/IBMNET.GET", "REA NUM:4699\r\n");
    testutil::WriteFile(dir + "/host/MSGS.SCR", "EN IBMNET\r\nGE\r\nRW\r\nRN ALL\r\n");
  };
  r.log = {kNewLog, "", kDemoOn + R"(CUSTOM\(MSGS\.SCR\))" + kAt, kSystem, kOff};
  r.events = {"GO IBMNET", "REA NUM:4699", "REA WAI", "OFF received"};
  r.files = {{"ibmnet/IBMNET.MES",
              "Sb: Keep this one[^]*Held by you\\.[^]*Sb: Your modem question[^]*Try ATZ first, then ATDT\\."
              "[^]*Sb: Disk utilities[^]*Sb: Forum rules[^]*Please read the rules in library 1\\."}};
  r.check = [](const RoadResult& res) {
    EXPECT_FALSE(std::filesystem::exists(res.dir + "/ibmnet/IBMNET.GET"));
  };
  return r;
}

// The library work of a forum from a custom pass file: a short listing of
// library 2, the download the DL file asks for (every byte value, so the
// line must be eight-bit clean) and the upload of the UL file.
constexpr const char* kNotes = "Notes from the Kivra demo.\r\nUploaded by a pass.\r\n";

void PrepareTransfers(const std::string& dir) {
  testutil::WriteFile(dir + "/up/NOTES.TXT", kNotes);
  testutil::WriteFile(dir + "/ibmnet/IBMNET.DL", ";2;KVDEMO.BIN;\r\n");
  testutil::WriteFile(dir + "/ibmnet/IBMNET.UL", ";2;ASC;NOTES.TXT;" + dir + "/up/NOTES.TXT\r\n"
                                                 "The demo's notes.\r\n\xCC" "EOM\xB9\r\nDemo notes\r\nKIVRA DEMO\r\n");
  testutil::Tool({KV_KVTOOL, "forums", "set", dir + "/host/FORUMS.DB", "1", "PendingFlags", "0xC0"});
}

void ExpectTransfers(const RoadResult& res) {
  EXPECT_EQ(ReadFile(res.dir + "/down/KVDEMO.BIN"), ReadFile(DemoWorldDir() + "/kvdemo.bin"));
  EXPECT_FALSE(std::filesystem::exists(res.dir + "/ibmnet/IBMNET.DL"));
  EXPECT_FALSE(std::filesystem::exists(res.dir + "/ibmnet/IBMNET.UL"));
}

Row LibraryWork() {
  Row r;
  r.name = "LibrariesAndTransfersInACustomPass";
  r.spec.args = {"/PC", "/FFILES.SCR"};
  r.spec.prepare = [](const std::string& dir) {
    PrepareTransfers(dir);
    testutil::WriteFile(dir + "/host/FILES.SCR", "EN IBMNET\r\nSH 2\r\nDL\r\nUL\r\n");
  };
  r.log = {kNewLog, "", kDemoOn + R"(CUSTOM\(FILES\.SCR\))" + kAt, kSystem, "~Download KVDEMO.BIN Successful",
           "~Upload   NOTES.TXT Successful", kOff};
  // Only a pass driver writes the forum's record back.
  r.forumsChanged = {};
  r.events = {"GO IBMNET", "forum IBMNET: library 2", "download KVDEMO.BIN as KVDEMO.BIN: 3138 bytes sent",
              "forum IBMNET: upload NOTES.TXT to library 2: 49 bytes, 1 description line(s)", "OFF received"};
  r.files = {{"ibmnet/IBMNET.S2", "KVDEMO.BIN"}};
  r.check = ExpectTransfers;
  return r;
}

// The line drops in the middle of the download; the next run finds the
// partial file, resumes it (by the CRC of what it has) and ends as a clean
// run would.
Row DroppedDownload() {
  Row r = LibraryWork();
  r.name = "DownloadResumedAfterADroppedLine";
  r.spec.runs = 2;
  r.spec.againArgs = r.spec.args;
  r.spec.worldFiles = {{"faults.txt", "drop cmd:DOW after=12000\n"}};
  r.spec.betweenRuns = [](int, const RoadResult& sofar) {
    const std::string part = ReadFile(sofar.dir + "/down/KVDEMO.BIN");
    EXPECT_GT(part.size(), 0u);
    EXPECT_LT(part.size(), 3138u);
    EXPECT_TRUE(std::filesystem::exists(sofar.dir + "/ibmnet/IBMNET.DL"));
    EXPECT_TRUE(std::filesystem::exists(sofar.dir + "/ibmnet/IBMNET.UL"));
  };
  const std::vector<std::string> clean = r.log;
  r.log = {kNewLog, "", clean[2], kSystem, "~Download KVDEMO.BIN Failed: .*",
           R"(!Session ABORTED \(Carrier dropped\) - )" + kStats};
  r.log.insert(r.log.end(), clean.begin() + 1, clean.end());
  // The file went once, the second time from where the first stopped.
  r.events = {"fault: carrier drop at cmd:DOW", "carrier lost (fault)", "resume from 2048: the check matches",
              "download KVDEMO.BIN as KVDEMO.BIN: 3138 bytes sent",
              "forum IBMNET: upload NOTES.TXT to library 2: 49 bytes", "OFF received"};
  r.check = [](const RoadResult& res) {
    ExpectTransfers(res);
    EXPECT_EQ(Count(res.transcript, "upload NOTES.TXT to library 2"), 1u);
  };
  return r;
}

// The library work over a slow line that garbles the transfers' packets:
// the B+ checks catch each garbled packet, it is asked for again, and both
// files arrive whole.
Row NoisyTransfers() {
  Row r = OverASlowLine(LibraryWork(), "TransfersOverANoisyLine");
  r.spec.lineNoise = "1/2000";
  r.spec.limitMs = 120000;
  const auto clean = r.check;
  r.check = [clean](const RoadResult& res) {
    clean(res);
    // The line did garble, and kvonline asked again for what it garbled.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(res.lineStats, m, std::regex(R"(far end \d+ bytes \((\d+) garbled.*back \d+ \((\d+),)")))
        << res.lineStats;
    EXPECT_GT(std::stoi(m[1]) + std::stoi(m[2]), 0) << res.lineStats;
    EXPECT_GE(Count(res.transcript, "B+ < NAK"), 1u);
  };
  return r;
}

// The work a user prepares for a whole pass, as the front end leaves it: a
// reply and an outbox letter (kvfmt), a message to fetch, a download and an
// upload, each with its pending bit.
void PrepareWholePass(const std::string& dir) {
  PrepareTransfers(dir);
  testutil::Tool({KV_KVFMT, "reply", dir + "/ibmnet/IBMNET.REP", ";REPLY 4701;;Jane Doe;Your modem question;1"},
                 "Thanks, Jane: ATZ first did it.\nJohn\n");
  testutil::Tool({KV_KVFMT, "reply", dir + "/host/CISMAIL.REP", ";MAIL;;70000,200;Lunch on Friday"},
                 "Ann,\nlunch on Friday at noon?\nJohn\n");
  testutil::WriteFile(dir + "/ibmnet/IBMNET.GET", "REA NUM:4699\r\n");
  testutil::Tool({KV_KVTOOL, "forums", "set", dir + "/host/FORUMS.DB", "1", "PendingFlags", "0xCC"});
}

// The whole 1st pass: the mail first, then the forum with all its work.
Row FirstPass() {
  Row r;
  r.name = "FirstPass";
  r.spec.args = {"/P1"};
  r.spec.hostFields = {"MailFirst=1"};
  r.spec.forumFields = {"NewMsgSections=ALL", "ReadWaiting=1", "SendReplies=1", "DoDownloads=1", "DoUploads=1"};
  r.spec.prepare = PrepareWholePass;
  r.log = {kNewLog, "", kDemoOn + "AUTO_1" + kAt, kSystem, "~Download CM030593.1 Successful",
           " CISMAIL +\\d\\d:\\d\\d:\\d\\d", "~Download KVDEMO.BIN Successful", "~Upload   NOTES.TXT Successful",
           " IBMNET +\\d\\d:\\d\\d:\\d\\d", kOff};
  r.events = {"READ ALL", "mail: sent to 70000,200", "GO IBMNET", "REA NUM:4699", "posted in reply to #4701",
              "download KVDEMO.BIN as KVDEMO.BIN: 3138 bytes sent", "upload NOTES.TXT to library 2", "OFF received"};
  r.forumsChanged = {"[1] NewMessagesArrived = 1", "[1] WaitingArrived = 1", "[1] PendingFlags = 0"};
  r.files = {{"ibmnet/IBMNET.MES", "Sb: Your modem question[^]*Sb: Disk utilities[^]*Sb: Forum rules[^]*Sb: Keep this one"},
             {"host/CISMAIL.MES", "Subj:  Welcome to Kivra"}};
  r.check = [](const RoadResult& res) {
    ExpectTransfers(res);
    for (const char* gone : {"ibmnet/IBMNET.GET", "ibmnet/IBMNET.REP", "host/CISMAIL.REP"})
      EXPECT_FALSE(std::filesystem::exists(res.dir + "/" + gone)) << gone;
  };
  return r;
}

// The 2nd pass goes by the files: the GET file and the DL file are carried
// out although the forum's downloads are off.
Row SecondPass() {
  Row r;
  r.name = "SecondPass";
  r.spec.args = {"/P2"};
  r.spec.prepare = [](const std::string& dir) {
    testutil::WriteFile(dir + "/ibmnet/IBMNET.GET", "REA NUM:4703\r\n");
    testutil::WriteFile(dir + "/ibmnet/IBMNET.DL", ";1;RULES.TXT;\r\n");
    testutil::Tool({KV_KVTOOL, "forums", "set", dir + "/host/FORUMS.DB", "1", "PendingFlags", "0x48"});
  };
  // MACFORUM has no section names yet (no SEC file): it is visited too.
  r.log = {kNewLog, "", kDemoOn + "AUTO_2" + kAt, kSystem, "~Download RULES.TXT Successful",
           " IBMNET +\\d\\d:\\d\\d:\\d\\d", " MACFORUM +\\d\\d:\\d\\d:\\d\\d", kOff};
  r.events = {"GO IBMNET", "REA NUM:4703", "download RULES.TXT as RULES.TXT", "GO MACFORUM", "OFF received"};
  r.forumsChanged = {"[1] NewMessagesArrived = 1", "[1] PendingFlags = 0"};
  r.files = {{"ibmnet/IBMNET.MES", "Sb: Forum rules"}, {"down/RULES.TXT", "^Be kind\\.\r\nStay on topic"}};
  return r;
}

// One forum's 1st pass, for a forum that is not active: MACFORUM is joined
// on the way in and its new messages read.
Row SingleForumFirstPass() {
  Row r;
  r.name = "SingleForumFirstPass";
  r.spec.args = {"/PS1", "/FMACFORUM"};
  r.spec.prepare = [](const std::string& dir) {
    testutil::Tool({KV_KVTOOL, "forums", "set", dir + "/host/FORUMS.DB", "2", "NewMsgSections", "ALL"});
  };
  r.log = {kNewLog, "", kDemoOn + "AUTO_1" + kAt, kSystem, " MACFORUM +\\d\\d:\\d\\d:\\d\\d", kOff};
  r.events = {"GO MACFORUM", "OFF received"};
  return r;
}

// One forum's 2nd pass: the download request of IBMNET.
Row SingleForumSecondPass() {
  Row r;
  r.name = "SingleForumSecondPass";
  r.spec.args = {"/PS2", "/FIBMNET"};
  r.spec.prepare = [](const std::string& dir) {
    testutil::WriteFile(dir + "/ibmnet/IBMNET.DL", ";2;KVDEMO.BIN;\r\n");
    testutil::Tool({KV_KVTOOL, "forums", "set", dir + "/host/FORUMS.DB", "1", "PendingFlags", "0x40"});
  };
  r.log = {kNewLog, "", kDemoOn + "AUTO_2" + kAt, kSystem, "~Download KVDEMO.BIN Successful",
           " IBMNET +\\d\\d:\\d\\d:\\d\\d", kOff};
  r.events = {"GO IBMNET", "download KVDEMO.BIN as KVDEMO.BIN: 3138 bytes sent", "OFF received"};
  r.forumsChanged = {"[1] PendingFlags = 0"};
  r.check = [](const RoadResult& res) {
    EXPECT_EQ(ReadFile(res.dir + "/down/KVDEMO.BIN"), ReadFile(DemoWorldDir() + "/kvdemo.bin"));
  };
  return r;
}

// The services pass: the What's New items asked for, and a service slot
// run by its script.
Row ServicesPass() {
  Row r;
  r.name = "ServicesPass";
  r.spec.args = {"/PL"};
  r.spec.hostFields = {"Slot0Pending=1", "Slot0Script=NEWS.SCR"};
  r.spec.prepare = [](const std::string& dir) {
    testutil::WriteFile(dir + "/host/WHATSNEW.GET", "1\r\n");
    testutil::WriteFile(dir + "/host/NEWS.SCR", "CAP ON NEWS.CAP\r\nGO NEWS\r\nCAP OFF\r\n");
  };
  r.log = {kNewLog, "", kDemoOn + "SPECIAL" + kAt, kSystem, kOff};
  r.events = {"GO NEW", "GO NEWS", "OFF received"};
  r.hostsChanged = {"[1] Slot0Pending = 0"};
  r.files = {{"host/NEWS.CAP", "The Kivra News Service"}, {"host/CISMAIL.MES", "Two new forums have opened\\."}};
  return r;
}

// The dropped-line road: the 1st pass with its whole work, the line dropped
// in the middle of the second of three replies, and in the next run again
// in the middle of the download. The third run finishes. At the end every
// file is as after a clean run: each reply posted once, the download whole
// (resumed by its CRC), the upload and the letter sent once.
Row DroppedLineRuns() {
  Row r = FirstPass();
  r.name = "PassesResumeAfterDroppedLines";
  r.spec.runs = 3;
  r.spec.againArgs = r.spec.args;
  // The simulated account says mail is waiting at every log-on, so every
  // run reads the (empty) mailbox: appended, the first run's letters stay.
  r.spec.hostFields.push_back("AppendMail=1");
  r.spec.prepare = [](const std::string& dir) {
    PrepareWholePass(dir);
    for (const char* subject : {"Second answer", "Third answer"})
      testutil::Tool({KV_KVFMT, "reply", dir + "/ibmnet/IBMNET.REP", std::string(";COMP;;All;") + subject + ";1"},
                     std::string(subject) + ": a line of text\nand another.\n");
  };
  // The drop comes on the CR that ends the second reply's first line (the
  // first reply's command line, its two lines and /POST, then COMP are the
  // 59 bytes before it), so nothing of that line is left in flight.
  r.spec.worldFiles = {{"faults.txt", "drop upload-byte n=89\ndrop cmd:DOW after=12000\n"}};
  r.spec.betweenRuns = [](int run, const RoadResult& sofar) {
    if (run == 1) {
      EXPECT_TRUE(std::filesystem::exists(sofar.dir + "/ibmnet/IBMNET.FLG")) << "the resume mark";
      EXPECT_TRUE(std::filesystem::exists(sofar.dir + "/ibmnet/IBMNET.REP"));
    } else {
      EXPECT_FALSE(std::filesystem::exists(sofar.dir + "/ibmnet/IBMNET.REP"));
      EXPECT_LT(ReadFile(sofar.dir + "/down/KVDEMO.BIN").size(), 3138u);
    }
  };
  r.logInCheck = true;
  // The rest of the reply kvonline had sent on its way when the carrier
  // went reaches the modem, which takes no text.
  r.errors = {"modem: ignored \"and another.\"", "modem: ignored \"/POST TO:\"All\" SUB:\"Second answer\""};
  r.events = {"fault: carrier drop at upload-byte", "fault: carrier drop at cmd:DOW",
              "resume from 2048: the check matches", "download KVDEMO.BIN as KVDEMO.BIN: 3138 bytes sent"};
  // An aborted run writes no forum record back, and a later pass leaves the
  // bit of a request file that is gone: the GET's and the replies' bits
  // (8 and 4) stay, and the first run's arrivals are not marked. (Not as a
  // clean run leaves it; see the issue's note.)
  r.forumsChanged = {"[1] PendingFlags = 12"};
  r.check = [](const RoadResult& res) {
    ExpectTransfers(res);
    for (const char* gone : {"ibmnet/IBMNET.GET", "ibmnet/IBMNET.REP", "ibmnet/IBMNET.FLG", "host/CISMAIL.REP"})
      EXPECT_FALSE(std::filesystem::exists(res.dir + "/" + gone)) << gone;
    EXPECT_EQ(Count(res.transcript, "posted in reply to #4701"), 1u);
    EXPECT_EQ(Count(res.transcript, "subject \"Third answer\""), 1u);
    // The reply cut by the drop may have been taken just then: at most twice.
    EXPECT_GE(Count(res.transcript, "subject \"Second answer\""), 1u);
    EXPECT_LE(Count(res.transcript, "subject \"Second answer\""), 2u);
    EXPECT_EQ(Count(res.transcript, "upload NOTES.TXT to library 2"), 1u);
    EXPECT_EQ(Count(res.transcript, "mail: sent to 70000,200"), 1u);
    const std::string log = res.activityLog;
    EXPECT_EQ(Count(log, "!Session ABORTED (Carrier dropped)"), 2u) << log;
    EXPECT_EQ(Count(log, "!OFF - "), 1u) << log;
  };
  return r;
}

INSTANTIATE_TEST_SUITE_P(Modes, Road, ::testing::Values(ProfilePass(), ProfilePassSlowLine(), ManualTerminal(),
                                                         CustomPass(), Mail(), MessageWork(), LibraryWork(),
                                                         DroppedDownload(), NoisyTransfers(), FirstPass(),
                                                         SecondPass(), SingleForumFirstPass(),
                                                         SingleForumSecondPass(), ServicesPass(), DroppedLineRuns()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kv::e2e
