/*
 * Reads forum definitions from a text file into ForumSpec records and checks them on the way. An
 * [ID] line completes the forum before it and opens a new one, and the lines after it fill the
 * last record in the list: section, library, counts and announcement lines as words, the rest as
 * key = value through Setting. The first bad line stops the load with an error, while texts that
 * merely look like a prompt add a warning. The word splitter, the one-line test and the lookup by
 * id are also offered to other callers.
 */
#include "tools/hostsim/forum_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

// Splits a line into words; a word in double quotes keeps its blanks and
// takes the escapes of ParseValue. False on a quote left open or bad escapes.
bool Words(const std::string& line, std::vector<std::string>& out) {
  // Words are appended to out, which is not cleared first; on a failure it keeps those already
  // read.
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    // A "#" starts a comment only where a word would begin: A#1 stays one word.
    if (line[i] == '#') break;
    size_t start = i;
    if (line[i] == '"') {
      // A backslash skips the character after it, so an escaped quote does not end the word.
      for (++i; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\') ++i;
      if (i >= line.size()) return false;
      ++i;
      std::string value;
      // The quotes are passed along, because ParseValue recognises a quoted text by them.
      if (!ParseValue(line.substr(start, i - start), value)) return false;
      out.push_back(value);
      continue;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    out.push_back(line.substr(start, i - start));
  }
  return true;
}

// Ignores case and leaves out as it was when the word is neither.
bool YesNo(const std::string& v, bool& out) {
  std::string u = Upper(v);
  if (u == "YES") out = true;
  else if (u == "NO") out = false;
  else return false;
  return true;
}

// What the service sends must be 7-bit text of one line: the navigator
// reads 7 bits and the service ends its lines itself.
bool OneLine(const std::string& v) {
  // The cast matters where char is signed: a byte of 0x80 or more would be negative there and pass
  // the comparison.
  return std::none_of(v.begin(), v.end(), [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || c == '\r' || c == '\n';
  });
}

// Unlike OneLine this lets CR and LF through, which an entry prompt may contain.
bool SevenBit(const std::string& v) {
  return std::none_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Texts the forum entry waits for: an entry text holding one would end a
// wait early.
constexpr const char* kEntryPrompts[] = {"Forum !", "Messages !", "choice !", "Press <CR>", "<CR> for more :",
                                         "News Flash", "Greetings, SYSOP", "Section(s)", "You have",
                                         "Welcome to ", "% ", "? ", "MORE !"};

// Looks for each prompt as a case-sensitive part of the text and adds one warning per match: "100%
// free" is reported for "% ". The load goes on regardless.
void WarnAboutEntryText(const ForumSpec& f, const std::string& what, const std::string& text,
                        std::vector<std::string>* warnings) {
  if (!warnings) return;
  for (const char* p : kEntryPrompts)
    if (text.find(p) != std::string::npos)
      warnings->push_back("forum " + f.id + ": " + what + " contains \"" + p +
                          "\", which a navigator entering the forum takes for a prompt");
}

// Works on the last element of forums_, which is the forum being read once open_ is set. Forums
// are added straight to the caller's list, so those read before an error remain in it.
class ForumParser : public FixtureParser {
 public:
  ForumParser(const std::string& path, std::vector<ForumSpec>& forums, std::string& error,
              std::vector<std::string>* warnings)
      : FixtureParser(path, error), forums_(forums), warnings_(warnings) {}

  // A forum is checked when the next one begins, so the last one needs this extra Finish.
  bool Run() { return Walk() && Finish(); }

 private:
  bool Line(const std::string& t) override {
    if (t[0] == '[') {
      // Has to come before the push_back below, since Finish looks at the last forum in the list.
      if (!Finish()) return false;
      if (t.back() != ']' || t.size() < 3) return Fail("a forum begins with [ID]");
      std::string id = Upper(TrimSpace(t.substr(1, t.size() - 2)));
      // A colon in an id could not be reached by GO, which splits its target at the first one.
      if (id.empty() || id.find_first_of(" :;/") != std::string::npos || !SevenBit(id))
        return Fail("a forum id is one word without \":\", \";\" or \"/\"");
      // Ids are stored in upper case, so [ibmnet] after [IBMNET] is a duplicate.
      if (FindForumSpec(forums_, id)) return Fail("forum " + id + " is defined twice");
      forums_.push_back(ForumSpec{});
      forums_.back().id = id;
      // Stands in until a title line replaces it.
      forums_.back().title = id;
      open_ = true;
      return true;
    }
    if (!open_) return Fail("a setting before the first [FORUM]");
    ForumSpec& f = forums_.back();
    std::vector<std::string> w;
    // Runs over settings too, so a bare value with an unclosed quote at the start of a word is
    // refused here, before its key is looked at.
    if (!Words(t, w)) return Fail("malformed quoted text");
    std::string kind = w.empty() ? "" : Upper(w[0]);
    // These kinds are matched in any case and before the "=" is sought, whereas the keys of
    // settings must be in lower case.
    if (kind == "SECTION" || kind == "LIBRARY") return NamedNumber(kind == "SECTION" ? f.sections : f.libraries, w);
    if (kind == "COUNTS") return Counts(f, w);
    if (kind == "ANNOUNCEMENT") return Announcement(f, w);
    // Splits at the first "=", so a value may contain more of them.
    size_t eq = t.find('=');
    if (eq == std::string::npos) return Fail("expected key = value, or a section, library, counts or announcement line");
    std::string key = TrimSpace(t.substr(0, eq));
    std::string value;
    if (!ParseValue(t.substr(eq + 1), value)) return Fail("malformed quoted text");
    return Setting(f, key, value);
  }

  bool Setting(ForumSpec& f, const std::string& key, const std::string& value) {
    // The entry prompt is sent as it stands and may hold line ends; the other values must fit on
    // one line.
    if (key != "entry_prompt" && !OneLine(value)) return Fail(key + " is one line of 7-bit text");
    if (!SevenBit(value)) return Fail(key + " is 7-bit text");
    int n = 0;
    if (key == "title") f.title = value;
    else if (key == "version") f.version = value;
    else if (key == "member") {
      if (!YesNo(value, f.member)) return Fail("member is yes or no");
    } else if (key == "join") {
      std::string v = Upper(value);
      if (v == "PRESS") f.join = ForumSpec::Join::Press;
      else if (v == "PAGES") f.join = ForumSpec::Join::Pages;
      else if (v == "PROMPT") f.join = ForumSpec::Join::Prompt;
      else if (v == "MANUAL") f.join = ForumSpec::Join::Manual;
      else return Fail("join is press, pages, prompt or manual");
    } else if (key == "pages") {
      // ParseDecimal checks the upper bound alone, so 0 is ruled out here.
      if (!ParseDecimal(value, 50, n) || n < 1) return Fail("pages is a number from 1 to 50");
      f.pages = n;
    } else if (key == "sysop") {
      if (!YesNo(value, f.sysop)) return Fail("sysop is yes or no");
    } else if (key == "mode") {
      std::string v = Upper(value);
      if (v == "COMMAND") f.menuMode = false;
      else if (v == "MENU") f.menuMode = true;
      else return Fail("mode is command or menu");
    } else if (key == "prompt_char") {
      // The words BEL and NONE may be in any case, but a single character is taken from value and
      // keeps its own.
      std::string v = Upper(value);
      if (v == "BEL") f.promptChar = "\a";
      else if (v == "NONE") f.promptChar.clear();
      else if (value.size() == 1) f.promptChar = value;
      else return Fail("prompt_char is BEL, NONE or one character");
    } else if (key == "name") f.name = value;
    else if (key == "name_change") {
      if (!YesNo(value, f.nameChange)) return Fail("name_change is yes or no");
    } else if (key == "selected") {
      // Set even for an empty list, so the welcome then shows a "Section(s):" line with nothing
      // after it. A second selected line replaces the first.
      f.showsSelection = true;
      f.selected.clear();
      std::vector<std::string> w;
      Words(value, w);
      for (const std::string& s : w) {
        if (!ParseDecimal(s, 99, n)) return Fail("selected lists section numbers from 0 to 99");
        f.selected.push_back(n);
      }
    } else if (key == "waiting") {
      if (!ParseDecimal(value, 9999, n)) return Fail("waiting is a number from 0 to 9999");
      f.waiting = n;
    } else if (key == "welcome") {
      // Each welcome line adds to the ones before it, as notice lines do, while a repeated title
      // or news line replaces the earlier text.
      f.welcome.push_back(value);
      WarnAboutEntryText(f, "a welcome line", value, warnings_);
    } else if (key == "notice") {
      f.notice.push_back(value);
    } else if (key == "news") {
      f.news = value;
      WarnAboutEntryText(f, "the news line", value, warnings_);
    } else if (key == "entry_prompt") f.entryPrompt = value;
    else if (key == "go") {
      std::string v = Upper(value);
      if (v == "OK") f.go = ForumSpec::Go::Ok;
      else if (v == "UNAVAILABLE") f.go = ForumSpec::Go::Unavailable;
      else if (v == "UNRECOGNIZED") f.go = ForumSpec::Go::Unrecognized;
      else if (v == "EMPTY") f.go = ForumSpec::Go::Empty;
      else if (v == "ERROR") f.go = ForumSpec::Go::Error;
      else return Fail("go is ok, unavailable, unrecognized, empty or error");
    } else if (key == "go_error") f.goError = value;
    else if (key == "go_busy" || key == "go_pages" || key == "arrival_busy") {
      if (!ParseDecimal(value, 50, n)) return Fail(key + " is a number from 0 to 50");
      (key == "go_busy" ? f.goBusy : key == "go_pages" ? f.goPages : f.arrivalBusy) = n;
    } else if (key == "arrival_error") f.arrivalError = value;
    else if (key == "numbers") {
      // ParseDecimal takes no blanks, so 100-200 is accepted and 100 - 200 is not. The range
      // begins at 1 or later because the editor reads a firstNumber of 0 as no range.
      size_t dash = value.find('-');
      int64_t first = 0, last = 0;
      if (dash == std::string::npos || !ParseDecimal(value.substr(0, dash), 99999999, first) ||
          !ParseDecimal(value.substr(dash + 1), 99999999, last) || first < 1 || last < first)
        return Fail("numbers is FIRST-LAST, from 1 to 99999999");
      f.firstNumber = first;
      // The editor also numbers new messages from here: a range ending at 200 makes the first one
      // posted #201.
      f.lastNumber = last;
    } else if (key == "compose") {
      if (!YesNo(value, f.compose)) return Fail("compose is yes or no");
    } else if (key == "size_limit") {
      int64_t v = 0;
      // 0 is accepted and means no limit to the editor.
      if (!ParseDecimal(value, 1000000, v)) return Fail("size_limit is a number of characters up to 1000000");
      f.sizeLimit = v;
    } else return Fail("unknown forum setting \"" + key + "\"");
    return true;
  }

  // section N "name" / library N "name"
  bool NamedNumber(std::vector<ForumSection>& list, const std::vector<std::string>& w) {
    int n = 0;
    // Exactly three words are needed, so a name with blanks has to be quoted.
    if (w.size() != 3 || !ParseDecimal(w[1], 999, n)) return Fail("expected: " + w[0] + " NUMBER \"NAME\"");
    if (!OneLine(w[2])) return Fail("a name is one line of 7-bit text");
    // Duplicates are sought in the given list alone: section 3 and library 3 can stand side by
    // side.
    for (const ForumSection& s : list)
      if (s.number == n) return Fail(w[0] + " " + w[1] + " is defined twice");
    list.push_back(ForumSection{n, w[2]});
    return true;
  }

  // counts SECTION day|week TEXT ["NAME"]
  bool Counts(ForumSpec& f, const std::vector<std::string>& w) {
    ForumCounts c;
    // Guarded because the line may be too short; the empty word then fails the test below.
    std::string which = w.size() > 2 ? Upper(w[2]) : "";
    if (w.size() < 4 || w.size() > 5 || !ParseDecimal(w[1], 99, c.section) || (which != "DAY" && which != "WEEK"))
      return Fail("expected: counts SECTION day|week FIRST/SECOND [\"NAME\"]");
    c.day = which == "DAY";
    c.counts = w[3];
    if (!OneLine(c.counts) || c.counts.find_first_of("()") != std::string::npos)
      return Fail("the counts are one word without parentheses");
    if (w.size() == 5) {
      if (!OneLine(w[4])) return Fail("a name is one line of 7-bit text");
      c.name = w[4];
      // A name on the counts line itself frees it from needing a section line, which Finish would
      // otherwise demand.
      c.ownName = true;
    }
    f.counts.push_back(c);
    return true;
  }

  // announcement N "text": one line of announcement N each time.
  bool Announcement(ForumSpec& f, const std::vector<std::string>& w) {
    int n = 0;
    if (w.size() != 3 || !ParseDecimal(w[1], 9999, n)) return Fail("expected: announcement NUMBER \"TEXT\"");
    if (!OneLine(w[2])) return Fail("an announcement line is one line of 7-bit text");
    // A number seen before gets a further line, so two lines for announcement 5 make one
    // announcement of two lines.
    auto it = std::find_if(f.announcements.begin(), f.announcements.end(),
                           [n](const ForumAnnouncement& a) { return a.number == n; });
    if (it == f.announcements.end()) {
      f.announcements.push_back(ForumAnnouncement{n, {}});
      // push_back may move the elements and invalidate the iterator, so it is taken anew.
      it = f.announcements.end() - 1;
    }
    it->lines.push_back(w[2]);
    return true;
  }

  // Checks the forum just read as a whole.
  bool Finish() {
    // Nothing to check before the first [ID] line or in a file that defines no forum.
    if (!open_) return true;
    const ForumSpec& f = forums_.back();
    // Left to the end of the forum so that a counts line may stand before the section line it
    // refers to.
    for (const ForumCounts& c : f.counts) {
      bool known = c.ownName || std::any_of(f.sections.begin(), f.sections.end(),
                                            [&](const ForumSection& s) { return s.number == c.section; });
      if (!known) return Fail("forum " + f.id + ": counts for section " + std::to_string(c.section) +
                              ", which has no section line and no name of its own");
    }
    // Checked here, when the title is final, so the id used as default is covered as well.
    WarnAboutEntryText(f, "the title", f.title, warnings_);
    return true;
  }

  std::vector<ForumSpec>& forums_;
  std::vector<std::string>* warnings_;
  // True from the first [ID] line on; it is not reset between forums.
  bool open_ = false;
};

}  // namespace

bool SplitQuotedWords(const std::string& line, std::vector<std::string>& out) { return Words(line, out); }

bool FixtureOneLine(const std::string& text) { return OneLine(text); }

// Takes id in any case but expects the stored ids in upper case, as the parser writes them. The
// pointer is good until the list changes; nullptr means no such forum.
const ForumSpec* FindForumSpec(const std::vector<ForumSpec>& forums, const std::string& id) {
  std::string u = Upper(id);
  for (const ForumSpec& f : forums)
    if (f.id == u) return &f;
  return nullptr;
}

bool LoadForumFixture(const std::string& path, std::vector<ForumSpec>& forums, std::string& error,
                      std::vector<std::string>* warnings) {
  return ForumParser(path, forums, error, warnings).Run();
}

}  // namespace kv::hostsim
