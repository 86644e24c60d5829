// The script language's words and texts: keyword lookup, expansion in both
// modes, the IF condition, numbers and the variable commands.

#include <gtest/gtest.h>

#include <string>

#include "scripts/language.h"

namespace kv {
namespace {

using C = ScriptCommand;

// Several words can share one code, as GOTO and JUMP both give C::Goto in the cases below, so
// there are more keywords than codes. A new synonym changes this count even when it adds no code.
TEST(ScriptKeywords, DictionaryHolds65KeywordsFor62Codes) {
  EXPECT_EQ(ScriptKeywordCount(), 65u);
}

// The three-letter match is tried before the two-letter one, so DELETE is found as DEL and "JUMP"
// gives Goto, while the bare "ju" has only two letters and gives Jump2. Letter case does not
// matter for the word, but the argument keeps its own.
TEST(ScriptKeywords, ThreeLettersThenTwo) {
  struct Case {
    const char* line;
    ScriptCommand code;
    const char* argument;
  } cases[] = {
      {"DELETE 18", C::Delay, "18"},        // DEL, not DE
      {"ENTER ibmnet", C::EnterForum, "ibmnet"},
      {"GOING somewhere", C::Go, "somewhere"},
      {"gosub  Sub ", C::Gosub, "Sub"},
      {"TERMINAL", C::Terminal, ""},
      {"te", C::Terminal, ""},
      {"GOTO x", C::Goto, "x"},
      {"JUMP x", C::Goto, "x"},
      {"RU other.scr", C::Run, "other.scr"},
      {"IF a b c", C::If, "a b c"},
      {"ju", C::Jump2, ""},
      {"FROB the widget", C::Unknown, "the widget"},
      {"E", C::Unknown, ""},
      {"   ", C::Unknown, ""},
      {"OFF", C::LogOff, ""},
  };
  for (const Case& c : cases) {
    // The lookup rewrites the string it is given, so each case needs its own copy. The code is
    // checked first because that call is what cuts the word off and trims the blanks: "gosub  Sub
    // " leaves "Sub". An unknown word is cut off as well.
    std::string line = c.line;
    EXPECT_EQ(LookupKeyword(line), c.code) << c.line;
    EXPECT_EQ(line, c.argument) << c.line;
  }
}

// Quoted mode drops bare words but still expands variables, carets and hex outside quotes; Names
// mode keeps every bare character above the blank. Inside quotes "$1" stays literal. In "a 'b' c"
// the first single quote makes the single quote the closing one, the second closes the text, and
// the bare c is dropped, which leaves "a b".
TEST(ScriptExpansion, QuotesVariablesCaretsAndHexInBothModes) {
  ScriptVariables v;
  // With number 3 left at zero, "$1" $1 #2 #3 becomes the literal $1, then John, -42 and 0, joined
  // without the blanks between them.
  v.text[1] = "John";
  v.number[2] = -42;
  struct Case {
    const char* text;
    ExpandMode mode;
    // A std::string rather than a C string, because the x00 case expects one NUL byte and a C
    // string would end before it.
    std::string expected;
  } cases[] = {
      {"\"double\" 'single'", ExpandMode::Quoted, "doublesingle"},
      {"\"it's\"", ExpandMode::Quoted, "its"},          // the other quote switches the closing one
      {"\"a 'b' c\"", ExpandMode::Quoted, "a b"},        // and then closes
      {"\"open to the end", ExpandMode::Quoted, "open to the end"},
      {"unquoted words", ExpandMode::Quoted, ""},
      {"unquoted words", ExpandMode::Names, "unquotedwords"},
      {"\"$1\" $1 #2 #3", ExpandMode::Quoted, "$1John-420"},
      {"$ # $x #", ExpandMode::Names, ""},                // starters of nothing are dropped
      {"^M^G^^^", ExpandMode::Quoted, std::string("\r\x07^^", 4)},
      {"x41x6a X41", ExpandMode::Quoted, "Aj"},
      {"x41x6a X41", ExpandMode::Names, "AjX41"},
      {"namex", ExpandMode::Names, "name"},               // a trailing x is dropped in mode 1
      {"xZZ x4", ExpandMode::Names, "ZZ4"},
      {"x00", ExpandMode::Quoted, std::string(1, '\0')},
      {"\t \"padded\" \r", ExpandMode::Quoted, "padded"},
      {"\xC4\xB9", ExpandMode::Names, "\xC4\xB9"},        // high bytes are above the blank
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandScriptText(c.text, c.mode, v), c.expected) << c.text;

  // Two expansions of 200 characters would make 400; the result is cut at 255, so the limit holds
  // for the whole output and not for each variable.
  v.text[3] = std::string(200, 'y');
  EXPECT_EQ(ExpandScriptText("$3$3", ExpandMode::Quoted, v).size(), 255u);
}

// Operands are expanded in Quoted mode and compared byte by byte: "10" is less than "9" because
// '1' sorts before '9'. The byte E9 must count as 233 to be above 'z' at 122; as a signed char it
// would be negative and the test would fail.
TEST(ScriptCondition, OperatorsCompareTextByBytes) {
  ScriptVariables v;
  v.text[1] = "YES";
  v.text[2] = "10";
  struct Case {
    const char* argument;
    bool result;
    // Null marks a line that is incomplete or badly split; for those only the false result is
    // checked, not what is left of the argument.
    const char* command;
  } cases[] = {
      {"$1 \"YES\" GOTO DONE", true, "GOTO DONE"},
      {"$1 == \"YES\" GOTO DONE", true, "GOTO DONE"},
      {"$1 = \"no\" GOTO DONE", false, "GOTO DONE"},
      {"$2 < \"9\" END", true, "END"},          // by text, not by number
      {"$2 > \"9\" END", false, "END"},
      {"$2 >= \"10\" END", true, "END"},
      {"$2 <= \"1\" END", false, "END"},
      {"$2 <> \"10\" END", false, "END"},
      {"$2 != \"11\" END", true, "END"},
      {"$2 !whatever \"11\" END", true, "END"},
      {"$1 => \"YES\" END", true, "END"},       // any other operator is equality
      {"\"\xE9\" > \"z\" END", true, "END"},   // bytes as unsigned codes
      {"\"a\" < \"ab\" END", true, "END"},     // a start is less
      {"$1 \"YES\"", false, nullptr},           // no command
      {"$1", false, nullptr},
      {"$1 <", false, nullptr},
      {"\"a b\" \"a b\" END", false, nullptr},  // operands are split at blanks
  };
  for (const Case& c : cases) {
    // Evaluation consumes the operands and the operator and leaves the command in the string, also
    // when the condition is false.
    std::string arg = c.argument;
    EXPECT_EQ(EvalCondition(arg, v), c.result) << c.argument;
    if (c.command) {
      EXPECT_EQ(arg, c.command) << c.argument;
    }
  }
}

TEST(ScriptNumbers, SignAndDigitsOverTheWholeTextInRange) {
  EXPECT_EQ(ScriptNumber32("2147483647"), 2147483647);
  // The negative limit is one larger in size than the positive one, so reading 2147483648 as a
  // positive 32-bit value and negating it afterwards would not work.
  EXPECT_EQ(ScriptNumber32("-2147483648"), INT32_MIN);
  EXPECT_EQ(ScriptNumber32("+17"), 17);
  // Blanks, trailing letters and a sign without digits all give no value instead of a partial
  // number. The last text has 20 digits and exceeds even 64 bits, so the range has to be watched
  // while the digits are read.
  for (const char* bad : {"2147483648", "-2147483649", "", "-", "+", " 5", "5 ", "12x", "0x10", "99999999999999999999"})
    EXPECT_FALSE(ScriptNumber32(bad).has_value()) << bad;
  EXPECT_EQ(ScriptNumber16("-32768"), -32768);
  EXPECT_FALSE(ScriptNumber16("32768").has_value());
}

TEST(ScriptVariablesCommands, SetIncDecUpc) {
  ScriptVariables v;
  // The value goes through Quoted expansion, where a bare 5 vanishes and leaves no number to
  // store.
  SetVariable("#1 5", v);  // unquoted: not a value
  EXPECT_EQ(v.number[1], 0);
  SetVariable("#1 \"5\"", v);
  EXPECT_EQ(v.number[1], 5);
  SetVariable("$1 word", v);
  EXPECT_EQ(v.text[1], "");
  SetVariable("$1 \"word\"", v);
  EXPECT_EQ(v.text[1], "word");
  // No quotes are needed here, since a variable expands outside them too.
  SetVariable("$2 $1", v);
  EXPECT_EQ(v.text[2], "word");
  SetVariable("$x \"no digit\"", v);
  SetVariable("%1 \"no sigil\"", v);
  SetVariable("$3", v);
  EXPECT_EQ(v.text[3], "");

  IncVariable("#3", v, false);
  EXPECT_EQ(v.number[3], 1);
  IncVariable("#3 -2", v, false);
  EXPECT_EQ(v.number[3], -1);
  // The step must fit 16 bits although the variable holds 32. 40000 is above 32767, so the step
  // falls back to 1 and -1 becomes 0.
  IncVariable("#3 40000", v, false);  // not 16-bit: 1
  EXPECT_EQ(v.number[3], 0);
  IncVariable("$3", v, false);
  IncVariable("3", v, false);
  EXPECT_EQ(v.number[3], 0);
  // The variable wraps at both ends: the largest value plus 1 gives the smallest, and that minus 2
  // gives the largest minus 1. Signed overflow is undefined in C++, so the wrapping cannot rest on
  // plain int arithmetic.
  v.number[4] = INT32_MAX;
  IncVariable("#4", v, false);
  EXPECT_EQ(v.number[4], INT32_MIN);
  IncVariable("#4 2", v, true);
  EXPECT_EQ(v.number[4], INT32_MAX - 1);

  UpcaseVariable("$1", v);
  EXPECT_EQ(v.text[1], "WORD");
}

}  // namespace
}  // namespace kv
