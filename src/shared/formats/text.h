#pragma once
// Text rules of the shared file formats: bytes, never an encoding.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Blanks and control characters (every byte up to 20h) removed at both ends.
std::string TrimText(std::string_view text);
// Letters a-z upper-cased; every other byte, 80h-FFh included, unchanged.
std::string UpperAscii(std::string_view text);
// True when the text holds a control character other than TAB: such a line
// is not one the programs wrote.
bool HasControlChar(std::string_view text);
// The last component of a path (after its last "/").
std::string_view BareName(std::string_view path);
// A path's extension (after the last "." of its bare name), or "".
std::string_view ExtensionOf(std::string_view path);
// Its bare name without the extension and its ".".
std::string_view StemOf(std::string_view path);
// The path with the extension of its bare name replaced (added when it has
// none).
std::string WithExtension(std::string_view path, std::string_view ext);
// Letters compared without case (ASCII only).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
// True when the text is one or more of the digits 0-9 and nothing else.
bool AllDigits(std::string_view text);
// A whole text of digits, with an optional sign when `sign` ("+5", "-5"),
// in lo..hi; nothing for anything else (blanks, "+-5", an empty text).
std::optional<int64_t> ParseWhole(std::string_view s, int64_t lo, int64_t hi, bool sign = true);

}  // namespace kv
