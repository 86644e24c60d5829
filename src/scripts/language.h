#pragma once
// The script language's words and texts: the keyword dictionary and its
// lookup, the expansion of an argument (quotes, $d and #d, ^c, xHH), the
// condition of IF, numbers, and the ten text and ten number variables.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The command codes; a word that is no keyword gives kUnknownCommand.
enum class ScriptCommand : int16_t {
  Unknown = -1,
  EnterForum = 1, SendReplies = 2, ReadNew = 3, ReadWaiting = 4, SelectSections = 5, Upload = 6,
  Download = 7, QuickScan = 8, Get = 9, SectionNames = 10, DownloadVu = 11, LongScan = 12,
  ShortScan = 13, Jump2 = 14, ForumOptions = 16, Profile = 17, Announcements = 18, Rt = 19,
  Terminal = 20, Go = 21, Deletes = 22, ScanWaiting = 23,
  SendEcho = 51, SendRaw = 52, Wait = 53, Capture = 54, Erase = 55, Timeout = 56, Delay = 57,
  Dos = 58, LineSendEcho = 59, LineSend = 60, Gif = 61, WeatherMap = 62, Write = 63,
  WriteLine = 64, ClearScreen = 65, Break = 66, MessageHeader = 67, HighMessage = 68,
  DownloadOne = 69, Scrub = 70, Purge = 71, ChangeSubject = 72, ReadActionFma = 73,
  ReadActionFmb = 74, Hold = 75, ForumIndex = 76,
  Goto = 80, Gosub = 81, Return = 82, Run = 83, End = 84, Fail = 85, OnError = 86,
  Set = 90, Inc = 91, Dec = 92, If = 93, Prompt = 94, Upcase = 95, LogOff = 99,
};

// The dictionary's size: 65 keywords for 62 codes.
size_t ScriptKeywordCount();
// The keyword of a code (its first, for the three with two): for traces.
std::string_view ScriptKeywordOf(ScriptCommand code);

// Splits a line into its keyword's code and its argument: the word before
// the first blank, upper-cased, is looked up by its first three letters,
// then by its first two. line is left holding the argument, trimmed.
ScriptCommand LookupKeyword(std::string& line);

// Mode 0 keeps quoted text and expansions only; mode 1 also keeps the
// unquoted characters above the blank. The result holds 255 at most.
enum class ExpandMode { Quoted = 0, Names = 1 };

struct ScriptVariables {
  std::string text[10];   // $0-$9, 255 characters at most
  int32_t number[10] = {};  // #0-#9
  void Clear() { *this = ScriptVariables{}; }
};

std::string ExpandScriptText(std::string_view text, ExpandMode mode, const ScriptVariables& vars);

// The condition of IF ("left [operator] right command"): true when it
// holds; argument is left holding the command. False too when the
// argument is not of that form.
bool EvalCondition(std::string& argument, const ScriptVariables& vars);

// A whole text read as an optional sign and decimal digits, in range;
// nothing otherwise (an empty text, a blank, a digit too many).
std::optional<int32_t> ScriptNumber32(std::string_view text);
std::optional<int16_t> ScriptNumber16(std::string_view text);

// SET, INC, DEC and UPC; an argument without its "$d" or "#d" changes
// nothing. Sums wrap round at 32 bits.
void SetVariable(std::string_view argument, ScriptVariables& vars);
void IncVariable(std::string_view argument, ScriptVariables& vars, bool down);
void UpcaseVariable(std::string_view argument, ScriptVariables& vars);

}  // namespace kv
