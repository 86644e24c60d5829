#pragma once
// Small text routines that both programs share: the fields of a
// ";"-separated line, fixed-column placement into a line, and the width of
// a text with banner-attribute switches.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Characters 01h..03h in the text: the banner-attribute switches that a
// switching write interprets instead of printing. Length minus this count is
// the printed width.
int AttributeSwitchCount(std::string_view text);

// The n-th ";"-separated field of the line, counted from 1; n <= 1 gives the
// first, a missing field an empty text.
std::string NthField(std::string_view line, int n);

// Fixed-column placement into a line that the caller has filled with blanks:
// the text lands with its first character on position column (1-based);
// PutNumberRight puts the number's last digit there. The line's length never
// changes: characters that would fall outside it are dropped.
void PutText(std::string_view text, int column, std::string& line);
void PutNumberLeft(int32_t n, int column, std::string& line);
void PutNumberRight(int32_t n, int column, std::string& line);

}  // namespace kv
