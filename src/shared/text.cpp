/*
 * Counts switch characters, extracts fields and overwrites characters at fixed columns; both
 * number routines go through PutText, which does the bounds check.
 */
#include "shared/text.h"

#include <string>

namespace kv {

namespace {
constexpr size_t kMaxText = 255;
}  // namespace

int AttributeSwitchCount(std::string_view text) {
  int count = 0;
  for (char c : text) {
    uint8_t code = static_cast<uint8_t>(c);
    if (code >= 1 && code <= 3) ++count;
  }
  return count;
}

std::string NthField(std::string_view line, int n) {
  std::string_view rest = line.substr(0, kMaxText);
  size_t pos = 0;
  // Steps just past semicolon n - 1: for "a;b;c" and n = 2 it stops at index 2, on "b". With too
  // few fields it reaches the end, which leaves an empty result.
  for (int count = 1; count < n && pos < rest.size(); ++pos) {
    if (rest[pos] == ';') ++count;
  }
  rest.remove_prefix(pos);
  size_t semi = rest.find(';');
  return std::string(semi == std::string_view::npos ? rest : rest.substr(0, semi));
}

void PutText(std::string_view text, int column, std::string& line) {
  for (size_t i = 0; i < text.size(); ++i) {
    int64_t pos = static_cast<int64_t>(column) + static_cast<int64_t>(i);  // 1-based
    if (pos >= 1 && pos <= static_cast<int64_t>(line.size())) line[static_cast<size_t>(pos - 1)] = text[i];
  }
}

void PutNumberLeft(int32_t n, int column, std::string& line) { PutText(std::to_string(n), column, line); }

void PutNumberRight(int32_t n, int column, std::string& line) {
  std::string digits = std::to_string(n);
  // 42 at column 10 starts at 10 - 2 + 1 = 9; a minus sign takes a column too.
  PutText(digits, column - static_cast<int>(digits.size()) + 1, line);
}

}  // namespace kv
