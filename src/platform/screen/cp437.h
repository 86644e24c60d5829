#pragma once
// Code page 437, the character set of the text screen, and Unicode.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The glyph a cell shows for a character; 00h shows as a blank.
char32_t Cp437ToUnicode(uint8_t ch);
// The character for a code point, or -1 when code page 437 has none.
// Code points below 80h map to themselves.
int UnicodeToCp437(char32_t cp);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);
// A code page 437 text as UTF-8, every byte by its glyph.
std::string Cp437ToUtf8(std::string_view text);
// A UTF-8 text in code page 437; code points it cannot hold and malformed
// bytes become "?".
std::string Utf8ToCp437(std::string_view text);

}  // namespace kv
