/*
 * Feeds the line reader bytes from memory and from a file, and checks the text of each line
 * together with the offsets where it starts and where the next one begins. Most tests go through
 * one helper that reads to the end and then collects the reader's error, end state and position.
 * Those three tell a proper end from a fault or from bytes after the end-of-text mark.
 */
#include "shared/formats/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testutil/temp_dir.h"

namespace kv {
namespace {

// What one full pass leaves behind: the lines, and the reader's state once Next has returned
// false.
struct Read {
  std::vector<TextLine> lines;
  int error = 0;
  bool clean = false;
  int64_t end = 0;
};

// The default of -1 sets no fault; any other value is the byte offset at which the memory source
// fails.
Read ReadAll(std::string bytes, int64_t failAt = -1) {
  LineReader reader;
  reader.Open(MemorySource(std::move(bytes), failAt));
  Read r;
  TextLine line;
  while (reader.Next(line)) r.lines.push_back(line);
  // Asked only after the loop, because these describe how the reading stopped.
  r.error = reader.Error();
  r.clean = reader.AtCleanEnd();
  r.end = reader.Position();
  return r;
}

// CR LF is one end, but LF CR is two: in "a\n\rb" the LF at 1 ends "a", the CR at 2 ends an empty
// line, and "b" starts at 3. An unterminated last line has the file's size as its next offset.
TEST(LineReader, EveryTerminatorAndTheOffsetAfterIt) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> texts;
    std::vector<int64_t> starts, nexts;
  } cases[] = {
      {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}, {0, 4}, {4, 8}},
      {"LF", "ab\ncd\n", {"ab", "cd"}, {0, 3}, {3, 6}},
      {"bare CR", "ab\rcd\r", {"ab", "cd"}, {0, 3}, {3, 6}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}, {0, 2, 3}, {2, 3, 4}},
      {"last line unterminated", "ab\r\ncd", {"ab", "cd"}, {0, 4}, {4, 6}},
      {"empty lines", "\r\n\r\n", {"", ""}, {0, 2}, {2, 4}},
      {"empty file", "", {}, {}, {}},
  };
  for (const Case& c : cases) {
    Read r = ReadAll(c.bytes);
    ASSERT_EQ(r.lines.size(), c.texts.size()) << c.name;
    for (size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(r.lines[i].text, c.texts[i]) << c.name << " line " << i;
      EXPECT_EQ(r.lines[i].start, c.starts[i]) << c.name << " line " << i;
      EXPECT_EQ(r.lines[i].next, c.nexts[i]) << c.name << " line " << i;
    }
    EXPECT_TRUE(r.clean) << c.name;
  }
}

TEST(LineReader, BytesPassThroughAndLongLinesKeep255) {
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  // The length is given because the literal would otherwise stop at its NUL.
  std::string withNul("a\0b", 3);
  Read r = ReadAll(high + "\r\n" + withNul + "\r\n" + std::string(300, 'x') + "\r\nnext");
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0].text, high);
  EXPECT_EQ(r.lines[1].text, withNul);
  EXPECT_EQ(r.lines[2].text, std::string(255, 'x'));
  EXPECT_TRUE(r.lines[2].cut);
  EXPECT_FALSE(r.lines[1].cut);
  // The 300-byte line keeps 255 bytes of text, yet its next offset counts all of it and its CR LF:
  // 128 + 2 for the high bytes, 3 + 2 for the NUL line, 300 + 2 here, 437 in all.
  EXPECT_EQ(r.lines[2].next, 128 + 2 + 5 + 302);
  EXPECT_EQ(r.lines[3].text, "next");
  EXPECT_FALSE(r.lines[3].terminated);
}

// A run of 0x1A up to the end of the data is a clean end, and the position stays on the first of
// them. Any other byte after the mark makes the end a format error, though the lines before it are
// still delivered.
TEST(LineReader, CtrlZEndsTheTextAndWhatFollowsItIsAnError) {
  Read tail = ReadAll("a\r\n\x1a\x1a\x1a");
  ASSERT_EQ(tail.lines.size(), 1u);
  EXPECT_TRUE(tail.clean);
  EXPECT_EQ(tail.end, 3);  // at the mark

  Read inLine = ReadAll("ab\x1a");
  ASSERT_EQ(inLine.lines.size(), 1u);
  EXPECT_EQ(inLine.lines[0].text, "ab");
  EXPECT_TRUE(inLine.clean);

  Read garbage = ReadAll("a\r\n\x1aMORE\r\n");
  ASSERT_EQ(garbage.lines.size(), 1u);
  EXPECT_EQ(garbage.error, kDosBadFormat);
  EXPECT_FALSE(garbage.clean);
}

TEST(LineReader, AReadErrorGivesTheLinesBeforeItAndNoPartialLine) {
  // 5000 bytes: the fault lies past the first 4096-byte buffer.
  std::string bytes;
  char line[16];
  for (int i = 0; i < 500; ++i) {
    // Each line takes exactly 10 bytes, so line i starts at offset 10 * i.
    std::snprintf(line, sizeof line, "line%04d\r\n", i);
    bytes += line;
  }
  Read r = ReadAll(bytes, 4100);
  EXPECT_EQ(r.error, kDosWriteFailed);
  EXPECT_FALSE(r.clean);
  ASSERT_EQ(r.lines.size(), 410u);  // 4100 / 10: the 411th line was cut off by the fault
  EXPECT_EQ(r.lines.back().text, "line0409");
}

TEST(LineReader, SeekGoesOnAtAnOffsetAndFilesReadAsMemoryDoes) {
  testutil::TempDir dir;
  dir.Write("A.TXT", "one\r\ntwo\r\nthree\r\n");
  LineReader reader;
  ASSERT_EQ(reader.Open(dir / "A.TXT"), 0);
  TextLine line;
  ASSERT_TRUE(reader.Next(line));
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line.text, "two");
  EXPECT_EQ(reader.Position(), 10);
  // "one" and its CR LF take 5 bytes, so this goes back to the start of "two"; the next read must
  // follow from there and not from bytes already buffered.
  ASSERT_EQ(reader.Seek(5), 0);
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line.text, "two");
  EXPECT_EQ(line.start, 5);
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line.text, "three");
  EXPECT_FALSE(reader.Next(line));
  EXPECT_TRUE(reader.AtCleanEnd());
  EXPECT_EQ(reader.Open(dir / "MISSING.TXT"), kDosFileNotFound);
}

}  // namespace
}  // namespace kv
