/*
 * Fills a MailSpec from a text file of headings and key = value lines. Settings ahead of the first
 * [USERID] heading apply to the whole mail area, and each heading opens a letter that receives the
 * settings after it. The current letter is the only parsing state, and the first line that does
 * not fit ends the load with an error.
 */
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
    // Plain char may be signed, in which case bytes from 0x80 up would be negative and slip past
    // the comparison.
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || c == '\r' || c == '\n';
  });
}

class MailParser : public FixtureParser {
 public:
  MailParser(const std::string& path, MailSpec& mail, std::string& error) : FixtureParser(path, error), mail_(mail) {}

  bool Run() { return Walk(); }

 private:
  bool Line(const std::string& t) override {
    if (t[0] == '[') {
      // The size test turns down "[]", which has no room for an id.
      if (t.back() != ']' || t.size() < 3) return Fail("a letter begins with [USERID]");
      mail_.letters.push_back(MailLetter{});
      // Appending may move the letters already stored, so the pointer is taken anew each time and
      // only ever refers to the last one.
      letter_ = &mail_.letters.back();
      letter_->to = TrimSpace(t.substr(1, t.size() - 2));
      return true;
    }
    // Splits at the first equals sign, so in "subject = a=b" the key is "subject" and the value
    // keeps its own "=".
    size_t eq = t.find('=');
    if (eq == std::string::npos) return Fail("key = value expected");
    std::string key = TrimSpace(t.substr(0, eq));
    std::string value;
    if (!ParseValue(TrimSpace(t.substr(eq + 1)), value)) return Fail("malformed value");
    return letter_ ? LetterSetting(key, value) : MailboxSetting(key, value);
  }

  bool MailboxSetting(const std::string& key, const std::string& value) {
    if (key == "unknown") {
      // Stored in upper case because the mail area raises an address before looking it up here.
      mail_.unknown.push_back(Upper(value));
    } else if (key == "available") {
      std::string a = Upper(value);
      if (a != "YES" && a != "NO") return Fail("available is yes or no");
      mail_.unavailable = a == "NO";
    } else if (key == "mode") {
      std::string m = Upper(value);
      if (m != "MENU" && m != "COMMAND") return Fail("mode is menu or command");
      mail_.menuMode = m == "MENU";
    } else {
      return Fail("unknown setting \"" + key + "\" before the first letter");
    }
    return true;
  }

  bool LetterSetting(const std::string& key, const std::string& value) {
    // Handled ahead of the text check because a file may contain any byte. Repeated data lines are
    // joined without a separator, "ab" and "cd" giving "abcd", whereas each line setting adds a
    // separate line.
    if (key == "data") {
      letter_->data += value;
      return true;
    }
    if (!OneLine(value)) return Fail("a letter's texts are one line of 7-bit text each");
    if (key == "kind") {
      std::string k = Upper(value);
      if (k != "TEXT" && k != "BINARY") return Fail("kind is text or binary");
      letter_->binary = k == "BINARY";
    } else if (key == "from") {
      letter_->from = value;
    } else if (key == "subject") {
      letter_->subject = value;
    } else if (key == "date") {
      letter_->date = value;
    } else if (key == "download") {
      std::string d = Upper(value);
      if (d != "OK" && d != "REFUSED") return Fail("download is ok or refused");
      letter_->downloadRefused = d == "REFUSED";
    } else if (key == "line") {
      letter_->lines.push_back(value);
    } else {
      return Fail("unknown letter setting \"" + key + "\"");
    }
    return true;
  }

  MailSpec& mail_;
  MailLetter* letter_ = nullptr;
};

}  // namespace

// The parser writes straight into mail, so after a failure it still holds whatever was read before
// the bad line.
bool LoadMailFixture(const std::string& path, MailSpec& mail, std::string& error) {
  return MailParser(path, mail, error).Run();
}

}  // namespace kv::hostsim
