/*
 * Stateless text helpers for both directions of a modem dialogue. DialCommand and ModemStringSent
 * shape what goes out, and ReplyAfterEcho expects its second argument in that sent form, with real
 * CRs, so that it can cut the echo off before a result is read. The other functions pull one fact
 * each out of a text.
 */
#include "session/modem_text.h"

#include <cctype>

namespace kv {

std::string TrimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::string UpperCase(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string ControlCharIn(std::string_view text) {
  for (char ch : text) {
    // Masking comes first, so 0x8D counts as 0x0D; adding '@' (0x40) then gives 'M', shown as
    // "^M".
    unsigned char c = static_cast<unsigned char>(ch) & 0x7F;
    if (c == 0x7F) return "^?";
    if (c < 0x20) return std::string{'^', static_cast<char>(c + '@')};
  }
  return {};
}

std::string DialCommand(std::string_view dialPrefix, bool toneDial) {
  std::string prefix = TrimBlanks(dialPrefix);
  if (prefix.empty()) prefix = "AT";
  else if (UpperCase(prefix).find("AT") == std::string::npos) prefix = "AT" + prefix;
  return prefix + (toneDial ? "DT" : "DP");
}

std::string ModemStringSent(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '~') continue;
    out += c == '|' ? '\r' : c;
  }
  return out;
}

std::string ReplyAfterEcho(std::string_view reply, std::string_view sent) {
  // The echo of the last line of what was sent, without its CR.
  std::string line(sent);
  while (!line.empty() && line.back() == '\r') line.pop_back();
  size_t cr = line.rfind('\r');
  if (cr != std::string::npos) line.erase(0, cr + 1);
  // An empty search text would match at the very end of the reply and discard all of it.
  if (line.empty()) return std::string(reply);
  std::string upperReply = UpperCase(reply);
  // The last match wins, in any letter case. UpperCase keeps the length, so the position also fits
  // the original reply.
  size_t at = upperReply.rfind(UpperCase(line));
  if (at == std::string::npos) return std::string(reply);
  return std::string(reply.substr(at + line.size()));
}

std::string BusyReplyText(std::string_view reply) {
  size_t at = reply.find("BUSY");
  if (at == std::string_view::npos) at = reply.find("NO ");
  std::string text(at == std::string_view::npos ? reply : reply.substr(at));
  size_t cr = text.find('\r');
  if (cr != std::string::npos) text.erase(cr);
  return text;
}

std::optional<int32_t> ConnectCps(std::string_view connectLine) {
  size_t b = 0, e = connectLine.size();
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (b < e && !digit(connectLine[b])) ++b;
  while (e > b && !digit(connectLine[e - 1])) --e;
  // Five characters at most keep the sum below within 99999, far inside int32_t.
  if (b == e || e - b > 5) return std::nullopt;
  int32_t n = 0;
  for (size_t i = b; i < e; ++i) {
    // Only the ends were trimmed: "12/34" gets this far and is rejected at the slash.
    if (!digit(connectLine[i])) return std::nullopt;
    n = n * 10 + (connectLine[i] - '0');
  }
  if (n > 65535) return std::nullopt;
  return n / 10;
}

}  // namespace kv
