/*
 * Checks helpers for fixed-width screen text: counting attribute codes, picking a field from a
 * line split at semicolons, and writing text or numbers into a line at a given column. Columns and
 * fields count from 1, and the writers never change the line's length.
 */
#include "shared/text.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(AttributeSwitchCount, CountsOnlyCodesOneToThree) {
  EXPECT_EQ(AttributeSwitchCount(""), 0);
  EXPECT_EQ(AttributeSwitchCount("plain"), 0);
  // The length 15 keeps the final zero byte in the string. Codes 1, 1, 2 and 3 count; 4 and 0 do
  // not.
  EXPECT_EQ(AttributeSwitchCount(std::string("\x01" "F1\x01 Help \x02" "x\x03\x04\0", 15)), 4);
}

TEST(NthField, CountsFieldsFromOne) {
  // A number below 1 gives the first field, and one past the last gives an empty text.
  struct Case {
    const char* line;
    int n;
    const char* field;
  } cases[] = {
      {"a;b;;d", 1, "a"}, {"a;b;;d", 2, "b"}, {"a;b;;d", 3, ""}, {"a;b;;d", 4, "d"}, {"a;b;;d", 5, ""},
      {"a;b", 0, "a"},    {"a;b", -3, "a"},   {"a;b", 3, ""},    {"", 1, ""},        {"", 4, ""},
      {";x", 1, ""},      {";x", 2, "x"},     {"a;", 2, ""},     {"abc", 1, "abc"},  {"abc", 2, ""},
      {"a;b", 32767, ""}, {"a;b", -32768, "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(NthField(c.line, c.n), c.field) << c.line << " field " << c.n;
}

TEST(NthField, SeesOnlyTheFirst255Characters) {
  // 250 letters and the semicolon leave four characters up to 255, "bcde"; the second semicolon
  // lies beyond them.
  std::string line = std::string(250, 'a') + ";bcdef;g";
  EXPECT_EQ(NthField(line, 2), "bcde");
  EXPECT_EQ(NthField(line, 3), "");
}

TEST(PutText, PlacesAtFixedColumnsWithoutChangingLength) {
  std::string line(12, ' ');
  PutText("ab", 1, line);
  PutNumberLeft(-7, 4, line);
  // The column given here is where the last digit goes, so -42 fills columns 8 to 10.
  PutNumberRight(-42, 10, line);
  EXPECT_EQ(line, "ab -7  -42  ");
  PutNumberRight(0, 12, line);
  PutNumberLeft(2147483647, 20, line);  // wholly outside: nothing changes
  EXPECT_EQ(line, "ab -7  -42 0");
  // The smallest int has 11 characters, so the 0 in column 12 stays.
  PutNumberLeft(-2147483647 - 1, 1, line);
  EXPECT_EQ(line, "-21474836480");

  // Characters that would land outside the line are dropped.
  std::string shortLine(5, '.');
  PutText("XYZ", 4, shortLine);
  EXPECT_EQ(shortLine, "...XY");
  PutNumberRight(12345, 2, shortLine);
  EXPECT_EQ(shortLine, "45.XY");
  PutText("ab", 0, shortLine);
  EXPECT_EQ(shortLine, "b5.XY");
  EXPECT_EQ(shortLine.size(), 5u);
}

}  // namespace
}  // namespace kv
