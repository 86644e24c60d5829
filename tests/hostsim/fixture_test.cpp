// The fixture folder and the transcript's text.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos/clock.h"
#include "testutil/files.h"
#include "testutil/hostsim_world.h"
#include "testutil/temp_dir.h"
#include "tools/hostsim/fixture.h"
#include "tools/hostsim/transcript.h"

namespace kv::hostsim {
namespace {

using testutil::TempDir;

// Loads fixture folders and checks the parsed values, the exact refusal texts and the warnings,
// then checks the transcript on its own. The loader tests write only the files they need into a
// temporary folder; whatever is not written keeps its default. A refused load returns false with
// one message, which for a bad line begins with the file's path and the line number. The
// transcript tests record bytes, line states and events directly on a test clock, so every time
// stamp is known. The two halves share one quoting: ParseValue reads back what Escape writes.
TEST(Fixture, TheDemoWorldLoadsCleanly) {
  Fixture fx;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadFixture(testutil::SourcePath("tools/hostsim/fixtures/demo"), fx, error, &warnings)) << error;
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_EQ(fx.modem.dials["5551234"].size(), 3u);
  EXPECT_EQ(fx.modem.dials["5551234"][2].result, "CONNECT 2400/ARQ");
  EXPECT_EQ(fx.modem.dials["5557000"][0].network, NetworkKind::B);
  ASSERT_NE(fx.FindAccount("70000,100"), nullptr);
  EXPECT_TRUE(fx.FindAccount("70000,100")->mailWaiting);
  EXPECT_TRUE(fx.FindAccount("70000,200")->briefLogon);
  EXPECT_EQ(fx.netB.ending, Ending::Eot);
  EXPECT_NE(fx.whatsNew.find("What's New"), std::string::npos);
  ASSERT_EQ(fx.forums.size(), 2u);
  EXPECT_EQ(fx.forums[0].libraries.size(), 3u);
  EXPECT_FALSE(fx.forums[1].member);
  ASSERT_EQ(fx.pictures.size(), 1u);
  EXPECT_EQ(fx.pictures[0].data.substr(0, 6), "GIF89a");
}

TEST(Fixture, EveryFileAndSetting) {
  TempDir d;
  // Blank lines and lines that begin with # are passed over. The word none gives an empty prompt
  // character, and a quoted value has its escapes decoded, so goodbye ends in a real CR and LF.
  d.Write("service.txt",
          "# comment\n\nsystem = TEST-9\nprompt_char = none\nanswer_delay_ms = 5\npace = 120\n"
          "timezone = PST\nmax_logon_tries = 2\ngoodbye = \"Bye\\r\\n\"\nline = direct\n");
  // CR LF line ends are accepted. Both spellings of the number come down to the same digits, so
  // the two lines are the first and second attempt at one number, while * fills the separate list
  // for any number.
  d.Write("modem.txt",
          "profile = E0 V0\r\nok_delay_ms = 7\r\nreset_delay_ms = 9\r\n"
          "dial (555)123-4567  100  NO DIALTONE\r\ndial 5551234567 200 connect 1200/REL network=direct\r\n"
          "dial * 300 SILENCE\r\n");
  // Section letters may be in either case. \x3A is a colon, so the banner reads "ident: ", and the
  // quotes keep its closing space.
  d.Write("networks.txt",
          "[A]\nhost = XA\nprompt = \"Host? \"\nending = hangup\nprompt_delay_ms = 11\n"
          "[b]\nhost = XB\nident = D\nbanner = \"ident\\x3A \"\nbanner_delay_ms = 12\nending = host\n"
          "connected = \"ok\"\nunknown_host = \"no\"\nbye = \"bye\"\n");
  d.Write("accounts.txt", "1,2 pw1 mail ok\n3,4 pw2 brief\n");
  // A lone CR and a lone LF each become CR LF, and a last line without an end, as in the menu, is
  // given one.
  d.Write("greeting.txt", "line one\rline two\n");
  d.Write("whatsnew.txt", "news\r\n");
  d.Write("menu.txt", "menu");
  // Options may stand in any order, as after= and n= do here. The last two lines set fields of the
  // fixture itself.
  d.Write("faults.txt",
          "stall password for=500\ndrop greeting after=20 n=2\ndelay * 100\ndelay reset 50\n"
          "noise 0.25 seed=9\nbit7 even\n");
  Fixture fx;
  std::string error;
  ASSERT_TRUE(LoadFixture(d.path(), fx, error)) << error;
  EXPECT_EQ(fx.systemName, "TEST-9");
  EXPECT_EQ(fx.promptChar, "");
  EXPECT_EQ(fx.answerDelayMs, 5);
  EXPECT_EQ(fx.paceCps, 120);
  EXPECT_EQ(fx.timeZone, "PST");
  EXPECT_EQ(fx.maxLogonTries, 2);
  EXPECT_EQ(fx.goodbye, "Bye\r\n");
  EXPECT_TRUE(fx.directLine);
  EXPECT_EQ(fx.modem.profile, "E0 V0");
  EXPECT_EQ(fx.modem.okDelayMs, 7);
  EXPECT_EQ(fx.modem.resetDelayMs, 9);
  // The size is asserted before the entries are read, since an index past the end of a vector is
  // undefined.
  ASSERT_EQ(fx.modem.dials["5551234567"].size(), 2u);
  EXPECT_EQ(fx.modem.dials["5551234567"][0].result, "NO DIALTONE");
  // The outcome is recognised in any case but kept as it was written; network=direct is taken off
  // it.
  EXPECT_EQ(fx.modem.dials["5551234567"][1].result, "connect 1200/REL");
  EXPECT_EQ(fx.modem.dials["5551234567"][1].network, NetworkKind::Direct);
  ASSERT_EQ(fx.modem.anyNumber.size(), 1u);
  EXPECT_EQ(fx.modem.anyNumber[0].result, "SILENCE");
  EXPECT_EQ(fx.netA.host, "XA");
  EXPECT_EQ(fx.netA.prompt, "Host? ");
  EXPECT_EQ(fx.netA.ending, Ending::Hangup);
  EXPECT_EQ(fx.netA.promptDelayMs, 11);
  EXPECT_EQ(fx.netB.ident, "D");
  EXPECT_EQ(fx.netB.banner, "ident: ");
  EXPECT_EQ(fx.netB.ending, Ending::HostPrompt);
  ASSERT_EQ(fx.accounts.size(), 2u);
  EXPECT_TRUE(fx.accounts[0].mailWaiting && fx.accounts[0].okPrompt && !fx.accounts[0].briefLogon);
  EXPECT_TRUE(fx.accounts[1].briefLogon);
  EXPECT_EQ(fx.greeting, "line one\r\nline two\r\n");
  EXPECT_EQ(fx.whatsNew, "news\r\n");
  EXPECT_EQ(fx.menu, "menu\r\n");
  // Four of the six lines are faults; noise and bit7 do not join the list.
  ASSERT_EQ(fx.faults.size(), 4u);
  EXPECT_EQ(fx.faults[0].kind, Fault::Stall);
  EXPECT_EQ(fx.faults[0].ms, 500);
  EXPECT_EQ(fx.faults[1].kind, Fault::Drop);
  EXPECT_EQ(fx.faults[1].occurrence, 2);
  EXPECT_EQ(fx.faults[2].point, "*");
  // The rate is held as a whole number per million: 0.25 becomes 250000.
  EXPECT_EQ(fx.noisePerMillion, 250000);
  EXPECT_EQ(fx.noiseSeed, 9u);
  EXPECT_EQ(fx.bit7, Fixture::Bit7::Even);
}

// The tests' world written as a folder reads back as the same world: every
// setting survives the trip, so a program test runs in the world the
// in-process tests use.
TEST(Fixture, TheTestsWorldRoundTripsThroughItsFolder) {
  Fixture world = testutil::HostsimWorld();
  // The quotes inside the name, and the 01h in the goodbye below, can survive the trip only if the
  // writer escapes them.
  world.systemName = "SIM \"9\"";
  world.promptChar = "?";
  world.paceCps = 120;
  world.directLine = true;
  world.goodbye = "Bye\r\n\x01";
  world.modem.anyNumber = {{700, "NO CARRIER", NetworkKind::Direct}};
  world.modem.dials["5557000"] = {{10, "BUSY"}, {20, "connect 9600/ARQ", NetworkKind::B}};
  world.netB.ending = Ending::Hangup;
  world.netA.promptDelayMs = 7;
  world.accounts.push_back({"70000,200", "QUICK", true, true, true});
  world.greeting = "Hello\r\nthere\r\n";
  world.whatsNew = "news\r\n";
  world.menu = "menu\r\n";
  world.faults = {{Fault::Stall, "password", 2, 500}, {Fault::Drop, "greeting", 1, 20}, {Fault::Delay, "*", 1, 100}};
  world.noisePerMillion = 250000;
  world.noiseSeed = 9;
  world.bit7 = Fixture::Bit7::Even;
  // The length of 9 is needed because the data holds a NUL; without it the string would end after
  // "GIF89a". The three pictures cover the three forms, and the silent one has no data.
  world.pictures = {{"MAP", std::string("GIF89a\x00\xFF;", 9), PictureSpec::Form::Packets},
                    {"RAW", "GIF87a", PictureSpec::Form::Raw},
                    {"DARK", "", PictureSpec::Form::Silent}};

  TempDir first, second;
  // Comparing a few fields after one load could miss a setting that is lost on the way. So the
  // loaded world is written to a second folder and the files are compared, which covers everything
  // the writer puts out.
  testutil::WriteHostsimWorld(world, first.path());
  Fixture loaded;
  std::string error;
  ASSERT_TRUE(LoadFixture(first.path(), loaded, error)) << error;
  EXPECT_EQ(loaded.systemName, world.systemName);
  EXPECT_EQ(loaded.accounts.size(), 2u);
  EXPECT_EQ(loaded.modem.dials["5557000"][1].result, "connect 9600/ARQ");
  EXPECT_EQ(loaded.faults.size(), 3u);
  // Asserted, not merely expected, because the loop below indexes three entries.
  ASSERT_EQ(loaded.pictures.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded.pictures[i].name, world.pictures[i].name);
    EXPECT_EQ(loaded.pictures[i].data, world.pictures[i].data);
    EXPECT_EQ(loaded.pictures[i].form, world.pictures[i].form);
  }
  // Written again, the loaded world gives the same files.
  testutil::WriteHostsimWorld(loaded, second.path());
  // A setting that the loader dropped or changed would show up as a difference between the two
  // files. MAP.gif is in the list because a picture's bytes go into a file of their own.
  for (const char* file : {"service.txt", "modem.txt", "networks.txt", "accounts.txt", "faults.txt", "greeting.txt",
                           "whatsnew.txt", "menu.txt", "pictures.txt", "MAP.gif"})
    EXPECT_EQ(second.Read(file), first.Read(file)) << file;
}

TEST(Fixture, MalformedLinesAreRefusedWithFileAndLine) {
  struct Case {
    const char* file;
    const char* text;
    const char* error;
  } cases[] = {
      {"service.txt", "system KVS\n", "service.txt:1: expected key = value"},
      {"service.txt", "\ncolour = red\n", "service.txt:2: unknown setting \"colour\""},
      {"service.txt", "prompt_char = XY\n", "service.txt:1: prompt_char is BEL, NONE or one character"},
      {"service.txt", "goodbye = \"open\n", "service.txt:1: malformed quoted text"},
      {"service.txt", "goodbye = \"bad \\q\"\n", "service.txt:1: malformed quoted text"},
      {"service.txt", "answer_delay_ms = -5\n", "service.txt:1: answer_delay_ms is milliseconds from 0 to 86400000 (a day)"},
      {"modem.txt", "dial 555 100\n", "modem.txt:1: expected: dial NUMBER DELAY_MS OUTCOME"},
      {"modem.txt", "dial 555 soon BUSY\n", "modem.txt:1: a dial's delay is milliseconds from 0 to 86400000 (a day)"},
      {"modem.txt", "dial 555 100 RINGING\n", "modem.txt:1: unknown dial outcome \"RINGING\""},
      {"modem.txt", "dial 555 100 CONNECT network=C\n", "modem.txt:1: unknown network \"C\""},
      {"modem.txt", "dial abc 100 BUSY\n", "modem.txt:1: no digits in the number"},
      {"networks.txt", "host = X\n", "networks.txt:1: a setting before the first [A] or [B]"},
      {"networks.txt", "[C]\n", "networks.txt:1: unknown network section [C]"},
      {"networks.txt", "[A]\nending = never\n", "networks.txt:2: ending is host, hangup or eot"},
      {"accounts.txt", "1,2\n", "accounts.txt:1: expected: USERID PASSWORD [mail] [brief] [ok]"},
      {"accounts.txt", "1,2 pw vip\n", "accounts.txt:1: unknown account flag \"vip\""},
      {"faults.txt", "explode now\n", "faults.txt:1: unknown fault \"explode\""},
      {"faults.txt", "stall\n", "faults.txt:1: a fault needs a point"},
      {"faults.txt", "drop *\n", "faults.txt:1: only delay applies to every point"},
      {"faults.txt", "stall prompt after=5\n", "faults.txt:1: unknown fault option \"after=5\""},
      {"faults.txt", "noise 2\n", "faults.txt:1: noise rate is a fraction from 0 to 1"},
      {"faults.txt", "bit7 odd\n", "faults.txt:1: bit7 is all or even"},
      // Numbers are digits alone, within range.
      {"service.txt", "answer_delay_ms = +5\n", "service.txt:1: answer_delay_ms is milliseconds from 0 to 86400000 (a day)"},
      {"service.txt", "max_logon_tries = 3x\n", "service.txt:1: expected a number from 1"},
      {"modem.txt", "dial 555 1e3 BUSY\n", "modem.txt:1: a dial's delay is milliseconds from 0 to 86400000 (a day)"},
      {"modem.txt", "ok_delay_ms = 0x10\n", "modem.txt:1: ok_delay_ms is milliseconds from 0 to 86400000 (a day)"},
      {"faults.txt", "delay * 99999999999999999999\n", "faults.txt:1: a delay is milliseconds from 0 to 86400000 (a day)"},
      // Every time is a day at most, so no sum of them overflows.
      {"faults.txt", "delay * 86400001\n", "faults.txt:1: a delay is milliseconds from 0 to 86400000 (a day)"},
      {"faults.txt", "stall prompt for=2147483647\n", "faults.txt:1: for is milliseconds from 0 to 86400000 (a day)"},
      {"faults.txt", "drop greeting after=86400001\n", "faults.txt:1: after is milliseconds from 0 to 86400000 (a day)"},
      {"faults.txt", "delay prompt\n", "faults.txt:1: expected: delay POINT MS"},
      {"modem.txt", "dial 555 86400001 BUSY\n", "modem.txt:1: a dial's delay is milliseconds from 0 to 86400000 (a day)"},
      {"modem.txt", "reset_delay_ms = 86400001\n", "modem.txt:1: reset_delay_ms is milliseconds from 0 to 86400000 (a day)"},
      {"networks.txt", "[B]\nbanner_delay_ms = 99999999\n", "networks.txt:2: banner_delay_ms is milliseconds from 0 to 86400000 (a day)"},
      {"service.txt", "answer_delay_ms = 86400001\n", "service.txt:1: answer_delay_ms is milliseconds from 0 to 86400000 (a day)"},
      {"faults.txt", "noise nan\n", "faults.txt:1: noise rate is a fraction from 0 to 1"},
      {"faults.txt", "noise .5\n", "faults.txt:1: noise rate is a fraction from 0 to 1"},
      {"faults.txt", "noise 0.5 seed=4294967296\n", "faults.txt:1: unknown noise option \"seed=4294967296\""},
      {"libraries.txt", "file 3 A.ZIP Bin 1994-01-01\n", "libraries.txt:1: a file before the first [FORUM]"},
      {"libraries.txt", "[F]\nfile x A.ZIP Bin 1994-01-01\n", "libraries.txt:2: a library is a number from 0 to 999"},
      {"libraries.txt", "[F]\nfile 3 A.ZIP Bin 94-1-1\n", "libraries.txt:2: a date is written YYYY-MM-DD"},
      {"libraries.txt", "[F]\nfile 3 A/B Bin 1994-01-01\n",
       "libraries.txt:2: a file name is 1 to 12 letters, digits, \".\", \"_\", \"-\" or \"$\""},
      {"libraries.txt", "[F]\nfile 3 A.ZIP Bin 1994-01-01 bytes=gone.bin\n", "libraries.txt:2: bytes=gone.bin is not a file"},
      {"libraries.txt", "[F]\nfile 3 A.ZIP Bin 1994-01-01 colour=red\n", "libraries.txt:2: unknown file setting colour=red"},
      {"libraries.txt", "desc \"early\"\n", "libraries.txt:1: a desc line before the first file"},
      {"libraries.txt", "pad_errors = many\n", "libraries.txt:1: pad_errors is a number from 0 to 1000"},
      {"libraries.txt", "transfers = maybe\n", "libraries.txt:1: transfers is on or off"},
      {"pictures.txt", "picture MAP\n", "pictures.txt:1: expected \"picture NAME FILE [raw|silent]\""},
      {"pictures.txt", "photo MAP map.gif\n", "pictures.txt:1: expected \"picture NAME FILE [raw|silent]\""},
      {"pictures.txt", "picture MAP map.gif loud\n", "pictures.txt:1: unknown form \"loud\" (raw or silent)"},
      {"pictures.txt", "\npicture MAP none.gif\n", "pictures.txt:2: the picture file none.gif cannot be read"},
      {"services.txt", "service NEWS 2\n", "services.txt:1: expected: service NAME PAGES TITLE"},
      {"services.txt", "\nsrv NEWS 2 News\n", "services.txt:2: expected: service NAME PAGES TITLE"},
      {"services.txt", "service NEWS -1 News\n", "services.txt:1: PAGES is a number of 0 to 99"},
      {"services.txt", "service NEWS 100 News\n", "services.txt:1: PAGES is a number of 0 to 99"},
      {"services.txt", "service NEWS 1 Hot news!\n", "services.txt:1: the title is one line of text without \"!\""},
      {"services.txt", "service NEWS 1 \"two\\r\\nlines\"\n", "services.txt:1: the title is one line of text without \"!\""},
      {"mail.txt", "from = x\n", "mail.txt:1: unknown setting \"from\" before the first letter"},
      {"mail.txt", "mode = fast\n", "mail.txt:1: mode is menu or command"},
      {"mail.txt", "[]\n", "mail.txt:1: a letter begins with [USERID]"},
      {"mail.txt", "[1,2]\nkind = video\n", "mail.txt:2: kind is text or binary"},
      {"mail.txt", "[1,2]\nline = \"a\\r\\nb\"\n", "mail.txt:2: a letter's texts are one line of 7-bit text each"},
      {"mail.txt", "[1,2]\nsize = 3\n", "mail.txt:2: unknown letter setting \"size\""},
  };
  // Every case gets a fresh folder with that one file, so no other file can be the cause of the
  // refusal.
  for (const Case& k : cases) {
    TempDir d;
    d.Write(k.file, k.text);
    Fixture fx;
    std::string error;
    EXPECT_FALSE(LoadFixture(d.path(), fx, error)) << k.text;
    EXPECT_EQ(error, d.path() + "/" + k.error);
  }
  // A services.txt that loads.
  {
    TempDir d;
    // The name is put in upper case. An unquoted title is the rest of the line, blanks between its
    // words included; quotes are needed to keep blanks at its ends. 0 pages is allowed.
    d.Write("services.txt", "# the services\nservice news 3 The News Service\nservice QUOTES 0 \"  Quotes  \"\n");
    Fixture fx;
    std::string error;
    ASSERT_TRUE(LoadFixture(d.path(), fx, error)) << error;
    ASSERT_EQ(fx.services.size(), 2u);
    EXPECT_EQ(fx.services[0].name, "NEWS");
    EXPECT_EQ(fx.services[0].pages, 3);
    EXPECT_EQ(fx.services[0].title, "The News Service");
    EXPECT_EQ(fx.services[1].title, "  Quotes  ");
  }
  // A day itself is a time a fixture may name.
  TempDir d;
  // The limit is inclusive: 86400000 passes, while 86400001 was refused above.
  d.Write("faults.txt", "delay * 86400000\nstall prompt for=86400000\n");
  Fixture fx;
  std::string error;
  EXPECT_TRUE(LoadFixture(d.path(), fx, error)) << error;
}

TEST(Fixture, LibraryFilesWithTheirBytes) {
  TempDir d;
  // The length is given because the data begins with a NUL: three control bytes and the six
  // characters of " bytes" make 9. The 1Ah, an end-of-file mark in DOS text files, must not cut
  // the reading short.
  d.Write("data.bin", std::string("\x00\xFF\x1A bytes", 9));
  // The three files get their contents in three ways: size= makes up that many bytes, a text line
  // gives them in place, and bytes= reads them from a file in the folder. The desc and text lines
  // belong to the file line above them, so their order matters.
  d.Write("libraries.txt",
          "pad_errors = 2\ntransfers = off\n[ibmnet]\n"
          "file 3 tool.zip Bin 1994-03-10 size=300 user=70001,1\ndesc \"A tool\"\ndesc \"Second line\"\n"
          "file 3 NOTE.TXT Asc 1994-03-11\ntext \"hello\\r\\n\"\n"
          "file 12 DATA.BIN Bin 2026-12-27 bytes=data.bin\n");
  Fixture fx;
  std::string error;
  ASSERT_TRUE(LoadFixture(d.path(), fx, error)) << error;
  EXPECT_EQ(fx.libraries.padErrors, 2);
  EXPECT_FALSE(fx.libraries.transfers);
  ASSERT_EQ(fx.libraries.files.size(), 3u);
  const LibraryFile& tool = fx.libraries.files[0];
  // Forum and file names are stored in upper case, however the fixture spells them.
  EXPECT_EQ(tool.forum, "IBMNET");
  EXPECT_EQ(tool.name, "TOOL.ZIP");
  EXPECT_EQ(tool.bytes.size(), 300u);
  EXPECT_EQ(tool.user, "70001,1");
  EXPECT_EQ(tool.description, (std::vector<std::string>{"A tool", "Second line"}));
  EXPECT_EQ(fx.libraries.files[1].bytes, "hello\r\n");
  EXPECT_EQ(fx.libraries.files[2].library, 12);
  EXPECT_EQ(fx.libraries.files[2].bytes, std::string("\x00\xFF\x1A bytes", 9));
  EXPECT_EQ(fx.libraries.files[2].year, 2026);
}

// A fixture file that is no file (a device that never ends, a folder) or
// is larger than a fixture may be is refused before it is read.
TEST(Fixture, FilesThatAreNoFilesAreRefusedUnread) {
  // One file is read as settings and the other as plain text, so the check has to stand in front
  // of both ways of reading.
  for (const char* name : {"faults.txt", "greeting.txt"}) {
    SCOPED_TRACE(name);
    TempDir d;
    const std::string path = d.path() + "/" + name;
    // The link leads to a device that gives zeros without end. The loader has to look at the kind
    // of file before reading, or this test would not finish.
    ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
    Fixture fx;
    std::string error;
    EXPECT_FALSE(LoadFixture(d.path(), fx, error));
    EXPECT_EQ(error, path + ": not a file");
    ::unlink(path.c_str());
    // The link is removed first, since writing to that name would otherwise go through it to the
    // device. One byte over the limit is enough, and a line of # is a comment in faults.txt, so
    // its size is the only ground for refusal.
    d.Write(name, std::string(kMaxFixtureBytes + 1, '#'));
    EXPECT_FALSE(LoadFixture(d.path(), fx, error));
    EXPECT_EQ(error, path + ": more than 1048576 bytes, larger than a fixture file may be");
  }
}

TEST(Fixture, MailboxesFromMailTxt) {
  TempDir d;
  // Settings before the first bracket belong to the mailbox as a whole. The same user id twice
  // begins two letters. Repeated line entries add lines and keep their leading blanks, while
  // repeated data entries are joined into one run of bytes.
  d.Write("mail.txt",
          "unknown = 99999,999\nmode = menu\n"
          "[70000,100]\nsubject = \"Lunch\"\nline = \"See you.\"\nline = \"  Jane\"\n"
          "[70000,100]\nkind = binary\ndownload = refused\nfrom = \"Ann [1,2]\"\ndata = \"PK\\x03\\x04\"\ndata = \"\\xFF\"\n");
  Fixture fx;
  std::string error;
  ASSERT_TRUE(LoadFixture(d.path(), fx, error)) << error;
  EXPECT_TRUE(fx.mail.menuMode);
  EXPECT_FALSE(fx.mail.unavailable);
  EXPECT_EQ(fx.mail.unknown, (std::vector<std::string>{"99999,999"}));
  ASSERT_EQ(fx.mail.letters.size(), 2u);
  EXPECT_EQ(fx.mail.letters[0].lines, (std::vector<std::string>{"See you.", "  Jane"}));
  EXPECT_FALSE(fx.mail.letters[0].binary);
  EXPECT_TRUE(fx.mail.letters[1].binary);
  EXPECT_EQ(fx.mail.letters[1].from, "Ann [1,2]");
  EXPECT_TRUE(fx.mail.letters[1].downloadRefused);
  // Four bytes from the first data entry and one from the second make 5. The length is spelt out
  // to match.
  EXPECT_EQ(fx.mail.letters[1].data, std::string("PK\x03\x04\xFF", 5));
}

TEST(Fixture, AFolderThatHoldsNoWorldIsRefused) {
  TempDir d;
  Fixture fx;
  std::string error;
  EXPECT_FALSE(LoadFixture(d.path() + "/missing", fx, error));
  EXPECT_EQ(error, "the fixture folder " + d.path() + "/missing does not exist");
  // This file serves twice: its own path is refused as not being a folder, and later the folder
  // around it loads as a world.
  d.Write("modem.txt", "ok_delay_ms = 5\n");
  EXPECT_FALSE(LoadFixture(d.path() + "/modem.txt", fx, error));
  EXPECT_EQ(error, d.path() + "/modem.txt is not a folder");
  TempDir empty;
  EXPECT_FALSE(LoadFixture(empty.path(), fx, error));
  // The list is part of the message, so a new kind of fixture file has to be added here as well.
  EXPECT_EQ(error, "the fixture folder " + empty.path() +
                       " holds none of its files (service.txt, modem.txt, networks.txt, accounts.txt, greeting.txt, "
                       "whatsnew.txt, menu.txt, faults.txt, forums.txt, libraries.txt, mail.txt, script.txt, "
                       "messages.txt, services.txt, pictures.txt)");
  // One file is a world (the rest are the defaults); one that cannot be
  // read is a mistake.
  EXPECT_TRUE(LoadFixture(d.path(), fx, error)) << error;
  // A folder under a known file name counts as present but unreadable. It is not passed over as if
  // it were missing, although the same world loaded just before.
  ASSERT_EQ(::mkdir((d.path() + "/greeting.txt").c_str(), 0755), 0);
  EXPECT_FALSE(LoadFixture(d.path(), fx, error));
  EXPECT_EQ(error, d.path() + "/greeting.txt: not a file");
}

// Only digits are accepted: no sign, blank or prefix, and no empty text. The maximum is inclusive,
// so 65535 passes against 65535 and 65536 does not. Twenty nines do not fit in 64 bits and must be
// refused, not wrapped round to a smaller number.
TEST(Fixture, DecimalNumbers) {
  struct Case {
    const char* text;
    int64_t max;
    bool ok;
    int64_t value;
  } cases[] = {{"0", 10, true, 0},     {"65535", 65535, true, 65535}, {"65536", 65535, false, 0},
               {"", 10, false, 0},     {"+1", 10, false, 0},          {"-1", 10, false, 0},
               {" 1", 10, false, 0},   {"1 ", 10, false, 0},          {"0x1", 10, false, 0},
               {"99999999999999999999", INT64_MAX, false, 0}};
  for (const Case& k : cases) {
    // -7 is a value no parse can give, so finding it again afterwards shows that a refused text
    // leaves the output untouched. The value column counts only in rows that pass.
    int64_t v = -7;
    EXPECT_EQ(ParseDecimal(k.text, k.max, v), k.ok) << k.text;
    EXPECT_EQ(v, k.ok ? k.value : -7) << k.text;
  }
}

// Doubtful texts are reported, but the load still succeeds. They matter because a client finds its
// place by searching for such words: a "!" in the greeting would end its wait before the real
// prompt arrives. The warnings come file by file, with the missing word ahead of the false prompt.
TEST(Fixture, WarnsAboutTextsThatLookLikePrompts) {
  TempDir d;
  d.Write("greeting.txt", "Welcome!\n");
  d.Write("whatsnew.txt", "Everything is OK\n");
  Fixture fx;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadFixture(d.path(), fx, error, &warnings));
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], "greeting.txt lacks \"CompuServe\", which the brief log-on waits for");
  EXPECT_EQ(warnings[1], "greeting.txt contains \"!\", which a client takes for a prompt");
  EXPECT_EQ(warnings[2], "whatsnew.txt contains \"OK\", which a client takes for a prompt");
}

TEST(Fixture, NumbersAreComparedByTheirDigits) {
  EXPECT_EQ(NormaliseNumber("(555) 123-4567"), "5551234567");
  // The comma and the blank go, but * and # stay, since they are keys that can be dialled.
  EXPECT_EQ(NormaliseNumber("9,555 0000*#"), "95550000*#");
  // With nothing left the result is empty; the loader refuses such a dial line as having no
  // digits.
  EXPECT_EQ(NormaliseNumber("W"), "");
}

// The clock member is built before the constructor's body runs, so SetClock gets a live object.
// Each test makes its transcript after that and loses it before the clock is taken away.
class TranscriptTest : public ::testing::Test {
 protected:
  TranscriptTest() { SetClock(&clock); }
  ~TranscriptTest() override { SetClock(nullptr); }
  TestClock clock{1000000};
};

TEST_F(TranscriptTest, EveryByteValueIsWrittenSoItCanBeReadBack) {
  std::string all;
  // The counter is an int because a char cannot reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string e = Transcript::Escape(all);
  // Printable ASCII stays, the rest is escaped; decoding gives the bytes back.
  std::string back;
  ASSERT_TRUE(ParseValue(e, back));
  EXPECT_EQ(back, all);
  // CR, LF and TAB have short names, and a quote and a backslash get a backslash in front. Other
  // bytes outside printable ASCII become \x with two upper-case digits, so a digit after them in
  // the text is not taken for part of the code.
  EXPECT_EQ(Transcript::Escape("a\"b\\c\r\n\t\x07\x80\xff"), "\"a\\\"b\\\\c\\r\\n\\t\\x07\\x80\\xFF\"");
}

TEST_F(TranscriptTest, RunsAreCutAtLineEndsAnswersAndOtherRecords) {
  Transcript t;
  for (char c : std::string("ATZ\r")) t.In(static_cast<uint8_t>(c));
  t.Out("ATZ\r", true);
  clock.Advance(250);
  // This one call ends up in three records. The CR LF that opens an answer does not close its run,
  // but the one after its text does, so "\r\nOK\r\n" stays whole. The last "line" has no end yet
  // and stays open.
  t.Out("\r\nOK\r\n\r\nline one\r\nline", false);
  // Joins the open "line" although the flag differs. The record keeps the time at which "line"
  // began.
  t.Out(" two", true);
  clock.Advance(1000);
  // The flag hides the text: each of the four characters, 80h included, is written as an asterisk.
  // The CR stays visible and closes the run as usual.
  for (char c : std::string("pa\x80s\r")) t.In(static_cast<uint8_t>(c), true);
  t.In('\n', true);
  // The LF before it was marked hidden, but as a line end it shows, and this character joins it in
  // one run.
  t.In('+');
  // A line state, an event or an error closes an open run, so "\n+" comes out before this record
  // and the order of events is kept.
  t.LineState("DTR down");
  t.Out("late", false);
  t.Event("hang-up by DTR");
  t.Error("unexpected");
  EXPECT_EQ(t.Text(true),
            "0.000 < \"ATZ\\r\"\n"
            "0.000 > \"ATZ\\r\"\n"
            "0.250 > \"\\r\\nOK\\r\\n\"\n"
            "0.250 > \"\\r\\nline one\\r\\n\"\n"
            "0.250 > \"line two\"\n"
            "1.250 < \"****\\r\"\n"
            "1.250 < \"\\n+\"\n"
            "1.250 = DTR down\n"
            "1.250 > \"late\"\n"
            "1.250 * hang-up by DTR\n"
            "1.250 ! unexpected\n");
  EXPECT_EQ(t.Errors(), 1);
  // Without times a line begins at its direction mark. The 13 characters reach just into the
  // second record.
  EXPECT_EQ(t.Text(false).substr(0, 13), "< \"ATZ\\r\"\n> \"");
}

// Records are ordered by when they began, not by when they were finished. The prompt started at
// 0.000 and has no line end, so the input that began at 0.100 must not overtake it.
TEST_F(TranscriptTest, AnUnfinishedRunThatBeganEarlierIsWrittenFirst) {
  Transcript t;
  t.Out("Password: ", false);
  clock.Advance(100);
  t.In('x');
  clock.Advance(100);
  t.In('\r');  // closes the input run: the output run begun before it goes first
  EXPECT_EQ(t.Text(true), "0.000 > \"Password: \"\n0.100 < \"x\\r\"\n");
}

// The stream gets a record only once it is finished, since an open run may still grow. Destroying
// the transcript closes that run and writes it, so the inner block has to end before the file is
// read back.
TEST_F(TranscriptTest, StreamsFinishedRecordsToAFile) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    Transcript t;
    t.StreamTo(f, false);
    t.Event("one");
    t.Out("two", false);  // still open
    std::fflush(f);
    // Six bytes are "* one" and its newline; nothing of the open run is in the file yet.
    EXPECT_EQ(std::ftell(f), 6);
  }  // closing finishes the open run
  // The file stays open after the transcript is gone and belongs to the test, which closes it at
  // the end. The position has to be reset between writing and reading.
  std::rewind(f);
  char buf[64] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  EXPECT_EQ(std::string(buf, n), "* one\n> \"two\"\n");
  std::fclose(f);
}

}  // namespace
}  // namespace kv::hostsim
