/*
 * Byte-level helpers for trimming, case, paths and numbers. The path functions all start from
 * BareName, so a dot in a directory name is never taken for the start of an extension.
 */
#include "shared/formats/text.h"

#include <charconv>
#include <cstdint>

namespace kv {

namespace {
// The cast matters where char is signed: bytes from 80h up would be negative and count as blanks.
bool IsBlankOrControl(char c) { return static_cast<uint8_t>(c) <= 0x20; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string TrimText(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

bool HasControlChar(std::string_view text) {
  for (char c : text) {
    if (static_cast<uint8_t>(c) < 0x20 && c != '\t') return true;
  }
  return false;
}

std::string_view BareName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ExtensionOf(std::string_view path) {
  std::string_view name = BareName(path);
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::string_view StemOf(std::string_view path) {
  std::string_view name = BareName(path);
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string WithExtension(std::string_view path, std::string_view ext) {
  std::string_view name = BareName(path);
  size_t dot = name.rfind('.');
  // Keeps the directory part plus the name up to its last dot: for "x/NEWS.REP" that is 10 - 8 + 4
  // = 6 characters, "x/NEWS". Without a dot the whole path is kept.
  size_t keep = path.size() - name.size() + (dot == std::string_view::npos ? name.size() : dot);
  std::string out(path.substr(0, keep));
  out += '.';
  out += ext;
  return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool AllDigits(std::string_view text) {
  // The search finds nothing in an empty text either, so that case is ruled out first.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<int64_t> ParseWhole(std::string_view s, int64_t lo, int64_t hi, bool sign) {
  if (sign && !s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    // from_chars takes a "-" but no "+", so the plus is removed by hand; without this test "+-5"
    // would then be read as -5.
    if (!s.empty() && s[0] == '-') return std::nullopt;
  }
  if (!sign && !s.empty() && s[0] == '-') return std::nullopt;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end must be reached, so "12x" is refused; a number too large for 64 bits shows up in ec.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace kv
