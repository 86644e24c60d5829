/*
 * Reads messages.txt block by block into data the caller owns: messages go into the forum named by
 * the last header, titles and texts into the What's New list. Line keeps the current block in
 * forum_ and whatsNew_ and hands message lines to Message. The forums have to be loaded first,
 * since a block for an unknown forum is an error. Results are stored as lines are read, so a
 * failed load keeps what came before the bad line.
 */
#include "tools/hostsim/message_fixture.h"

#include <cstdint>

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/forum_fixture.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

class MessageParser : public FixtureParser {
 public:
  MessageParser(const std::string& path, std::vector<ForumSpec>& forums, std::vector<WhatsNewItem>& items,
                std::string& error)
      : FixtureParser(path, error), forums_(forums), items_(items) {}

  bool Run() { return Walk(); }

 private:
  bool Line(const std::string& t) override {
    // t must not be empty, as its first character is read unchecked.
    if (t[0] == '[') {
      // The shortest header is three characters, such as [A]; [] is refused.
      if (t.back() != ']' || t.size() < 3) return Fail("a block begins with [FORUM] or [WHATSNEW]");
      std::string id = Upper(TrimSpace(t.substr(1, t.size() - 2)));
      whatsNew_ = id == "WHATSNEW";
      forum_ = nullptr;
      if (whatsNew_) return true;
      // The name was upper-cased, so [general] finds the id GENERAL. forum_ points into the
      // vector, which must not grow while the parser runs.
      for (ForumSpec& f : forums_)
        if (f.id == id) forum_ = &f;
      if (!forum_) return Fail("messages for forum " + id + ", which forums.txt does not define");
      return true;
    }
    std::vector<std::string> w;
    if (!SplitQuotedWords(t, w) || w.empty()) return Fail("malformed quoted text");
    for (const std::string& word : w)
      if (!FixtureOneLine(word)) return Fail("a text is one line of 7-bit text");
    std::string kind = Upper(w[0]);
    if (whatsNew_) {
      if (kind == "ITEM" && w.size() == 2) {
        items_.push_back(WhatsNewItem{w[1], {}});
        return true;
      }
      // A text joins the last item in the list, so one has to exist.
      if (kind == "TEXT" && w.size() == 2 && !items_.empty()) {
        items_.back().lines.push_back(w[1]);
        return true;
      }
      return Fail("expected: item \"TITLE\", or text \"LINE\" after an item");
    }
    if (!forum_) return Fail("a line before the first [FORUM] or [WHATSNEW]");
    if (kind == "HIGH") {
      if (w.size() != 2 || !ParseDecimal(w[1], 9999999, forum_->highMessage)) return Fail("expected: high NUMBER");
      return true;
    }
    if (kind == "BODY") {
      if (w.size() != 2 || forum_->messages.empty()) return Fail("expected: body \"LINE\" after a message");
      forum_->messages.back().body.push_back(w[1]);
      return true;
    }
    if (kind == "MESSAGE") return Message(w);
    return Fail("expected a message, body or high line");
  }

  // message N section S from "A" to "B" subject "C" [age D] [replies R]
  //         [waiting] [held] [received]
  bool Message(const std::vector<std::string>& w) {
    MessageSpec m;
    if (w.size() < 2 || !ParseDecimal(w[1], 9999999, m.number) || m.number < 1)
      return Fail("a message begins: message NUMBER");
    // Numbers are unique within a forum, not across forums; lookups by number depend on it.
    for (const MessageSpec& other : forum_->messages)
      if (other.number == m.number) return Fail("message " + w[1] + " is defined twice");
    // Marks stand alone and are tested first, so one may end the line; the other keywords need a
    // next word, which ++i skips. In "section 3 held", i moves onto 3 and the loop then onto held.
    // A number out of range falls through to the last error.
    for (size_t i = 2; i < w.size(); ++i) {
      std::string key = Upper(w[i]);
      if (key == "WAITING") m.waiting = true;
      else if (key == "HELD") m.held = true;
      else if (key == "RECEIVED") m.received = true;
      else if (i + 1 >= w.size()) return Fail("message " + w[1] + ": \"" + w[i] + "\" needs a value");
      else if (key == "SECTION" && ParseDecimal(w[i + 1], 999, m.section)) ++i;
      else if (key == "AGE" && ParseDecimal(w[i + 1], 99999, m.ageDays)) ++i;
      else if (key == "REPLIES" && ParseDecimal(w[i + 1], 9999, m.replies)) ++i;
      else if (key == "FROM") m.from = w[++i];
      else if (key == "TO") m.to = w[++i];
      else if (key == "SUBJECT") m.subject = w[++i];
      else return Fail("message " + w[1] + ": unknown or malformed \"" + w[i] + "\"");
    }
    // Added once the whole line has parsed, so a malformed one leaves no half-filled message.
    forum_->messages.push_back(m);
    return true;
  }

  std::vector<ForumSpec>& forums_;
  std::vector<WhatsNewItem>& items_;
  ForumSpec* forum_ = nullptr;
  bool whatsNew_ = false;
};

}  // namespace

bool LoadMessageFixture(const std::string& path, std::vector<ForumSpec>& forums, std::vector<WhatsNewItem>& items,
                        std::string& error) {
  return MessageParser(path, forums, items, error).Run();
}

}  // namespace kv::hostsim
