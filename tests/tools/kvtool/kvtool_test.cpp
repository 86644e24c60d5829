/*
 * Drives the tool through RunTool, with a temporary directory for each test, and judges it by exit
 * code, standard output, the text in .stderr and the bytes left on disk. Exit code 0 means done, 1
 * refused or failed, 2 a usage error. Steps within a test build on each other: a later command
 * works on the file an earlier one left, so ASSERT guards the steps the rest depends on and EXPECT
 * the single checks. Because .stderr is checked for the latest run, it has to be read before the
 * next Kvtool call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "datafiles/forum_record.h"
#include "datafiles/host_record.h"
#include "shared/config/config.h"
#include "testutil/run_tool.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::TempDir;

using Result = testutil::ToolResult;

// Runs kvtool with the arguments, stdin from the given text.
Result Kvtool(const std::vector<std::string>& args, const TempDir& dir, const std::string& input = "") {
  return testutil::RunTool(KVTOOL_PATH, args, dir, input);
}

// Makes the bytes of one record in which everything outside the shaped fields is pseudo-random.
// Padding, unused bits and text after a string's end then hold junk, so a tool that normalises any
// of them fails a byte comparison. The seed is fixed, so each run of the test sees the same bytes.
template <class Record>
std::string Noisy(uint32_t seed, void (*shape)(Record&)) {
  Record rec;
  std::mt19937 gen(seed);
  // gen() yields 32 bits and the cast keeps the low 8, one draw for each byte of the record.
  for (size_t i = 0; i < Record::kSize; ++i) rec.Data()[i] = static_cast<uint8_t>(gen());
  // The fields are set after the noise; the other way round the noise would overwrite them.
  shape(rec);
  // The length is given explicitly because random bytes may include zeros, which would end a plain
  // C string early.
  return std::string(reinterpret_cast<const char*>(rec.Data()), Record::kSize);
}

// Showing, rewriting and setting a field to the value it already has must all leave the noisy
// files byte for byte as they were.
TEST(Kvtool, PrintsAndRewritesHostAndForumFilesUnchanged) {
  TempDir dir;
  const std::string hosts =
      Noisy<HostRecord>(1, [](HostRecord& h) { h.SetHostName("Main");
        h.SetPassword("hunter2"); }) +
      Noisy<HostRecord>(2, [](HostRecord& h) { h.SetHostName("Spare"); });
  // The third ForumId holds two unprintable bytes, to check further down that show escapes them
  // instead of sending them raw.
  const std::string forums = Noisy<ForumRecord>(3, [](ForumRecord& f) { f.SetForumId("IBMNET"); }) +
                             Noisy<ForumRecord>(4, [](ForumRecord& f) { f.SetForumId("PROGRAMMING"); }) +
                             Noisy<ForumRecord>(5, [](ForumRecord& f) { f.SetForumId("\xCC\x01"); });
  dir.Write("HOSTS.DB", hosts);
  dir.Write("FORUMS.DB", forums);

  Result shown = Kvtool({"hosts", "show", dir / "HOSTS.DB"}, dir);
  ASSERT_EQ(shown.rc, 0);
  // Records are numbered from 1, so [2] is the second and last host.
  EXPECT_NE(shown.out.find("[2]\n"), std::string::npos);
  EXPECT_NE(shown.out.find("  HostName = \"Main\"\n"), std::string::npos);
  EXPECT_NE(shown.out.find("  HostName = \"Spare\"\n"), std::string::npos);
  // A password is reported only as set; the next check makes sure that its text appears nowhere in
  // the output.
  EXPECT_NE(shown.out.find("  Password = (set)\n"), std::string::npos);
  EXPECT_EQ(shown.out.find("hunter2"), std::string::npos);
  // A record number after the file limits the output to that record, which is why [1] must be
  // absent below.
  shown = Kvtool({"forums", "show", dir / "FORUMS.DB", "3"}, dir);
  ASSERT_EQ(shown.rc, 0);
  EXPECT_NE(shown.out.find("[3]\n  IsDefault = "), std::string::npos);
  // In the C++ source the backslashes are doubled: the tool prints the characters \xCC\x01, not
  // the two bytes.
  EXPECT_NE(shown.out.find("  ForumId = \"\\xCC\\x01\"\n"), std::string::npos);
  EXPECT_EQ(shown.out.find("[1]"), std::string::npos);

  ASSERT_EQ(Kvtool({"rewrite", dir / "HOSTS.DB"}, dir).rc, 0);
  ASSERT_EQ(Kvtool({"rewrite", dir / "FORUMS.DB"}, dir).rc, 0);
  // Comparing the whole file also covers the random bytes in places that show does not print.
  EXPECT_EQ(dir.Read("HOSTS.DB"), hosts);
  EXPECT_EQ(dir.Read("FORUMS.DB"), forums);
  // A set that changes nothing also leaves every byte.
  ASSERT_EQ(Kvtool({"forums", "set", dir / "FORUMS.DB", "1", "ForumId", "IBMNET"}, dir).rc, 0);
  EXPECT_EQ(dir.Read("FORUMS.DB"), forums);
}

// The first half pins the bytes of a new configuration, the second changes fields in both argument
// forms and reads them back with show.
TEST(Kvtool, ConfigInitShowAndSet) {
  TempDir dir;
  ASSERT_EQ(Kvtool({"config", "init", dir.path()}, dir).rc, 0);
  ConfigRecord expect = DefaultConfigRecord(dir.path());
  // The file that init writes is the default record with this one field turned on, so the
  // expectation starts from DefaultConfigRecord and needs this change before the comparison.
  expect.SetNewSessionLog(true);
  EXPECT_EQ(dir.Read("KIVRA.CFG"), std::string(reinterpret_cast<const char*>(expect.Data()), 512));
  EXPECT_EQ(Kvtool({"config", "init", dir.path()}, dir).rc, 1);  // never over an existing file

  // Fields and values may come as separate arguments, several pairs in one command; the next call
  // uses the single-argument FIELD=VALUE form.
  ASSERT_EQ(Kvtool({"config", "set", dir / "KIVRA.CFG", "SoundOn", "on", "EditBufferSize", "8000"}, dir).rc, 0);
  ASSERT_EQ(Kvtool({"config", "set", dir / "KIVRA.CFG", "GifDir=/pics"}, dir).rc, 0);
  Result shown = Kvtool({"config", "show", dir / "KIVRA.CFG"}, dir);
  ASSERT_EQ(shown.rc, 0);
  EXPECT_NE(shown.out.find("  DataDir = \"" + dir.path() + "\"\n"), std::string::npos);
  // The value given as "on" is shown as 1, so show prints the stored number and not the word
  // typed.
  EXPECT_NE(shown.out.find("  SoundOn = 1\n"), std::string::npos);
  EXPECT_NE(shown.out.find("  EditBufferSize = 8000\n"), std::string::npos);
  EXPECT_NE(shown.out.find("  GifDir = \"/pics\"\n"), std::string::npos);
  EXPECT_NE(shown.out.find("  ColourSet1 = 0E 07 0C 0F"), std::string::npos);
}

// Adds a host to a file that does not exist yet, so add has to create the list. The password comes
// in a second command through stdin, which keeps it out of the argument list.
TEST(Kvtool, AddsAHostWithAPasswordFromStdin) {
  TempDir dir;
  const std::string file = dir / "HOSTS.DB";
  Result added = Kvtool({"hosts", "add", file, "IsDefault=1", "HostName=Sim", "PhoneNumber=5551234",
                         "NetworkKind=0", "ComPort=1", "LineSpeed=19200", "UserId=70000,1", "HostDir=" + dir.path()},
                        dir);
  ASSERT_EQ(added.rc, 0);
  // add prints the number of the new record, which the password command then uses.
  EXPECT_EQ(added.out, "1\n");
  // The newline ends the password and is not part of it: the record is expected to give back
  // "s3cret" alone.
  ASSERT_EQ(Kvtool({"hosts", "password", file, "1"}, dir, "s3cret\n").rc, 0);
  EXPECT_EQ(dir.Read(".stderr").find("s3cret"), std::string::npos);

  const std::string bytes = dir.Read("HOSTS.DB");
  // One whole record and nothing else, neither header nor trailer.
  ASSERT_EQ(bytes.size(), 511u);
  HostRecord host(AsBytes(bytes));
  EXPECT_TRUE(host.IsDefault());
  EXPECT_EQ(host.HostName(), "Sim");
  EXPECT_EQ(host.LineSpeed(), 19200);
  // The value contains a comma, so FIELD=VALUE must be taken whole and not split at commas.
  EXPECT_EQ(host.UserId(), "70000,1");
  EXPECT_EQ(host.HostDir(), dir.path());
  EXPECT_EQ(host.Password(), "s3cret");
  // HostRecord gives the password back in plain text, yet the file must not contain it in that
  // form.
  EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits. Only the owner may read or write the list, since it holds a
  // password.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Kvtool({"hosts", "show", file}, dir).out.find("s3cret"), std::string::npos);
}

// Each refused command must give the right code and message and leave the one-record file exactly
// as it was. All cases share that file, so a case that changed it would also make the later ones
// fail.
TEST(Kvtool, RefusalsLeaveTheFileAlone) {
  TempDir dir;
  const std::string file = dir / "HOSTS.DB";
  ASSERT_EQ(Kvtool({"hosts", "add", file, "HostName=A"}, dir).rc, 0);
  const std::string before = dir.Read("HOSTS.DB");
  // The first line of what it says names the fault; a usage error (code 2)
  // shows the usage after it.
  struct Case {
    // Several cases sit just past a limit: record 0 and record 2 in a list of one, ComPort 300
    // where 255 is the highest, a password of 21 characters where 20 are allowed.
    std::vector<std::string> args;
    std::string input;
    int rc;
    // The first line of the message without its "kvtool: " prefix. Empty means that the wording is
    // not checked, only the code, the usage text and the file.
    std::string firstLine;
  } cases[] = {
      {{"hosts", "set", file, "1", "NoSuchField", "1"}, "", 1, "no field named \"NoSuchField\""},
      {{"hosts", "set", file, "1", "UserId", std::string(16, 'u')}, "", 1, ""},
      {{"hosts", "set", file, "1", "Password", "plain"}, "", 1, ""},
      {{"hosts", "set", file, "2", "HostName", "B"}, "", 1, file + " has no record 2 (records 1 to 1)"},
      {{"hosts", "set", file, "0", "HostName", "B"}, "", 1, ""},
      {{"hosts", "set", file, "1", "ComPort", "300"}, "", 1, "ComPort: expected a number from 0 to 255"},
      {{"hosts", "set", file, "1", "ToneDial", "2"}, "", 1, "ToneDial: expected 0, 1, on, off, yes, no, true or false"},
      {{"hosts", "set", file, "1", "ToneDial", "0x1"}, "", 1, ""},
      {{"hosts", "password", file, "1"}, std::string(21, 'p') + "\n", 1, "a password has at most 20 characters"},
      {{"hosts", "add", file, "HostName"}, "", 1, "expected FIELD=VALUE, got \"HostName\""},
      {{"hosts", "frobnicate", file}, "", 2, "hosts has no command \"frobnicate\""},
      {{"hosts", "remove", file}, "", 2, "hosts remove takes a FILE and an INDEX"},
      {{"hosts", "show", dir / "NONE.DB"}, "", 1, dir / "NONE.DB" + ": cannot read (DOS error 2: File not found)"},
      {{"hosts"}, "", 2, "hosts needs a command after it"},
  };
  for (const auto& c : cases) {
    // The joined arguments go to SCOPED_TRACE, so a failure names the command that caused it.
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(Kvtool(c.args, dir, c.input).rc, c.rc);
    std::string said = dir.Read(".stderr");
    if (!c.firstLine.empty()) {
      // Without a newline find gives npos and substr takes the whole text, so a message of one
      // unfinished line is compared too.
      EXPECT_EQ(said.substr(0, said.find('\n')), "kvtool: " + c.firstLine);
    }
    // Checked in both directions: the usage text must appear with code 2 and must be absent with
    // code 1.
    EXPECT_EQ(said.find("usage:") != std::string::npos, c.rc == 2) << said;
    EXPECT_EQ(dir.Read("HOSTS.DB"), before);
  }
  // A file with a partial last record is shown but not rewritten.
  dir.Write("HOSTS.DB", before + "xyz");
  Result shown = Kvtool({"hosts", "show", file}, dir);
  EXPECT_EQ(shown.rc, 0);
  // Reading tolerates the 3 stray bytes and reports them, while rewrite below refuses, as it could
  // not keep them as a record.
  EXPECT_NE(shown.out.find("(3 bytes after the last whole record)"), std::string::npos);
  EXPECT_EQ(Kvtool({"rewrite", file}, dir).rc, 1);
  EXPECT_EQ(dir.Read("HOSTS.DB"), before + "xyz");
}

// The two kinds of list end differently when their last record goes: the host file is deleted, the
// forum file stays.
TEST(Kvtool, RemovingTheLastHostDeletesTheHostList) {
  TempDir dir;
  const std::string file = dir / "HOSTS.DB";
  ASSERT_EQ(Kvtool({"hosts", "add", file, "HostName=A"}, dir).rc, 0);
  ASSERT_EQ(Kvtool({"hosts", "add", file, "HostName=B"}, dir).rc, 0);
  // Removing record 1 moves B down to number 1, so the second removal uses the same index again.
  ASSERT_EQ(Kvtool({"hosts", "remove", file, "1"}, dir).rc, 0);
  EXPECT_EQ(dir.Read("HOSTS.DB").size(), HostRecord::kSize);
  ASSERT_EQ(Kvtool({"hosts", "remove", file, "1"}, dir).rc, 0);
  // access returns 0 when the file exists, so any other value here means it is gone.
  EXPECT_NE(access(file.c_str(), F_OK), 0);
  // A forum list keeps its file, as the programs keep it.
  const std::string forums = dir / "FORUMS.DB";
  ASSERT_EQ(Kvtool({"forums", "add", forums, "ForumId=X"}, dir).rc, 0);
  ASSERT_EQ(Kvtool({"forums", "remove", forums, "1"}, dir).rc, 0);
  EXPECT_EQ(access(forums.c_str(), F_OK), 0);
}

// Covers both wrong sizes of a configuration: shorter than the record is an error with nothing
// shown, longer is shown with a note.
TEST(Kvtool, AConfigurationTheProgramsCallCorruptIsSaidToBe) {
  TempDir dir;
  // 300 bytes cannot make the 512-byte record, so the size alone decides and the zero contents do
  // not matter.
  dir.Write("KIVRA.CFG", std::string(300, '\0'));
  Result shown = Kvtool({"config", "show", dir / "KIVRA.CFG"}, dir);
  EXPECT_EQ(shown.rc, 1);
  EXPECT_EQ(shown.out, "");
  EXPECT_EQ(dir.Read(".stderr"), "kvtool: " + dir / "KIVRA.CFG" +
                                     " is corrupt: 300 bytes, shorter than one 512-byte record (kvonline stops with "
                                     "\"FATAL: Missing or corrupt configuration file\")\n");
  // Bytes past the record are read by nobody, and said so.
  ASSERT_EQ(Kvtool({"config", "init", dir.path(), "--force"}, dir).rc, 0);
  // The 4 added bytes make the file 516 long; show must still succeed on the first 512.
  dir.Write("KIVRA.CFG", dir.Read("KIVRA.CFG") + "tail");
  shown = Kvtool({"config", "show", dir / "KIVRA.CFG"}, dir);
  EXPECT_EQ(shown.rc, 0);
  EXPECT_NE(shown.out.find("(4 bytes after the record; the programs read only the first 512)\n"), std::string::npos);
}

// Forum work is derived from files next to the forum list, and the address book is plain text, so
// both are checked against files written by hand.
TEST(Kvtool, ForumWorkAndAddressBook) {
  TempDir dir;
  const std::string file = dir / "FORUMS.DB";
  ASSERT_EQ(Kvtool({"forums", "add", file, "ForumId=IBMNET", "ForumDir=" + dir.path()}, dir).rc, 0);
  ASSERT_EQ(Kvtool({"forums", "add", file, "ForumId=CLOSED", "ForumDir=" + dir.path()}, dir).rc, 0);
  // The files are empty, so their presence is what the work command has to go by. With both .SEC
  // and .REP the first forum has work; with .SEC alone the second has none.
  dir.Write("IBMNET.SEC", "");
  dir.Write("IBMNET.REP", "");
  dir.Write("CLOSED.SEC", "");
  Result work = Kvtool({"forums", "work", file}, dir);
  ASSERT_EQ(work.rc, 0);
  EXPECT_EQ(work.out, "[1] IBMNET work\n[2] CLOSED none\n");

  const std::string book = dir / "ADDRBOOK.DB";
  // The tool ends each added line with CR LF itself, though the argument carries no line end.
  ASSERT_EQ(Kvtool({"addrbook", "add", book, "Ann;12345,678"}, dir).rc, 0);
  ASSERT_EQ(Kvtool({"addrbook", "add", book, "Bob;>INTERNET:bob@example.org"}, dir).rc, 0);
  EXPECT_EQ(dir.Read("ADDRBOOK.DB"), "Ann;12345,678\r\nBob;>INTERNET:bob@example.org\r\n");
  // Without ";" a line has no address: refused, the book left alone.
  EXPECT_EQ(Kvtool({"addrbook", "add", book, "Carl 12345,679"}, dir).rc, 1);
  // The message quotes the refused line, so the user sees which text lacked the separator.
  EXPECT_EQ(dir.Read(".stderr"), "kvtool: an address book line is NAME;ADDRESS, and \"Carl 12345,679\" has no \";\"\n");
  EXPECT_EQ(dir.Read("ADDRBOOK.DB"), "Ann;12345,678\r\nBob;>INTERNET:bob@example.org\r\n");
  Result shown = Kvtool({"addrbook", "show", book}, dir);
  // Only the ";" separates name and address; the comma, colon and ">" stay part of the address.
  EXPECT_EQ(shown.out, "[1] name=\"Ann\" address=\"12345,678\"\n[2] name=\"Bob\" address=\">INTERNET:bob@example.org\"\n");
}

// A rewrite of an address book promises its bytes back: a book the
// programs' reading would change (a line they cut, text after ^Z, other line
// ends) is refused unless --force asks for the change.
TEST(Kvtool, AddressBookThatARewriteWouldChangeIsRefused) {
  TempDir dir;
  const std::string book = dir / "ADDRBOOK.DB";
  // 4 characters and 300 more make 304, and the first 255 of them survive a forced rewrite.
  const std::string longLine = "Ann;" + std::string(300, 'a');
  struct Case {
    std::string text;
    // The position counts from 0: "Ann;1" with CR LF is 7 bytes, so the ^Z stands at byte 7, and
    // "old;2" with its CR LF is another 7.
    std::string why;       // the change named in the refusal
    std::string rewritten; // what --force leaves
  } cases[] = {
      {longLine + "\r\nBob;1\r\n", "line 1 has 304 characters, of which the programs keep 255",
       longLine.substr(0, 255) + "\r\nBob;1\r\n"},
      {"Ann;1\r\n\x1aold;2\r\n", "the ^Z at byte 7 and the 7 bytes after it would go", "Ann;1\r\n"},
      {"Ann;1\nBob;2\rCarl;3", "line ends other than CR LF would become CR LF", "Ann;1\r\nBob;2\r\nCarl;3\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Adding a line writes the whole book again, so it must refuse for the same reason as a plain
    // rewrite.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"rewrite", book}, {"addrbook", "add", book, "Dan;4"}}) {
      // The book is written anew for each command, so neither run depends on what the other left.
      dir.Write("ADDRBOOK.DB", c.text);
      EXPECT_EQ(Kvtool(args, dir).rc, 1);
      std::string said = dir.Read(".stderr");
      // rfind with position 0 tests only the start of the text, so the message must begin this
      // way.
      EXPECT_EQ(said.rfind("kvtool: " + book + ": a rewrite would change it: ", 0), 0u) << said;
      EXPECT_NE(said.find(c.why), std::string::npos) << said;
      EXPECT_NE(said.find("not written (--force writes it as the programs read it)"), std::string::npos);
      EXPECT_EQ(dir.Read("ADDRBOOK.DB"), c.text);
    }
    ASSERT_EQ(Kvtool({"rewrite", book, "--force"}, dir).rc, 0);
    EXPECT_EQ(dir.Read("ADDRBOOK.DB"), c.rewritten);
    // The forced rewrite has already repaired the book, so the original text is put back to test
    // the forced add on its own.
    dir.Write("ADDRBOOK.DB", c.text);
    ASSERT_EQ(Kvtool({"addrbook", "add", book, "Dan;4", "--force"}, dir).rc, 0);
    // The old lines are converted first and the new one follows; "Carl;3" without a line end gets
    // one, so "Dan;4" starts on its own line.
    EXPECT_EQ(dir.Read("ADDRBOOK.DB"), c.rewritten + "Dan;4\r\n");
  }
  // A book in the programs' own form is written back byte for byte.
  dir.Write("ADDRBOOK.DB", "Ann;1\r\n\r\n\xcc;\xb9\r\n");
  ASSERT_EQ(Kvtool({"rewrite", book}, dir).rc, 0);
  // The empty line and the bytes above 7Fh survive, so neither is dropped or converted.
  EXPECT_EQ(dir.Read("ADDRBOOK.DB"), "Ann;1\r\n\r\n\xcc;\xb9\r\n");
  // A new line the programs would cut or split is refused.
  EXPECT_EQ(Kvtool({"addrbook", "add", book, "Ann;" + std::string(252, 'a')}, dir).rc, 1);
  // "Ann;" and 252 letters make 256 characters, one more than the limit.
  EXPECT_EQ(dir.Read(".stderr"), "kvtool: the line has 256 characters; the programs read 255 of a line\n");
  // The doubled backslash passes the four characters \x0d to the tool, which turns them into a CR
  // before it checks the line. The CR would otherwise split the entry in two.
  EXPECT_EQ(Kvtool({"addrbook", "add", book, "Ann;1\\x0dBob;2"}, dir).rc, 1);
  EXPECT_EQ(dir.Read(".stderr"), "kvtool: an address book line holds no CR, LF or ^Z\n");
  EXPECT_EQ(dir.Read("ADDRBOOK.DB"), "Ann;1\r\n\r\n\xcc;\xb9\r\n");
}

// What is not a file is never read: a device that never ends, a directory,
// a pipe; and a record file larger than a list can hold is refused unread.
TEST(Kvtool, InputsThatAreNoFilesAreRefused) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  // Opening a pipe for reading waits for a writer and none ever comes, so the tool has to look at
  // the file type first or this test would hang.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  {
    // Sparse: one record more than a list holds, at no cost on disk.
    std::FILE* f = std::fopen((dir / "HUGE.DB").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // 511 times 32768 is 16744448 bytes, exactly one record over the 32767 a list may have.
    ASSERT_EQ(::ftruncate(fileno(f), static_cast<off_t>(HostRecord::kSize) * 32768), 0);
    std::fclose(f);
  }
  struct Case {
    std::vector<std::string> args;
    // The complete message after "kvtool: ". Where it starts with dir / "...", the path and the
    // text after it are written as one string.
    std::string said;
  } cases[] = {
      {{"hosts", "show", "/dev/zero"}, "/dev/zero is a character device, not a file"},
      {{"forums", "show", dir / "folder"}, dir / "folder is a directory, not a file"},
      {{"externals", "show", dir / "pipe"}, dir / "pipe is a pipe, not a file"},
      {{"config", "show", "/dev/zero"}, "/dev/zero is a character device, not a file"},
      {{"addrbook", "show", "/dev/zero"}, "/dev/zero is a character device, not a file"},
      {{"addrbook", "show", dir / "folder"}, dir / "folder is a directory, not a file"},
      {{"rewrite", dir / "pipe", "--as", "addrbook"}, dir / "pipe is a pipe, not a file"},
      {{"hosts", "show", dir / "HUGE.DB"},
       dir / "HUGE.DB holds 16744448 bytes, more than the 16743937 it can hold (32767 records of 511)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Result r = Kvtool(c.args, dir);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "");
    // The whole of .stderr is compared, so a second message or a usage text would fail the test.
    EXPECT_EQ(dir.Read(".stderr"), "kvtool: " + c.said + "\n");
  }
}

}  // namespace
}  // namespace kv
