/*
 * Checks reading and writing text line by line. The reader takes several line ends and gives back
 * lines without them, while the writer always ends a line with CR LF. Write errors may surface
 * late, so the result of Close tells whether the text reached the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::TempDir;

std::vector<std::string> ReadAll(const std::string& path) {
  TextReader r;
  EXPECT_EQ(r.Open(path), 0);
  std::vector<std::string> lines;
  std::string line;
  while (r.ReadLine(line)) lines.push_back(line);
  // The loop above stops when ReadLine returns false, and by then the reader must also say it is
  // at the end.
  EXPECT_TRUE(r.Eof());
  return lines;
}

// CR LF together is one end, but CR or LF alone is one too: in b CR CR LF c the first CR ends b
// and the CR LF ends an empty line. LF CR is not a pair and gives two ends. An end at the very end
// of the file adds no empty line, and what follows 0x1A is dropped.
TEST(TextReader, AcceptsEveryLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lf", "a\nb\n", {"a", "b"}},
      {"bare cr", "a\rb\r", {"a", "b"}},
      {"mixed, empty lines", "a\r\n\nb\r\r\nc", {"a", "", "b", "", "c"}},
      {"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
      {"no end on last line", "only", {"only"}},
      {"empty file", "", {}},
      {"ctrl-z ends the text", "a\r\nb\x1A" "c\r\n", {"a", "b"}},
      {"ctrl-z after the last line", "a\r\n\x1A", {"a"}},
      {"high bytes pass", "\xCC" "SOM\xB9|x\r\n", {"\xCC" "SOM\xB9|x"}},
  };
  for (const auto& c : cases) {
    TempDir t;
    t.Write("T.TXT", c.bytes);
    EXPECT_EQ(ReadAll(t / "T.TXT"), c.lines) << c.name;
  }
}

TEST(TextReader, LongLineKeepsFirst255AndSkipsTheRest) {
  TempDir t;
  std::string longLine(255, 'x');
  // TAIL is thrown away and not returned as a line of its own. The last line has exactly 255
  // characters, so its end must not be taken for a further, empty line.
  t.Write("L.TXT", longLine + "TAIL\r\nnext\n" + std::string(255, 'y') + "\n");
  auto lines = ReadAll(t / "L.TXT");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], longLine);
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(lines[2], std::string(255, 'y'));
}

TEST(TextReader, MissingFileAndClosedReader) {
  TempDir t;
  TextReader r;
  EXPECT_EQ(r.Open(t / "none.txt"), kDosFileNotFound);
  // The old text shows that a failed ReadLine clears the string. A reader that never opened acts
  // like one at its end.
  std::string line = "stale";
  EXPECT_FALSE(r.ReadLine(line));
  EXPECT_TRUE(line.empty());
  EXPECT_TRUE(r.Eof());
}

TEST(TextWriter, WritesCrLfAndAppends) {
  TempDir t;
  TextWriter w;
  ASSERT_EQ(w.Create(t / "OUT.TXT"), 0);
  w.WriteLine("one");
  // Write adds no line end, so the next WriteLine finishes the same line.
  w.Write("tw");
  w.WriteLine("o\xCC\xB9");
  ASSERT_EQ(w.Close(), 0);
  EXPECT_EQ(t.Read("OUT.TXT"), "one\r\ntwo\xCC\xB9\r\n");

  ASSERT_EQ(w.Append(t / "out.txt"), 0);  // the same file, found by case
  w.WriteLine("three");
  ASSERT_EQ(w.Close(), 0);
  EXPECT_EQ(t.Read("OUT.TXT"), "one\r\ntwo\xCC\xB9\r\nthree\r\n");

  ASSERT_EQ(w.Append(t / "NEW.LOG"), 0);  // created when missing
  w.WriteLine("");
  ASSERT_EQ(w.Close(), 0);
  EXPECT_EQ(t.Read("NEW.LOG"), "\r\n");

  // What is written reads back line for line.
  auto lines = [&] {
    TextReader r;
    EXPECT_EQ(r.Open(t / "OUT.TXT"), 0);
    std::vector<std::string> out;
    std::string l;
    while (r.ReadLine(l)) out.push_back(l);
    return out;
  }();
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two\xCC\xB9", "three"}));
}

TEST(TextWriter, CloseReportsAFailedWrite) {
  TextWriter w;
  ASSERT_EQ(w.Append("/dev/full"), 0);
  // The results of the writes are not looked at here. An error met while writing has to be
  // remembered until Close, and one met in the last flush has to be reported there too.
  w.WriteLine(std::string(100000, 'x'));  // more than the stream buffers
  EXPECT_EQ(w.Close(), kDosWriteFailed);

  ASSERT_EQ(w.Append("/dev/full"), 0);
  w.WriteLine("short");  // fails only when flushed
  EXPECT_EQ(w.Close(), kDosWriteFailed);
  // The writer counts as closed even though its Close failed.
  EXPECT_EQ(w.Write("x"), kDosInvalidHandle);
}

TEST(TextWriter, CreateInMissingDirectory) {
  TempDir t;
  TextWriter w;
  EXPECT_EQ(w.Create(t / "nodir/X.TXT"), kDosPathNotFound);
  EXPECT_FALSE(w.IsOpen());
}

}  // namespace
}  // namespace kv
