#include "tools/hostsim/mail_fixture.h"

#include <algorithm>

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

// What the service sends is 7-bit text of one line (a binary letter's data
// excepted).
bool OneLine(const std::string& v) {
  return std::none_of(v.begin(), v.end(), [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || c == '\r' || c == '\n';
  });
}

}  // namespace

bool LoadMailFixture(const std::string& path, MailSpec& mail, std::string& error) {
  std::vector<std::string> lines;
  if (!ReadFixtureLines(path, lines)) return true;
  int n = 0;
  auto fail = [&](const std::string& what) {
    error = path + ":" + std::to_string(n) + ": " + what;
    return false;
  };
  MailLetter* letter = nullptr;
  for (const std::string& raw : lines) {
    ++n;
    std::string t = TrimSpace(raw);
    if (t.empty() || t[0] == '#') continue;
    if (t[0] == '[') {
      if (t.back() != ']' || t.size() < 3) return fail("a letter begins with [USERID]");
      mail.letters.push_back(MailLetter{});
      letter = &mail.letters.back();
      letter->to = TrimSpace(t.substr(1, t.size() - 2));
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) return fail("key = value expected");
    std::string key = TrimSpace(t.substr(0, eq));
    std::string value;
    if (!ParseValue(TrimSpace(t.substr(eq + 1)), value)) return fail("malformed value");
    if (!letter) {
      if (key == "unknown") {
        mail.unknown.push_back(Upper(value));
      } else if (key == "available") {
        std::string a = Upper(value);
        if (a != "YES" && a != "NO") return fail("available is yes or no");
        mail.unavailable = a == "NO";
      } else if (key == "mode") {
        std::string m = Upper(value);
        if (m != "MENU" && m != "COMMAND") return fail("mode is menu or command");
        mail.menuMode = m == "MENU";
      } else {
        return fail("unknown setting \"" + key + "\" before the first letter");
      }
      continue;
    }
    if (key == "data") {
      letter->data += value;
      continue;
    }
    if (!OneLine(value)) return fail("a letter's texts are one line of 7-bit text each");
    if (key == "kind") {
      std::string k = Upper(value);
      if (k != "TEXT" && k != "BINARY") return fail("kind is text or binary");
      letter->binary = k == "BINARY";
    } else if (key == "from") {
      letter->from = value;
    } else if (key == "subject") {
      letter->subject = value;
    } else if (key == "date") {
      letter->date = value;
    } else if (key == "download") {
      std::string d = Upper(value);
      if (d != "OK" && d != "REFUSED") return fail("download is ok or refused");
      letter->downloadRefused = d == "REFUSED";
    } else if (key == "line") {
      letter->lines.push_back(value);
    } else {
      return fail("unknown letter setting \"" + key + "\"");
    }
  }
  return true;
}

}  // namespace kv::hostsim
