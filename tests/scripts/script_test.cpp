// The loader's rules and the flow of control of a script: labels, the top
// label, GOTO, GOSUB with its 255 open calls, the mark-based RETURN and RUN
// appending a file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/script.h"
#include "shared/formats/line_reader.h"
#include "testutil/files.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

std::vector<std::string> Texts(const Script& s) {
  std::vector<std::string> t;
  for (const ScriptLine& l : s.Lines()) t.push_back(l.text);
  return t;
}

// Loads from memory instead of a file. failAt is the byte position at which the source reports a
// read error; the tests that expect a good load keep the default of -1.
bool LoadBytes(Script& s, std::string bytes, int64_t failAt = -1) {
  LineReader reader;
  reader.Open(MemorySource(std::move(bytes), failAt));
  return s.Load(reader);
}

// A bare CR ends a line just as LF and CRLF do, and control characters are trimmed at both ends
// like blanks. A trailing colon alone makes a label, so "Wai prompt:" is upper-cased as a whole
// although it starts like a command. The 300 letters are cut to 255.
TEST(ScriptLoader, DropsCommentsTrimsAndUpperCasesLabels) {
  Script s;
  ASSERT_TRUE(LoadBytes(s, "; comment\r\n\r\n  \tSET $1 \"x\"  \r\nWai prompt:\nloop:\r  ;a comment after blanks\n" +
                               std::string(300, 'a') + "\n\x01SEN 'b'\x02\n"));
  EXPECT_EQ(Texts(s), (std::vector<std::string>{"TOP_OF_SCRIPT:", "SET $1 \"x\"", "WAI PROMPT:", "LOOP:",
                                                std::string(255, 'a'), "SEN 'b'"}));
  EXPECT_EQ(s.Current(), 0u);
  s.Next();
  EXPECT_EQ(s.CurrentText(), "SET $1 \"x\"");
  s.Next();  // over both labels
  EXPECT_EQ(s.CurrentText(), std::string(255, 'a'));
  s.Next();
  s.Next();
  EXPECT_EQ(s.Current(), Script::kNone);
}

TEST(ScriptLoader, OnlyCommentsGiveTheTopLabelAlone) {
  Script s;
  ASSERT_TRUE(LoadBytes(s, ";one\r\n\r\n;two\r\n"));
  s.Next();
  EXPECT_EQ(s.Current(), Script::kNone);
}

TEST(ScriptLoader, AReadErrorKeepsTheLinesReadAndFails) {
  Script s;
  // The first line takes 9 bytes with its CRLF, so an error at byte 12 strikes inside the second
  // line. That unfinished line is dropped rather than kept in part.
  EXPECT_FALSE(LoadBytes(s, "ULS \"a\"\r\nULS \"b\"\r\nULS \"c\"\r\n", 12));
  EXPECT_EQ(Texts(s), (std::vector<std::string>{"TOP_OF_SCRIPT:", "ULS \"a\""}));
  Script missing;
  EXPECT_FALSE(missing.Load("/nonexistent/X.SCR"));
}

// The loaded lines are the top label at 0, A: at 1, END at 2, B: at 3 and a second A: at 4. The
// search starts from the top, so the duplicate at 4 is not found. Case and a trailing colon in the
// argument make no difference, and a failed search leaves the position alone.
TEST(ScriptFlow, GotoFindsTheFirstLabelFromTheTop) {
  Script s;
  ASSERT_TRUE(LoadBytes(s, "a:\r\nEND\r\nb:\r\nA:\r\n"));
  EXPECT_TRUE(s.Goto("a"));
  EXPECT_EQ(s.Current(), 1u);
  EXPECT_TRUE(s.Goto("B:"));
  EXPECT_EQ(s.Current(), 3u);
  EXPECT_TRUE(s.Goto("top_of_script"));
  EXPECT_EQ(s.Current(), 0u);
  EXPECT_FALSE(s.Goto("c"));
  EXPECT_EQ(s.Current(), 0u);
  EXPECT_EQ(s.Depth(), 0);
}

TEST(ScriptFlow, GosubMarksTheCallerAndStopsAt255OpenCalls) {
  Script s;
  ASSERT_TRUE(LoadBytes(s, "deeper:\r\nGOSUB deeper\r\n"));
  s.Next();
  for (int i = 1; i <= 255; ++i) {
    ASSERT_TRUE(s.Gosub("deeper")) << i;
    s.Next();
  }
  EXPECT_EQ(s.Depth(), 255);
  EXPECT_EQ(s.Lines()[2].returnMark, 255);  // the line keeps only its newest mark
  EXPECT_FALSE(s.Gosub("deeper"));
  EXPECT_FALSE(s.RunFile("deeper.scr"));
  EXPECT_TRUE(s.Return());
  EXPECT_EQ(s.Depth(), 254);
  EXPECT_FALSE(s.Return()) << "no line is marked for 254 any more";
}

TEST(ScriptFlow, ReturnAtDepth0AndToAMissingLabelFail) {
  Script s;
  ASSERT_TRUE(LoadBytes(s, "RET\r\n"));
  s.Next();
  EXPECT_FALSE(s.Return());
  // A call to a missing label must not open a level, or a later return would look for a mark that
  // was never set.
  EXPECT_FALSE(s.Gosub("nowhere"));
  EXPECT_EQ(s.Depth(), 0);
}

TEST(ScriptFlow, RunAppendsTheFileBehindItsNameAndReturnsAfterRun) {
  testutil::TempDir dir;
  testutil::WriteFile(dir / "part.scr", "INC #1\r\n;x\r\n");
  Script s;
  ASSERT_TRUE(LoadBytes(s, "RUN part.scr\r\nEND\r\n"));
  s.Next();
  ASSERT_TRUE(s.RunFile(dir / "part.scr"));
  // The label is the file name alone, without its folder and in upper case. The new lines go
  // behind END, so the indexes of the existing lines stay valid.
  EXPECT_EQ(Texts(s), (std::vector<std::string>{"TOP_OF_SCRIPT:", "RUN part.scr", "END", "PART.SCR:", "INC #1"}));
  EXPECT_EQ(s.Depth(), 1);
  s.Next();
  EXPECT_EQ(s.CurrentText(), "INC #1");
  // Running off the end of the appended lines does not return by itself; Return is needed to get
  // back to the RUN line, and Next then steps on to END.
  s.Next();
  EXPECT_EQ(s.Current(), Script::kNone);
  ASSERT_TRUE(s.Return());
  s.Next();
  EXPECT_EQ(s.CurrentText(), "END");
  // A file that cannot be read adds nothing, not even its label.
  EXPECT_FALSE(s.RunFile(dir / "missing.scr"));
  EXPECT_EQ(s.Lines().size(), 5u);
}

}  // namespace
}  // namespace kv
