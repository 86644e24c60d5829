// The mail exchange against the simulated service on the test clock: the
// retrieval into CISMAIL.MES byte for byte with one DEL per letter stored,
// the letters that must not steer it, a capture that cannot be written,
// binary letters by B+ (downloaded, declined, failed, refused), and the
// outbox: composed mail, receipts and a file sent as mail, an entry the
// service refuses, and an abort in the middle with the run that resumes.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "datafiles/host_database.h"
#include "passes/mail_exchange.h"
#include "platform/dos/clock.h"
#include "session/session_window.h"
#include "shared/config/config.h"
#include "shared/formats/markers.h"
#include "shared/formats/reply_file.h"
#include "testutil/files.h"
#include "tests/passes/mail_world.h"

namespace kv::test {
namespace {

using testutil::ReadFile;
using testutil::WriteFile;

constexpr uint16_t kKeyN = 0x314E;

// Nine bytes are counted out: CR, LF, a blank, 0xCC, the three letters, 0xB9 and the bar.
// ExpectRetrieval compares exactly the first nine bytes of a block with this string, so the length
// here and the one there must change together.
const std::string kSomStart = std::string("\r\n \xCC" "SOM" "\xB9|", 9);

// What the service shows of a text letter, as the capture keeps it, and the
// two empty lines its action prompt and the answer's echo leave.
std::string Captured(const std::string& subject, const std::vector<std::string>& lines) {
  // The text opens with an empty line before Date, and one more empty line parts the header from
  // the body. Date and sender are fixed, so the result matches only letters that carry this same
  // date and sender.
  std::string t = "\r\nDate:  15-Mar-94 10:22 EST\r\nFrom:  Kivra Test [71111,222]\r\nSubj:  " + subject + "\r\n\r\n";
  for (const std::string& l : lines) t += l + "\r\n";
  return t + "\r\n\r\n";
}

// The file holds one SOM block (its date and time whatever they were) and
// then exactly `rest`.
void ExpectRetrieval(const std::string& mes, const std::string& before, const std::string& rest) {
  // The block is 31 bytes: 0 to 8 the start, 9 to 17 the date, 18 the bar, 19 to 26 the time, 27
  // to 30 two line ends. The size check comes first because substr throws when it starts past the
  // end. A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_GE(mes.size(), before.size() + 31) << mes;
  EXPECT_EQ(mes.substr(0, before.size()), before);
  std::string block = mes.substr(before.size(), 31);
  EXPECT_EQ(block.substr(0, 9), kSomStart);
  EXPECT_EQ(block[18], '|');
  EXPECT_EQ(block.substr(27), "\r\n\r\n");
  // The READ ALL's echo ends in LF once the capture is open; the mail
  // prompt's line end comes last.
  EXPECT_EQ(mes.substr(before.size() + 31), "\r\n" + rest + "\r\n");
}

// One letter with two body lines and one with a single line show that letters are stored back to
// back, in the order read, behind a single SOM block for the whole retrieval.
TEST(MailRetrieval, TextLettersAreStoredThenDeleted) {
  MailWorld world;
  world.Start({TextLetter("Lunch", {"See you at noon.", "Jane"}), TextLetter("Report", {"Attached below."})});
  SessionWindow& w = world.rig.window();
  ASSERT_TRUE(w.MailWaitingSeen());
  // Cleared before the exchange, so that finding it true afterwards proves the retrieval set it
  // and not something earlier.
  Config().SetMailReceived(false);
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(w); }), 0);

  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"GO MAIL", "READ ALL", "DEL ", "DEL "}));
  // The DEL lines name no letter, so the service's own record is what shows that each letter was
  // deleted once and in the order of reading.
  EXPECT_EQ(world.MailEvents(), (std::vector<std::string>{
                                    "mail: letter \"Lunch\" from Kivra Test [71111,222] deleted",
                                    "mail: letter \"Report\" from Kivra Test [71111,222] deleted"}));
  ExpectRetrieval(ReadFile(world.Path("CISMAIL.MES")), "",
                  Captured("Lunch", {"See you at noon.", "Jane"}) + Captured("Report", {"Attached below."}));
  EXPECT_TRUE(world.LettersLeft().empty());
  EXPECT_TRUE(Config().MailReceived());
  EXPECT_TRUE(world.rig.ui().Shown("status: Retrieving waiting CISMail"));
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
}

// Both runs start from an old file that ends in two ^Z bytes. With append the old text must stand
// in front without either ^Z, because the expected prefix ends at the line end before them. With
// overwrite the prefix is empty, so the SOM block must begin at byte 0.
TEST(MailRetrieval, AppendsOrOverwrites) {
  for (bool append : {true, false}) {
    SCOPED_TRACE(append ? "append" : "overwrite");
    MailWorld world;
    world.rig.host().SetAppendMail(append);
    WriteFile(world.Path("CISMAIL.MES"), "Date:  01-Mar-94 09:00 EST\r\nold letter\r\n\x1A\x1A");
    world.Start({TextLetter("New", {"fresh"})});
    ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
    ExpectRetrieval(ReadFile(world.Path("CISMAIL.MES")),
                    append ? "Date:  01-Mar-94 09:00 EST\r\nold letter\r\n" : "", Captured("New", {"fresh"}));
  }
}

// With neither a waiting letter nor an outbox, the pass must send no line at all and leave no
// CISMAIL entry in the activity log. An outbox alone is enough to make it run.
TEST(MailPass, RunsOnlyWithMailToExchange) {
  for (bool outbox : {false, true}) {
    SCOPED_TRACE(outbox ? "outbox" : "nothing");
    MailWorld world;
    // The literal is split after \xCC because E is a hexadecimal digit: written in one piece, the
    // escape would swallow it and no longer give the single byte 0xCC.
    if (outbox) WriteFile(world.Path("CISMAIL.REP"), "\r\n;MAIL;;72222,333;Out\r\nout\r\n\xCC" "EOM\xB9\r\n\r\n");
    world.Start({});
    ASSERT_EQ(world.rig.Armed([&] { MailPass(world.rig.window()); }), 0);
    std::vector<std::string> sent = world.SentLines();
    EXPECT_EQ(sent.empty(), !outbox);
    EXPECT_EQ(world.rig.ActivityLog().find(" CISMAIL             00:00:") != std::string::npos, outbox)
        << world.rig.ActivityLog();
  }
}

// When GO MAIL lands in the menu, one SET MODE COMMAND must go out before READ ALL. From there the
// letter is read and deleted as usual.
TEST(MailRetrieval, TheMailMenuIsLeftForCommandMode) {
  MailWorld world;
  world.rig.fixture().mail.menuMode = true;
  world.Start({TextLetter("Menu", {"m"})});
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"GO MAIL", "SET MODE COMMAND", "READ ALL", "DEL "}));
  EXPECT_TRUE(world.LettersLeft().empty());
}

// A letter and an outbox entry are both waiting, so either half of the exchange would show itself
// if it went on after the error. Nothing may follow GO MAIL, the outbox must stay byte for byte,
// and no capture file may be created.
TEST(MailRetrieval, AnErrorAtGoMailEndsTheExchange) {
  MailWorld world;
  world.rig.fixture().mail.unavailable = true;
  const std::string rep = "\r\n;MAIL;;72222,333;Kept\r\nkept\r\n\xCC" "EOM\xB9\r\n\r\n";
  WriteFile(world.Path("CISMAIL.REP"), rep);
  world.Start({TextLetter("Unread", {"u"})});
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"GO MAIL"}));
  EXPECT_EQ(ReadFile(world.Path("CISMAIL.REP")), rep);
  EXPECT_FALSE(FileExists(world.Path("CISMAIL.MES")));
}

TEST(MailRetrieval, ABriefLogOnReadsNothingWhenNoneIsPending) {
  MailWorld world;
  // The brief log-on is set on both sides, in the program's configuration and in the simulated
  // account, so that the two agree on what the log-on shows.
  Config().SetBriefLogOn(true);
  world.rig.fixture().accounts[0].briefLogon = true;
  WriteFile(world.Path("CISMAIL.REP"), "\r\n;MAIL;;72222,333;Out\r\nout\r\n\xCC" "EOM\xB9\r\n\r\n");
  world.Start({});
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
  std::vector<std::string> sent = world.SentLines();
  // Stops the test before the two indexed reads below if fewer lines were sent. Only the first two
  // lines matter: COMPOSE straight after GO MAIL shows that no READ ALL came between.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], "GO MAIL");
  EXPECT_EQ(sent[1], "COMPOSE");
  EXPECT_FALSE(FileExists(world.Path("CISMAIL.MES")));
  EXPECT_FALSE(FileExists(world.Path("CISMAIL.REP")));
}

// The bodies hold lines worded like the service's prompts and its binary notice. In the first
// letter the notice is followed by more text, so it must not start a download; the second ends in
// a prompt line, which must not end the reading early. Exactly two DEL lines show that each letter
// was answered once.
TEST(MailRetrieval, LetterTextNeverSteersTheExchange) {
  const std::vector<std::string> steering = {"  Action!", "Mail!", "% Message is Binary", "and more"};
  const std::vector<std::string> endsMailPrompt = {"quoted:", "Mail!"};
  MailWorld world;
  world.Start({TextLetter("Steer", steering), TextLetter("Last", endsMailPrompt)});
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"GO MAIL", "READ ALL", "DEL ", "DEL "}));
  ExpectRetrieval(ReadFile(world.Path("CISMAIL.MES")), "", Captured("Steer", steering) + Captured("Last", endsMailPrompt));
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
}

TEST(MailRetrieval, LettersStayOnTheServiceWhenTheyCannotBeStored) {
  MailWorld world;
  // A directory under the capture's name keeps the file from being opened for writing. Each letter
  // must then be answered with SAVE, since a DEL would lose text that was never stored.
  std::filesystem::create_directory(world.Path("CISMAIL.MES"));
  world.Start({TextLetter("One", {"a"}), TextLetter("Two", {"b"})});
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"GO MAIL", "READ ALL", "SAVE ", "SAVE "}));
  EXPECT_EQ(world.LettersLeft(), (std::vector<std::string>{"One", "Two"}));
  EXPECT_NE(world.rig.ActivityLog().find("CISMAIL.MES"), std::string::npos) << world.rig.ActivityLog();
}

// CM, then today as month, day, two-digit year.
std::string BinaryBase() {
  // The date comes from the program's clock at the moment of the call, so the name agrees with the
  // exchange's only while both fall on the same day. For 15 March 1994 the result is CM031594,
  // eight characters, to which the callers add the number.
  DosDate d = TheClock().Date();
  char text[16];
  std::snprintf(text, sizeof text, "CM%02d%02d%02d", d.month, d.day, d.year % 100);
  return text;
}

TEST(MailBinary, EachLetterGetsItsOwnFileInTheDownloadDirectory) {
  MailWorld world;
  std::filesystem::create_directory(world.Path("dl"));
  world.rig.host().SetDownloadDir(world.Path("dl"));
  std::string base = BinaryBase();
  // Taken in the download directory; the same name in the host directory
  // does not count.
  WriteFile(world.Path("dl/" + base + ".1"), "older");
  // With .1 taken in the download directory, the first letter must get .2 in spite of this file.
  // The second letter then finds .1 and .2 taken and gets .3.
  WriteFile(world.Path(base + ".2"), "elsewhere");
  const std::string first(3000, 'x'), second = "PK\x03\x04 small";
  world.Start({BinaryLetter("Sheet", first), BinaryLetter("Zip", second)});
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0) << world.rig.Transcript();
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"GO MAIL", "READ ALL", "DOW /PROTO:B", base + ".2", "DEL ",
                                                         "DOW /PROTO:B", base + ".3", "DEL "}));
  EXPECT_EQ(ReadFile(world.Path("dl/" + base + ".2")), first);
  EXPECT_EQ(ReadFile(world.Path("dl/" + base + ".3")), second);
  EXPECT_EQ(ReadFile(world.Path("dl/" + base + ".1")), "older");
  EXPECT_TRUE(world.LettersLeft().empty());
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
}

struct BinaryCase {
  const char* name;
  bool ask;                 // AskBinaryMail
  bool downloadDirMissing;  // the transfer cannot store the file
  bool keyN;                // N answers the question; else it times out
  // The word NAME stands for the file name, which depends on the clock's date and is filled in
  // when the test runs.
  std::vector<std::string> sentAfterRead;
  const char* captureLine;  // "" for none
  bool stays;               // the letter is still on the service
};

// GoogleTest finds this overload through the namespace of BinaryCase and prints the case's name in
// its messages instead of the raw bytes of the struct. It must therefore stay in the same
// namespace as the type.
void PrintTo(const BinaryCase& c, std::ostream* os) { *os << c.name; }

class MailBinaryCases : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(MailBinaryCases, DecideWhatTheServiceKeeps) {
  const BinaryCase& c = GetParam();
  MailWorld world;
  world.rig.host().SetAskBinaryMail(c.ask);
  // The directory "missing" is never created, so the service sends the letter but the file has
  // nowhere to go. This gives a transfer that starts and fails, unlike one the service refuses.
  world.rig.host().SetDownloadDir(world.Path(c.downloadDirMissing ? "missing" : ""));
  world.Start({BinaryLetter("Data", "0123456789")});
  // Within the question: it comes some six seconds into the exchange and
  // waits 15 seconds.
  if (c.keyN) world.rig.KeyAt(world.rig.Now() + 12000, kKeyN);
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
  std::vector<std::string> sent = {"GO MAIL", "READ ALL"};
  // The number is .1 in each case, since every case has a fresh world with no earlier file of that
  // name.
  for (std::string l : c.sentAfterRead) sent.push_back(l == "NAME" ? BinaryBase() + ".1" : l);
  EXPECT_EQ(world.SentLines(), sent);
  std::string mes = ReadFile(world.Path("CISMAIL.MES"));
  if (*c.captureLine) {
    EXPECT_NE(mes.find(std::string(c.captureLine) + "\r\n"), std::string::npos) << mes;
  }
  // For a failure notice, the first "!!" in the capture must be the start of that very notice, so
  // no other may come before it. For the other cases, the empty captureLine included, no "!!" may
  // appear anywhere.
  EXPECT_EQ(mes.find("!!"), *c.captureLine == '!' ? mes.find(c.captureLine) : std::string::npos);
  EXPECT_EQ(world.LettersLeft().size(), c.stays ? 1u : 0u);
}

// The same N key has opposite effects. At the question before a download it declines, and the
// letter is saved; at the question after a failed transfer it gives up the letter, which is
// deleted. Silence downloads in the first case and keeps the letter in the second. The case names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Letters, MailBinaryCases,
    ::testing::Values(
        BinaryCase{"declined", true, false, true, {"SAVE "},
                   "** File saved in CISMail storage for later retrieval **", true},
        BinaryCase{"failed_kept_without_answer", false, true, false, {"DOW /PROTO:B", "NAME", "SAVE "},
                   "!! File transfer failed; file saved for later retry !!", true},
        BinaryCase{"failed_deleted_on_N", false, true, true, {"DOW /PROTO:B", "NAME", "DEL "},
                   "!! File transfer failed; file deleted from CIS storage !!", false},
        BinaryCase{"asked_and_unanswered_downloads", true, false, false, {"DOW /PROTO:B", "NAME", "DEL "}, "",
                   false}),
    [](const ::testing::TestParamInfo<BinaryCase>& info) { return std::string(info.param.name); });

// The order of the letters matters: the good download comes first, so that a successful result is
// already there when the second one is refused. If that old result were read again, the second
// letter would be answered with DEL and lost.
TEST(MailBinary, ADownloadThatNeverStartsIsNotTakenForTheOneBefore) {
  MailWorld world;
  hostsim::MailLetter stuck = BinaryLetter("Stuck", "never");
  stuck.downloadRefused = true;
  world.Start({BinaryLetter("Fine", "arrives"), stuck});
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
  std::string base = BinaryBase();
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"GO MAIL", "READ ALL", "DOW /PROTO:B", base + ".1", "DEL ",
                                                         "DOW /PROTO:B", base + ".2", "SAVE "}));
  EXPECT_EQ(world.LettersLeft(), (std::vector<std::string>{"Stuck"}));
  EXPECT_EQ(ReadFile(world.Path(base + ".1")), "arrives");
}

TEST(MailBinary, ALetterTheServiceWillNotSendStaysThere) {
  // A text letter whose last line is the service's binary notice: the
  // download is asked for, refused, and the letter is kept.
  MailWorld world;
  world.Start({TextLetter("Looks binary", {"% Message is Binary"})});
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
  // The refusal comes before the service asks for a file name, so no name is sent between DOW and
  // SAVE.
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"GO MAIL", "READ ALL", "DOW /PROTO:B", "SAVE "}));
  EXPECT_EQ(world.LettersLeft(), (std::vector<std::string>{"Looks binary"}));
  // This error is expected, since the program really does ask to download a text letter. The exact
  // list makes sure that it is the only one.
  EXPECT_EQ(world.rig.TranscriptErrors(),
            (std::vector<std::string>{"mail: DOW for the text letter \"Looks binary\" from Kivra Test [71111,222]"}));
}

// ---- the outbox

std::string Outbox(const std::vector<std::pair<std::string, std::vector<std::string>>>& entries) {
  std::string text;
  ReplyWriter out(text);
  for (const auto& [header, body] : entries) {
    out.Begin(header);
    for (const std::string& l : body) out.Line(l);
    // An upload entry is its header line alone, with no body and no end marker, so End is called
    // just for the mail entries.
    if (!header.starts_with(";UPL")) out.End();
  }
  return text;
}

// Three kinds of entry go out in one exchange, and each bends its input in its own way, so the
// expected lines below are best read entry by entry against the outbox.
TEST(MailOutbox, ComposedMailReceiptsAndAFileSentAsMail) {
  MailWorld world;
  world.rig.host().SetSaveSentMail(true);
  // With the permanent setting off and only the single one on, the test can check at its end that
  // the exchange used the single setting and then cleared it.
  world.rig.host().SetAlwaysSaveSentMail(0);
  WriteFile(world.Path("report.zip"), std::string("PK\x03\x04", 4) + std::string(2000, 'z'));
  // Fifty characters, more than are sent: the subject goes out cut to its first 38.
  const std::string longSubject(50, 's');
  WriteFile(world.Path("CISMAIL.REP"),
            Outbox({{";MAIL;;72222,333;Plain", {"Hello,", "/EXIT is a line too", "split -", "word", "", "Bye"}},
                    {";MAIL;Y;ignored;" + longSubject, {"", "TO: Ann \"Q\" [73333,1]", "  TO:74444,2", "", "Body"}},
                    {";UPL;" + world.Path("report.zip") + ";75555,3;;", {}}}));
  world.Start({});
  SessionWindow& w = world.rig.window();
  ASSERT_FALSE(w.MailWaitingSeen());
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(w); }), 0);

  // In the first entry the /EXIT line, and the line after one ending in a hyphen, go out with a
  // blank in front. In the second, Y turns /SEND into /SEND/REC, the TO: lines replace the
  // header's address, double quotes become single, each recipient but the last ends in a
  // semicolon, and the empty lines around the addresses are dropped. The upload has no subject of
  // its own, so one is made from the file name without its directory.
  EXPECT_EQ(world.SentLines(),
            (std::vector<std::string>{"GO MAIL",
                                      "COMPOSE", "Hello,", " /EXIT is a line too", "split -", " word", "", "Bye",
                                      "/SEND", "72222,333", "Plain", "Y",
                                      "COMPOSE", "Body", "/SEND/REC", "Ann 'Q' [73333,1];", "74444,2",
                                      longSubject.substr(0, 38), "Y",
                                      "UPL /TYP:BIN /PROTO:B", world.Path("report.zip"), "75555,3",
                                      "Upload: report.zip", "Y"}));
  const std::vector<hostsim::SentMail>& sent = world.MailSent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].to, (std::vector<std::string>{"Ann 'Q' [73333,1]", "74444,2"}));
  EXPECT_TRUE(sent[1].receipt);
  EXPECT_FALSE(sent[0].receipt);
  EXPECT_EQ(sent[2].file, ReadFile(world.Path("report.zip")));
  EXPECT_EQ(sent[2].fileType, "BIN");
  EXPECT_FALSE(FileExists(world.Path("CISMAIL.REP")));
  EXPECT_FALSE(FileExists(world.Path("CISMAIL.FLG")));
  std::string obs = ReadFile(world.Path("CISMAIL.OBS"));
  EXPECT_NE(obs.find("MsTo:  72222,333\r\nSubj:  Plain\r\n\r\nHello,\r\n"), std::string::npos) << obs;
  EXPECT_NE(obs.find("MsTo:  75555,3\r\n"), std::string::npos) << obs;
  EXPECT_FALSE(CurrentHost()->SaveSentMail());
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
}

// The refused entry stands between two good ones, which shows both that the exchange goes on after
// a refusal and that the outbox is rewritten to hold just that entry, byte for byte. No FLG file
// may remain, since nothing is left to resume.
TEST(MailOutbox, ARefusedEntryStaysInTheOutbox) {
  MailWorld world;
  world.rig.fixture().mail.unknown = {"99999,999"};
  const std::string refused = Outbox({{";MAIL;;99999,999;Lost", {"Is this you?"}}});
  WriteFile(world.Path("CISMAIL.REP"), Outbox({{";MAIL;;72222,333;First", {"one"}}}) + refused +
                                           Outbox({{";MAIL;;72222,333;Third", {"three"}}}));
  world.Start({});
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
  ASSERT_EQ(world.MailSent().size(), 2u);
  EXPECT_EQ(world.MailSent()[0].subject, "First");
  EXPECT_EQ(world.MailSent()[1].subject, "Third");
  EXPECT_EQ(ReadFile(world.Path("CISMAIL.REP")), refused);
  EXPECT_FALSE(FileExists(world.Path("CISMAIL.FLG")));
  EXPECT_NE(world.rig.ActivityLog().find("~Mail to 99999,999 \"Lost\" Refused - kept in CISMAIL.REP"),
            std::string::npos)
      << world.rig.ActivityLog();
}

TEST(MailOutbox, AfterAnAbortOnlyTheUnsentMailGoesOut) {
  const std::string rep = Outbox({{";MAIL;;72222,333;First", {"one"}},
                                  {";MAIL;;72222,333;Second", {"two"}},
                                  {";MAIL;;72222,333;Third", {"three"}}});
  // The outbox and its mark are carried from the first world to the second through a directory
  // outside both. It is emptied first, because a failed ASSERT in an earlier run leaves the test
  // before the clean-up and the files would still be there.
  std::string saved = std::filesystem::temp_directory_path() / "kv-mail-resume";
  std::filesystem::remove_all(saved);
  std::filesystem::create_directory(saved);
  {
    MailWorld world;
    // The line drops when the second COMPOSE arrives.
    world.rig.fixture().faults.push_back(hostsim::Fault{hostsim::Fault::Drop, "cmd:COMPOSE", 2, 0});
    WriteFile(world.Path("CISMAIL.REP"), rep);
    testutil::SetFileTime(world.Path("CISMAIL.REP"), 2020, 1, 2, 10, 0, 0);
    world.Start({});
    // Armed returns 1 here, where the runs that finish return 0: the dropped line ends the step
    // from within.
    EXPECT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 1);
    ASSERT_EQ(world.MailSent().size(), 1u);
    EXPECT_EQ(world.MailSent()[0].subject, "First");
    // During the run the outbox itself is not touched. What has been sent is known only from the
    // FLG file, so both files are needed to resume.
    EXPECT_EQ(ReadFile(world.Path("CISMAIL.REP")), rep);
    ASSERT_TRUE(FileExists(world.Path("CISMAIL.FLG")));
    for (const char* f : {"CISMAIL.REP", "CISMAIL.FLG"})
      std::filesystem::copy_file(world.Path(f), saved + "/" + f);
  }
  MailWorld world;
  for (const char* f : {"CISMAIL.REP", "CISMAIL.FLG"}) std::filesystem::copy_file(saved + "/" + f, world.Path(f));
  // The copies do not reliably keep their times, so both are set again, with the mark an hour
  // later than the outbox it belongs to.
  testutil::SetFileTime(world.Path("CISMAIL.REP"), 2020, 1, 2, 10, 0, 0);
  testutil::SetFileTime(world.Path("CISMAIL.FLG"), 2020, 1, 2, 11, 0, 0);
  std::filesystem::remove_all(saved);
  world.Start({});
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
  // The second world has its own service, so these two are the mails of this run alone. A third
  // would mean that First was sent twice.
  ASSERT_EQ(world.MailSent().size(), 2u);
  EXPECT_EQ(world.MailSent()[0].subject, "Second");
  EXPECT_EQ(world.MailSent()[1].subject, "Third");
  EXPECT_FALSE(FileExists(world.Path("CISMAIL.REP")));
  EXPECT_FALSE(FileExists(world.Path("CISMAIL.FLG")));
}

TEST(MailOutbox, AMarkOffAnEntryBoundaryIsNotHonoured) {
  const std::string rep = Outbox({{";MAIL;;72222,333;First", {"one"}}, {";MAIL;;72222,333;Second", {"two"}}});
  MailWorld world;
  WriteFile(world.Path("CISMAIL.REP"), rep);
  testutil::SetFileTime(world.Path("CISMAIL.REP"), 2020, 1, 2, 10, 0, 0);
  // The length 4 is given because the bytes hold zeros; without it the string would end after the
  // first byte. The file is dated an hour after the outbox, as in the resumed run, so its age
  // gives no reason to ignore it.
  WriteFile(world.Path("CISMAIL.FLG"), std::string("\x05\x00\x00\x00", 4));
  testutil::SetFileTime(world.Path("CISMAIL.FLG"), 2020, 1, 2, 11, 0, 0);
  world.Start({});
  ASSERT_EQ(world.rig.Armed([&] { ExchangeMail(world.rig.window()); }), 0);
  // Both mails must go out, so the outbox was read from its beginning and the mark skipped
  // nothing.
  EXPECT_EQ(world.MailSent().size(), 2u);
}

}  // namespace
}  // namespace kv::test
