// kvfmt run on the formats' golden files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/formats/golden.h"
#include "testutil/run_tool.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::TempDir;

using Result = testutil::ToolResult;

// Runs kvfmt in the directory, so the names it prints are the bare ones.
Result Kvfmt(const TempDir& dir, const std::vector<std::string>& args) {
  return testutil::RunTool(KVFMT_PATH, args, dir, "", true);
}

// The two columns are byte offsets from the start of the file, the second just past the block's
// line end: the first header is 35 characters plus CR LF, so it runs from 2 to 39. Bytes between
// blocks, such as 110 to 114, are not listed.
TEST(Kvfmt, ShowsAReplyFilesBlocksWithTheirEndLineOffsets) {
  TempDir dir;
  dir.Write("IBMNET.REP", test::Golden("REPLIES.REP"));
  Result r = Kvfmt(dir, {"show", "IBMNET.REP"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // A high byte is printed as a four-character escape but counts as one byte: the second header is
  // 41 bytes plus CR LF, 114 to 157.
  EXPECT_EQ(r.out,
            "IBMNET.REP: reply file (forum), 4 replies\n"
            "       2       39  header   \";R 12345;;Jane Doe;Modem settings;3\"\n"
            "      39      103  body     4 lines\n"
            "     103      110  end      \"\\xCCEOM\\xB9\"\n"
            "     114      157  header   \";comp;PRI;Sam Moore;Preise f\\x81r 1994 \\xCD\\xCD;12\"\n"
            "     157      187  body     2 lines\n"
            "     187      194  end      \"\\xCCEOM\\xB9\"\n"
            "     198      231  header   \";R 0;;Jane Doe;More on modems;3\"\n"
            "     231      284  body     3 lines\n"
            "     284      291  end      \"\\xCCEOM\\xB9\"\n"
            "     293      326  header   \";R 0;;Jane Doe;More on modems;3\"\n"
            "     326      381  body     4 lines\n"
            "     381      388  end      \"\\xCCEOM\\xB9\"\n");

  // A mail reply file: the upload has no body; a last reply without an end line.
  dir.Write("CISMAIL.REP", "\r\n;UPL;/u/A.ZIP;Bob;;\r\n\r\n;;;Ann;Hi\r\nline\r\n");
  r = Kvfmt(dir, {"show", "CISMAIL.REP"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // The second header is 9 characters plus CR LF, 25 to 36, and its body ends at 42, the file's
  // size; the eof row is therefore empty, from 42 to 42.
  EXPECT_EQ(r.out,
            "CISMAIL.REP: reply file (mail), 2 replies\n"
            "       2       23  header   \";UPL;/u/A.ZIP;Bob;;\"\n"
            "      25       36  header   \";;;Ann;Hi\"\n"
            "      36       42  body     1 line\n"
            "      42       42  eof      (no end line: the file's end ends the reply)\n");
}

TEST(Kvfmt, ShowsMailThreadsAndTheResumeMark) {
  TempDir dir;
  dir.Write("CISMAIL.MES", test::Golden("CISMAIL.MES"));
  dir.Write("IBMNET.FLG", test::Golden("REPLIES.FLG"));
  Result r = Kvfmt(dir, {"show", "CISMAIL.MES"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // A message row covers only the first line of the message, 31 characters plus CR LF (31 to 64);
  // the bytes from there to 108 are not listed.
  EXPECT_EQ(r.out,
            "CISMAIL.MES: mail messages\n"
            "       2       29  som      \" \\xCCSOM\\xB9|14-Mar-94|21:05:12\"\n"
            "      31       64  message  \"Date:  14-Mar-94 20:58 EST     \"\n"
            "     108      141  message  \"Date:  14-Mar-94 21:01 EST     \"\n"
            "     213      246  message  \"Date:  14-Mar-94 21:03 EST     \"\n"
            "     312      339  som      \" \\xCCSOM\\xB9|15-Mar-94|10:31:40\"\n"
            "     341      374  message  \"Date:  15-Mar-94 09:12 EST     \"\n"
            "     423      456  message  \"Date:  15-Mar-94 10:02 EST     \"\n");
  r = Kvfmt(dir, {"show", "IBMNET.FLG"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // 194 is where the second reply's end line stops in the REPLIES.REP listing above, so the mark
  // points just past two whole replies.
  EXPECT_EQ(r.out, "IBMNET.FLG: resume mark\n       0        4  offset   194\n");
  dir.Write("BAD.FLG", "12345");
  r = Kvfmt(dir, {"show", "BAD.FLG"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "kvfmt: BAD.FLG: not a resume mark (5 bytes, not 4)\n");
}

TEST(Kvfmt, SaveCopyWritesTheGoldenCopiesBesideTheReplyFile) {
  TempDir dir;
  dir.Write("IBMNET.REP", test::Golden("REPLIES.REP"));
  // The same bytes go under two names, because the file name is what tells kvfmt a forum reply
  // file from a mail one; each copy has a golden file of its own.
  dir.Write("CISMAIL.REP", test::Golden("REPLIES.REP"));
  // The time is fixed with --at so that the copy can match a stored file byte for byte.
  Result r = Kvfmt(dir, {"savecopy", "IBMNET.REP", "--at", "15-Mar-94 10:31:40", "--user", "John Smith", "--id",
                         "70000,1"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "IBMNET.OBS\n");
  EXPECT_EQ(dir.Read("IBMNET.OBS"), test::Golden("REPLIES.forum.OBS"));
  r = Kvfmt(dir, {"savecopy", "CISMAIL.REP", "--at", "15-Mar-94 10:31:40"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(dir.Read("CISMAIL.OBS"), test::Golden("REPLIES.mail.OBS"));

  // Its saved copy is a folder of four messages.
  r = Kvfmt(dir, {"show", "IBMNET.OBS"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // The R 12345 of the first reply's header comes back in the first line of its saved message.
  EXPECT_NE(r.out.find("IBMNET.OBS: stored forum folder\n       2       31  message  \"#: 0 S3/Saved Msg <R 12345>\"\n"),
            std::string::npos);
}

TEST(Kvfmt, RefusesWhatItCannotTakeAndSaysWhy) {
  TempDir dir;
  // The 0x1A mark sits at offset 18: 2 bytes for the empty line, 13 for the header line and 3 for
  // the body line. The text after it is what makes savecopy and show end with code 1.
  dir.Write("IBMNET.REP", "\r\n;R 1;;A;B;1\r\nx\r\n\x1a;R 2\r\n");
  // In these cases code 2 goes with a command line kvfmt cannot take, code 1 with a file that is
  // absent or malformed. They share one folder and run in order, so show reads IBMNET.REP after
  // savecopy has been tried on it.
  struct Case {
    std::vector<std::string> args;
    int rc;
    std::string err;  // its first line
  } cases[] = {
      {{"savecopy", "IBMNET.REP", "--at", "15-Mar-94 10:31"}, 2,
       "kvfmt: --at wants \"DD-Mmm-YY HH:MM:SS\", not \"15-Mar-94 10:31\""},
      {{"savecopy", "IBMNET.REP", "--at", "15-Mrz-94 10:31:40"}, 2,
       "kvfmt: --at wants \"DD-Mmm-YY HH:MM:SS\", not \"15-Mrz-94 10:31:40\""},
      {{"savecopy", "GONE.REP"}, 1, "kvfmt: GONE.REP: no such reply file"},
      {{"savecopy", "IBMNET.REP", "--at", "15-Mar-94 10:31:40"}, 1,
       "kvfmt: IBMNET.REP: the copy is incomplete (a read or write error, or bytes after the end-of-text mark)"},
      {{"show", "IBMNET.REP"}, 1, "kvfmt: IBMNET.REP: stopped at offset 18: error 11 (bytes after the end-of-text mark)"},
      {{"show", "GONE.MES"}, 1, "kvfmt: GONE.MES: error 2 opening it"},
      {{"frobnicate"}, 2, "kvfmt: unknown command frobnicate"},
      {{"reply", "NEW.REP", "REPLY;12"}, 2, "kvfmt: a reply's header is one line beginning with \";\""},
      {{"reply", "NEW.REP"}, 2, "kvfmt: reply needs a reply file and a header line"},
  };
  for (const Case& c : cases) {
    Result r = Kvfmt(dir, c.args);
    EXPECT_EQ(r.rc, c.rc) << c.args[0];
    // Without a line end find gives npos and substr takes the whole text; anything after the first
    // line is left out of the comparison.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << c.args[0];
  }
}

// A reply added as the composer writes it: an empty line before the
// header, the body, the end line and an empty line; the next one after it,
// and a file that ended without its line end gets one first.
TEST(Kvfmt, AddsRepliesToAReplyFile) {
  TempDir dir;
  // RunTool is called directly because Kvfmt passes an empty input, and here the body comes on
  // standard input.
  Result r = testutil::RunTool(KVFMT_PATH, {"reply", "CISMAIL.REP", ";MAIL;;70000,200;Hello"}, dir,
                               "Dear Ann,\nsee you.\n", true);
  ASSERT_EQ(r.rc, 0) << r.err;
  // This body already ends in CR LF and must not gain a second CR, while the bare LFs of the first
  // body become CR LF.
  r = testutil::RunTool(KVFMT_PATH, {"reply", "CISMAIL.REP", ";MAIL;Y;71111,222;Second"}, dir, "\xCD\r\n", true);
  ASSERT_EQ(r.rc, 0) << r.err;
  // The literal is split after \xCC because E is a hexadecimal digit and would be taken into the
  // escape. One reply's closing empty line and the next one's opening one make two in a row.
  EXPECT_EQ(dir.Read("CISMAIL.REP"),
            "\r\n;MAIL;;70000,200;Hello\r\nDear Ann,\r\nsee you.\r\n\xCC" "EOM\xB9\r\n\r\n"
            "\r\n;MAIL;Y;71111,222;Second\r\n\xCD\r\n\xCC" "EOM\xB9\r\n\r\n");
  dir.Write("IBMNET.REP", "; stray");
  r = testutil::RunTool(KVFMT_PATH, {"reply", "IBMNET.REP", ";REPLY;4701;;Re: modems;1"}, dir, "", true);
  ASSERT_EQ(r.rc, 0) << r.err;
  // An empty input gives a reply without a body: the end line follows the header at once.
  EXPECT_EQ(dir.Read("IBMNET.REP"), "; stray\r\n\r\n;REPLY;4701;;Re: modems;1\r\n\xCC" "EOM\xB9\r\n\r\n");
  // A body line too long for the sender is refused and the file kept.
  r = testutil::RunTool(KVFMT_PATH, {"reply", "IBMNET.REP", ";REPLY;4702"}, dir, std::string(251, 'x'), true);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "kvfmt: a body line is longer than 250 characters; split it\n");
  // 251 characters is one over the limit, and the check must come before anything is written: not
  // even the new header may reach the file.
  EXPECT_EQ(dir.Read("IBMNET.REP"), "; stray\r\n\r\n;REPLY;4701;;Re: modems;1\r\n\xCC" "EOM\xB9\r\n\r\n");
}

}  // namespace
}  // namespace kv
