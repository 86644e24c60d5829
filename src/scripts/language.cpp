/*
 * Turns script lines into command codes and works their arguments out against a run's variables.
 * LookupKeyword cuts a line into a code and a raw argument; the other functions take such an
 * argument together with the ScriptVariables the caller owns. ExpandScriptText is the common step:
 * EvalCondition passes both operands through it and SetVariable its value, while IncVariable and
 * UpcaseVariable read their argument unexpanded. The only state kept here is the keyword map,
 * which doesn't change once built, so runs with separate variables don't affect each other.
 */
#include "scripts/language.h"

#include <cctype>
#include <limits>
#include <map>

#include "shared/formats/text.h"

namespace kv {

namespace {

using C = ScriptCommand;

constexpr size_t kExpandLimit = 255;

struct Keyword {
  const char* word;
  ScriptCommand code;
};

// Words must be upper case and at most three letters long, or LookupKeyword can't find them. Where
// a code has two words, the one listed first is what ScriptKeywordOf returns: Goto gives "JUM",
// not "GOT".
constexpr Keyword kKeywords[] = {
    {"EN", C::EnterForum},     {"SP", C::SendReplies},    {"RN", C::ReadNew},
    {"RW", C::ReadWaiting},    {"SS", C::SelectSections}, {"UL", C::Upload},
    {"DL", C::Download},       {"QS", C::QuickScan},      {"GE", C::Get},
    {"NA", C::SectionNames},   {"VU", C::DownloadVu},     {"SL", C::LongScan},
    {"SH", C::ShortScan},      {"JU", C::Jump2},          {"SO", C::ForumOptions},
    {"PR", C::Profile},        {"AN", C::Announcements},  {"RT", C::Rt},
    {"TE", C::Terminal},       {"TER", C::Terminal},      {"GO", C::Go},
    {"DE", C::Deletes},        {"SW", C::ScanWaiting},    {"SEN", C::SendEcho},
    {"USE", C::SendRaw},       {"WAI", C::Wait},          {"CAP", C::Capture},
    {"ERA", C::Erase},         {"TIM", C::Timeout},       {"DEL", C::Delay},
    {"DOS", C::Dos},           {"LSE", C::LineSendEcho},  {"ULS", C::LineSend},
    {"GIF", C::Gif},           {"GWM", C::WeatherMap},    {"WRI", C::Write},
    {"LWR", C::WriteLine},     {"CLS", C::ClearScreen},   {"BRE", C::Break},
    {"WMH", C::MessageHeader}, {"HMN", C::HighMessage},   {"DOW", C::DownloadOne},
    {"SCR", C::Scrub},         {"PUR", C::Purge},         {"CHA", C::ChangeSubject},
    {"FMA", C::ReadActionFma}, {"FMB", C::ReadActionFmb}, {"HOL", C::Hold},
    {"FNU", C::ForumIndex},    {"JUM", C::Goto},          {"GOT", C::Goto},
    {"GOS", C::Gosub},         {"RET", C::Return},        {"RUN", C::Run},
    {"RU", C::Run},            {"END", C::End},           {"FAI", C::Fail},
    {"ONE", C::OnError},       {"SET", C::Set},           {"INC", C::Inc},
    {"DEC", C::Dec},           {"IF", C::If},             {"PRO", C::Prompt},
    {"UPC", C::Upcase},        {"OFF", C::LogOff},
};

// Built once, at the first lookup.
const std::map<std::string, ScriptCommand, std::less<>>& Dictionary() {
  // The transparent std::less<> lets Find search with a string_view without building a string.
  static const std::map<std::string, ScriptCommand, std::less<>> dictionary = [] {
    std::map<std::string, ScriptCommand, std::less<>> d;
    for (const Keyword& k : kKeywords) d.emplace(k.word, k.code);
    return d;
  }();
  return dictionary;
}

ScriptCommand Find(std::string_view word) {
  auto it = Dictionary().find(word);
  return it == Dictionary().end() ? C::Unknown : it->second;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text after the first blank, trimmed, and the text before it; false
// when there is no blank.
bool SplitAtBlank(std::string_view text, std::string& head, std::string& rest) {
  // Quotes don't protect a blank here. When there is none, head and rest keep their old values, so
  // a caller must handle false itself.
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return false;
  head = std::string(text.substr(0, blank));
  rest = TrimText(text.substr(blank + 1));
  return true;
}

}  // namespace

size_t ScriptKeywordCount() { return Dictionary().size(); }

std::string_view ScriptKeywordOf(ScriptCommand code) {
  for (const Keyword& k : kKeywords)
    if (k.code == code) return k.word;
  return "?";
}

ScriptCommand LookupKeyword(std::string& line) {
  // Works from a copy, because SplitAtBlank writes the argument into line while it still reads the
  // text.
  std::string text = TrimText(line), word;
  if (!SplitAtBlank(text, word, line)) {
    word = text;
    line.clear();
  }
  word = UpperAscii(TrimText(word)).substr(0, 3);
  ScriptCommand code = Find(word);
  // Three letters win over two: "DELETES" becomes "DEL" and gives Delay, while "ENTER" finds no
  // "ENT" and falls back to "EN".
  if (code == C::Unknown && !word.empty()) code = Find(std::string_view(word).substr(0, word.size() - 1));
  return code;
}

std::string ExpandScriptText(std::string_view input, ExpandMode mode, const ScriptVariables& vars) {
  const std::string text = TrimText(input);
  const size_t n = text.size();
  std::string out;
  char closing = 0;  // the quote that ends the quoted text; 0 outside
  // Nothing after the 255th character of the result can change it.
  for (size_t i = 0; i < n && out.size() < kExpandLimit;) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // A different quote inside quoted text is dropped and takes over as the closing one. So
      // "it's" in double quotes gives its, and the last double quote leaves the text still quoted.
      if (closing == 0) closing = c;
      else if (c == closing) closing = 0;
      else closing = c;  // the other quote now ends it
      ++i;
      continue;
    }
    if (closing != 0) {
      out += c;
      ++i;
      continue;
    }
    const bool hasNext = i + 1 < n;
    if ((c == '$' || c == '#') && hasNext && IsDigit(text[i + 1])) {
      int d = text[i + 1] - '0';
      // The inserted value isn't scanned again, so a quote or "$" inside a variable is plain text.
      out += c == '$' ? vars.text[d] : std::to_string(vars.number[d]);
      i += 2;
    } else if (c == '^') {
      // Keeps the low five bits: "^M" is 0x4D & 0x1F = 13, a carriage return. "^^" and a "^" at
      // the very end give the character itself.
      if (!hasNext) out += '^';
      else out += text[i + 1] == '^' ? '^' : static_cast<char>(text[i + 1] & 0x1F);
      i += hasNext ? 2 : 1;
    } else if (c == 'x' && i + 2 < n && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 3;
    } else {
      // "$", "#" and "x" that start nothing are dropped in both modes.
      const bool starter = c == '$' || c == '#' || c == 'x';
      // Without the unsigned cast, bytes from 0x80 up could be negative and would be dropped.
      if (mode == ExpandMode::Names && !starter && static_cast<unsigned char>(c) > 0x20) out += c;
      ++i;
    }
  }
  // The last step can overshoot: 250 characters plus a 20-character variable make 270, cut to 255.
  if (out.size() > kExpandLimit) out.resize(kExpandLimit);
  return out;
}

bool EvalCondition(std::string& argument, const ScriptVariables& vars) {
  std::string left, rest, op = "==", right, command;
  // Operands end at the first blank even inside quotes; a blank within one can be written x20,
  // outside the quotes.
  if (!SplitAtBlank(TrimText(argument), left, rest)) return false;
  if (!rest.empty() && (rest[0] == '!' || rest[0] == '<' || rest[0] == '=' || rest[0] == '>')) {
    std::string after;
    if (!SplitAtBlank(rest, op, after)) return false;
    op = op.substr(0, 5);
    rest = after;
  }
  if (!SplitAtBlank(rest, right, command) || command.empty()) return false;
  // From here on argument holds the command even if the condition proves false; a malformed
  // argument is left as it was.
  argument = command;
  // Unquoted literals expand to nothing, so a constant needs quotes. Numbers compare as text: with
  // #1 at 10, #1 < "9" holds, since '1' sorts before '9'.
  const std::string a = ExpandScriptText(left, ExpandMode::Quoted, vars);
  const std::string b = ExpandScriptText(right, ExpandMode::Quoted, vars);
  const int order = a.compare(b);  // bytes by code: char_traits<char> compares unsigned
  if (op == ">") return order > 0;
  if (op == "<") return order < 0;
  if (op == ">=") return order >= 0;
  if (op == "<=") return order <= 0;
  if (op == "<>" || op[0] == '!') return order != 0;
  return order == 0;
}

std::optional<int32_t> ScriptNumber32(std::string_view text) {
  auto v = ParseWhole(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

std::optional<int16_t> ScriptNumber16(std::string_view text) {
  auto v = ParseWhole(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
  if (!v) return std::nullopt;
  return static_cast<int16_t>(*v);
}

void SetVariable(std::string_view argument, ScriptVariables& vars) {
  const std::string text = TrimText(argument);
  if (text.size() < 4 || (text[0] != '$' && text[0] != '#') || !IsDigit(text[1])) return;
  const int d = text[1] - '0';
  // Expanded before the variable is assigned, so the value may use its own variable: with $1
  // holding A, the argument $1 $1"B" stores AB. An unquoted "=" after the variable is dropped. For
  // a "#" variable, a value that is no 32-bit number stores 0.
  std::string value = ExpandScriptText(std::string_view(text).substr(2), ExpandMode::Quoted, vars);
  if (text[0] == '$') vars.text[d] = std::move(value);
  else vars.number[d] = ScriptNumber32(value).value_or(0);
}

void IncVariable(std::string_view argument, ScriptVariables& vars, bool down) {
  const std::string text = TrimText(argument);
  if (text.size() < 2 || text[0] != '#' || !IsDigit(text[1])) return;
  const int d = text[1] - '0';
  // The step is read as written, without expansion. A missing one, or one outside 16 bits such as
  // 40000, counts as 1.
  const int32_t k = ScriptNumber16(TrimText(std::string_view(text).substr(2))).value_or(1);
  // Round at 32 bits, as the variables are defined: no overflow.
  uint32_t value = static_cast<uint32_t>(vars.number[d]);
  // A negative step becomes its value modulo 2^32, so adding -3 to 5 still gives 2.
  uint32_t step = static_cast<uint32_t>(k);
  vars.number[d] = static_cast<int32_t>(down ? value - step : value + step);
}

// The digit picks the text variable, as in "$4"; whatever follows it is ignored.
void UpcaseVariable(std::string_view argument, ScriptVariables& vars) {
  const std::string text = TrimText(argument);
  if (text.size() < 2 || !IsDigit(text[1])) return;
  std::string& v = vars.text[text[1] - '0'];
  v = UpperAscii(v);
}

}  // namespace kv
