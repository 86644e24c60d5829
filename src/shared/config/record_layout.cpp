/*
 * Turns the fields of a raw byte record into text and back, guided by a table of FieldSpec
 * entries. A caller looks a field up with FindField, prints it with FormatField and stores new
 * text with ParseField; the last two check the field against the record's size before they touch a
 * byte. EscapeText and UnescapeText are a matching pair, so a printed text, once its quotes are
 * removed, parses back to the same characters.
 */
#include "shared/config/record_layout.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace kv {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for negative values, which bytes from 80h up
    // give where char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes decimal, or hexadecimal after 0x: "0x1F" loses its prefix and gives 31. The whole text
// must be used up, so "12a" fails, as does a bare "0x", which is too short to count as a prefix
// and stops at the x. out is written only on success.
bool ParseNumber(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
  if (ec != std::errc() || p != text.data() + text.size()) return false;
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

const FieldSpec* FindField(FieldTable table, std::string_view name) {
  for (const auto& f : table) {
    if (SameName(f.name, name)) return &f;
  }
  return nullptr;
}

std::string EscapeText(std::string_view in) {
  std::string out;
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c <= 0x7E) {
      out += ch;
    } else {
      // Room for four characters and the closing NUL: byte 0Dh becomes \x0D.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// On false, out holds what was decoded before the bad escape, so a caller must drop it.
bool UnescapeText(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (i + 1 < in.size() && in[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (i + 3 < in.size() && (in[i + 1] == 'x' || in[i + 1] == 'X') && HexDigit(in[i + 2]) >= 0 &&
               HexDigit(in[i + 3]) >= 0) {
      // For "\x41" this gives 4 * 16 + 1 = 65, the letter A; the skip of 3 plus the loop's own
      // step passes all four characters.
      out += static_cast<char>(HexDigit(in[i + 2]) * 16 + HexDigit(in[i + 3]));
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

std::string FormatField(ByteView rec, const FieldSpec& f) {
  if (f.width == 0 || !FieldFits(rec.size(), f.offset, f.width)) return "(outside the record)";
  switch (f.kind) {
    case FieldKind::Flag:
    case FieldKind::Byte:
      // A flag shows its stored number too, so a nonzero value other than 1 stays visible.
      return std::to_string(rec[f.offset]);
    case FieldKind::Char: {
      std::string one(1, static_cast<char>(rec[f.offset]));
      return "'" + EscapeText(one) + "'";
    }
    case FieldKind::Word:
      return std::to_string(GetU16(rec, f.offset));
    case FieldKind::Int32:
      return std::to_string(GetI32(rec, f.offset));
    case FieldKind::Text:
      // The width counts the length byte: a string[80] field is 81 wide and holds 80 characters.
      return "\"" + EscapeText(GetPString(rec, f.offset, f.width - 1)) + "\"";
    case FieldKind::Secret:
      return rec[f.offset] == 0 ? "(empty)" : "(set)";
    case FieldKind::Raw: {
      std::string out;
      char buf[4];
      for (size_t i = 0; i < f.width; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", rec[f.offset + i]);
        out += buf;
      }
      return out;
    }
  }
  return {};
}

// Each case checks the whole value before its first write to rec, which is what keeps the record
// unchanged on failure.
bool ParseField(ByteSpan rec, const FieldSpec& f, std::string_view value, std::string& error) {
  if (f.width == 0 || !FieldFits(rec.size(), f.offset, f.width)) {
    error = "the field lies outside the record";
    return false;
  }
  int64_t n = 0;
  switch (f.kind) {
    case FieldKind::Flag:
      if (SameName(value, "on") || SameName(value, "yes") || SameName(value, "true")) {
        rec[f.offset] = 1;
        return true;
      }
      if (SameName(value, "off") || SameName(value, "no") || SameName(value, "false")) {
        rec[f.offset] = 0;
        return true;
      }
      if (value == "0" || value == "1") {
        rec[f.offset] = value == "1" ? 1 : 0;
        return true;
      }
      error = "expected 0, 1, on, off, yes, no, true or false";
      return false;
    case FieldKind::Byte:
      if (!ParseNumber(value, 0, 255, n)) {
        error = "expected a number from 0 to 255";
        return false;
      }
      rec[f.offset] = static_cast<uint8_t>(n);
      return true;
    case FieldKind::Char: {
      std::string text;
      // Unescaping first lets a control character be given as \x1B and still count as one.
      if (!UnescapeText(value, text) || text.size() != 1) {
        error = "expected one character";
        return false;
      }
      rec[f.offset] = static_cast<uint8_t>(text[0]);
      return true;
    }
    case FieldKind::Word:
      if (!ParseNumber(value, 0, 65535, n)) {
        error = "expected a number from 0 to 65535";
        return false;
      }
      PutU16(rec, f.offset, static_cast<uint16_t>(n));
      return true;
    case FieldKind::Int32:
      if (!ParseNumber(value, INT32_MIN, INT32_MAX, n)) {
        error = "expected a signed 32-bit number";
        return false;
      }
      PutI32(rec, f.offset, static_cast<int32_t>(n));
      return true;
    case FieldKind::Text: {
      std::string text;
      if (!UnescapeText(value, text)) {
        error = "malformed escape (use \\\\ or \\xNN)";
        return false;
      }
      if (!FitsPString(text, f.width - 1)) {
        error = "text longer than " + std::to_string(f.width - 1) + " characters";
        return false;
      }
      PutPString(rec, f.offset, f.width - 1, text);
      return true;
    }
    case FieldKind::Secret:
      error = "this field is set through its own command";
      return false;
    case FieldKind::Raw: {
      Bytes bytes;
      // The high digit waiting for its partner, or -1 between pairs.
      int hi = -1;
      for (char c : value) {
        // Separators may stand anywhere, so "0A 1F", "0A,1F" and "0a1f" all give the bytes 0Ah and
        // 1Fh.
        if (c == ' ' || c == ',') continue;
        int d = HexDigit(c);
        if (d < 0) {
          error = "expected hexadecimal bytes";
          return false;
        }
        if (hi < 0) {
          hi = d;
        } else {
          bytes.push_back(static_cast<uint8_t>(hi * 16 + d));
          hi = -1;
        }
      }
      // A digit still waiting here means the value had an odd number of them.
      if (hi >= 0 || bytes.size() != f.width) {
        error = "expected " + std::to_string(f.width) + " hexadecimal bytes";
        return false;
      }
      std::copy(bytes.begin(), bytes.end(), rec.begin() + static_cast<ptrdiff_t>(f.offset));
      return true;
    }
  }
  return false;
}

}  // namespace kv
