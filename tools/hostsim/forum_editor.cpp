/*
 * Lets a caller write messages into a forum and send mail, with everything kept in memory. COMP
 * and REPLY reset the session's EditorSession and switch the area to the editor; from there the
 * line filter collects text until /POST turns it into a BoardMessage or /EXIT sets it aside for a
 * later MAIL. The editor's state belongs to the session, while messages, mail and number counters
 * sit in the world's ForumBoard. Beside this a byte tap counts what the terminal sends, so that a
 * fault can cut the line at a chosen byte.
 */
#include "tools/hostsim/forum_editor.h"

#include <algorithm>
#include <optional>

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/forums.h"
#include "tools/hostsim/message_fixture.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

// The service keeps this much of a subject.
constexpr size_t kSubjectMax = 24;

// Used twice: as the answer that opens the editor and as the prompt of the editor's area.
const char* const kReadyText = "Enter message text (/POST or /EXIT when done)\r\n";

// The editor of one session.
struct EditorSession {
  // Once set, typed text is dropped and ABORT is the one way out; opening or closing the editor
  // clears it.
  bool overLimit = false;
  int64_t replyTo = 0;
  std::vector<std::string> text;
  // Characters of the text so far plus 2 for each line's end, the figure held against the forum's
  // sizeLimit.
  int64_t size = 0;
  // After /EXIT: the text MAIL sends.
  bool kept = false;
  // Means something only while kept is set; sending it or opening the editor again empties it.
  std::vector<std::string> keptText;
  // The bytes of the upload, for its fault point.
  bool uploading = false;
  // Counted for each line, even before an upload begins, because the line that opens the editor is
  // charged afterwards.
  int64_t lineBytes = 0;
  // Puts off the reset of lineBytes to the next line's first byte, so the count is still there
  // when the finished line is handled.
  bool afterCr = false;
  bool cut = false;  // the line dropped at a byte: nothing after it arrives
};

EditorSession& Editor(Session& s) { return s.state().Get<EditorSession>(); }
ForumBoard& Board(Session& s) { return s.world().state.Get<ForumBoard>(); }
// Needs a current forum, since the pointer is not checked. Arrive sets it before it sets the forum
// area, for which the commands here are registered.
const ForumSpec& Forum(Session& s) { return *CurrentForumSpec(s); }

// A number as typed: one to eight digits, leading zeros counted.
bool Digits(const std::string& t, int& n) { return t.size() <= 8 && ParseDecimal(t, 99999999, n); }

// The pointer reaches into the board's list and may dangle after the next push_back, so Post
// copies what it needs before it appends.
const BoardMessage* Posted(Session& s, int64_t number) {
  const std::vector<BoardMessage>& list = Board(s).posts[Forum(s).id];
  for (const BoardMessage& m : list)
    if (m.number == number) return &m;
  return nullptr;
}

// A message of the forum's messages (messages.txt).
const MessageSpec* Stored(Session& s, int64_t number) {
  for (const MessageSpec& m : Forum(s).messages)
    if (m.number == number) return &m;
  return nullptr;
}

// A number inside the forum's range counts as existing even with no message behind it: with a
// range of 100 to 200, REPLY 150 is accepted. A firstNumber of 0 means there is no range.
bool Known(Session& s, int64_t number) {
  const ForumSpec& f = Forum(s);
  return (f.firstNumber > 0 && number >= f.firstNumber && number <= f.lastNumber) || Posted(s, number) ||
         Stored(s, number);
}

// emplace inserts only the first time, so numbering starts just after the range and then runs on:
// a lastNumber of 200 gives 201, then 202.
int64_t NextNumber(Session& s) {
  const ForumSpec& f = Forum(s);
  auto [it, made] = Board(s).nextNumber.emplace(f.id, f.lastNumber + 1);
  return it->second++;
}

std::string UserName(Session& s) {
  const ForumUser& u = UserOf(s, Forum(s));
  if (!u.name.empty()) return u.name;
  return s.account() ? s.account()->userId : "";
}

// The fault point of the upload's bytes. The line that opens the editor
// counts from its first byte, though the service knows what it is only at
// its end.
void CountUpload(Session& s, int64_t bytes) {
  EditorSession& e = Editor(s);
  // The point is passed once for each byte, so a fault's occurrence is a byte position; counting
  // ends when the drop fires.
  for (int64_t i = 0; i < bytes && !e.cut; ++i)
    if (s.PassPoint("upload-byte").drop) e.cut = true;
}

// The byte that triggers the drop still returns true; from the next one on, cut makes the tap
// return false.
bool Tap(Session& s, uint8_t c) {
  EditorSession& e = Editor(s);
  if (e.cut) return false;
  if (e.afterCr) {
    e.lineBytes = 0;
    e.afterCr = false;
  }
  ++e.lineBytes;
  if (c == '\r') e.afterCr = true;
  if (e.uploading) CountUpload(s, 1);
  return true;
}

// Charges the whole opening line at once, as its bytes went by before it was known to be a
// command: "COMP" and its CR pass the point five times. Later commands return early because Tap
// already counts them.
void BeginUpload(Session& s) {
  EditorSession& e = Editor(s);
  if (e.uploading) return;
  e.uploading = true;
  CountUpload(s, e.lineBytes);
}

// Starts from a clean state, which also discards text that an earlier /EXIT kept for MAIL.
void OpenEditor(Session& s, int64_t replyTo, const std::string& before) {
  EditorSession& e = Editor(s);
  e.overLimit = false;
  e.replyTo = replyTo;
  e.text.clear();
  e.size = 0;
  e.kept = false;
  e.keptText.clear();
  s.SetArea(kForumEditorArea);
  s.Answer("\r\n" + before + kReadyText);
}

// Has to run before Prompt, or the prompt would still be the editor's. The collected text stays
// until OpenEditor clears it.
void CloseEditor(Session& s) {
  Editor(s).overLimit = false;
  s.SetArea(kForumArea);
}

void Compose(Session& s, const std::string& args) {
  BeginUpload(s);
  if (!Trim(args).empty()) {
    s.Refuse("COMP \"" + args + "\": COMP takes nothing after it", "% Invalid command\r\n");
    return;
  }
  // Closes the forum to new messages alone; REPLY does not look at this setting.
  if (!Forum(s).compose) {
    s.Event("forum " + Forum(s).id + ": COMP refused: the forum takes no new messages");
    s.Answer("\r\n% New messages are not taken here\r\n");
    s.Prompt();
    return;
  }
  OpenEditor(s, 0, "");
}

void Reply(Session& s, const std::string& args) {
  BeginUpload(s);
  std::string n = Trim(args);
  int number = 0;
  if (!Digits(n, number)) {
    s.Refuse("REPLY \"" + args + "\": no message number", "% Invalid message number\r\n");
    return;
  }
  if (!Known(s, number)) {
    s.Event("forum " + Forum(s).id + ": REPLY " + n + " refused: no such message");
    s.Answer("\r\n% No such message: " + n + "\r\n");
    s.Prompt();
    return;
  }
  OpenEditor(s, number, "Replying to #" + std::to_string(number) + "\r\n");
}

// The words after /POST and MAIL: PRI, TO:"...", SUB:"...", SEC:n.
struct PostWords {
  bool privately = false;
  std::optional<std::string> to, subject, section;
  std::string bad;  // the first word it does not know
};

// Reads words from left to right and stops at the first it does not know. PRI TO:"J B" SEC:4 gives
// privately, to = J B and section = 4. A word given twice keeps its last value.
PostWords ParsePostWords(const std::string& text) {
  PostWords w;
  size_t i = 0;
  while (i < text.size() && w.bad.empty()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t start = i;
    // Four characters cover TO: with its opening quote but SUB: without one, hence the offsets 3
    // and 4 below. An unquoted name or subject falls through to the plain words and ends up in
    // bad.
    std::string upper = Upper(text.substr(i, 4));
    std::optional<std::string>* quoted = upper.rfind("TO:\"", 0) == 0 ? &w.to : upper == "SUB:" ? &w.subject : nullptr;
    size_t open = quoted == &w.to ? i + 3 : i + 4;
    if (quoted && open < text.size() && text[open] == '"') {
      size_t close = text.find('"', open + 1);
      if (close == std::string::npos) {
        w.bad = text.substr(start);
        break;
      }
      *quoted = text.substr(open + 1, close - open - 1);
      i = close + 1;
      continue;
    }
    while (i < text.size() && text[i] != ' ') ++i;
    std::string word = Upper(text.substr(start, i - start));
    if (word == "PRI" || word == "/PRI" || word == "PRIVATE" || word == "/PRIVATE") w.privately = true;
    else if (word.rfind("SEC:", 0) == 0) w.section = word.substr(4);
    else w.bad = text.substr(start, i - start);
  }
  return w;
}

// Too long a subject is logged as an error but does not stop the message; the first 24 characters
// are used.
std::string Subject(Session& s, const std::string& subject) {
  if (subject.size() <= kSubjectMax) return subject;
  s.world().transcript.Error("subject \"" + subject + "\" is longer than " + std::to_string(kSubjectMax) +
                             " characters: the service keeps " + std::to_string(kSubjectMax));
  return subject.substr(0, kSubjectMax);
}

// A refusal inside the editor: the editor stays open.
void EditorRefuses(Session& s, const std::string& why, const std::string& answer) {
  s.world().transcript.Error("editor: " + why);
  s.AnswerNow(answer);
}

// Each refusal returns before NextNumber and CloseEditor, so a refused /POST uses up no number and
// the text stays for another try.
void Post(Session& s, const std::string& args) {
  EditorSession& e = Editor(s);
  const ForumSpec& f = Forum(s);
  PostWords w = ParsePostWords(args);
  if (!w.bad.empty()) return EditorRefuses(s, "/POST option \"" + w.bad + "\"", "% Invalid option: " + w.bad + "\r\n");
  BoardMessage m;
  m.from = UserName(s);
  m.privately = w.privately;
  m.replyTo = e.replyTo;
  m.text = e.text;
  // A reply takes addressee, subject and section from the message it answers; words that name them
  // are logged and otherwise ignored.
  if (e.replyTo) {
    if (w.to || w.subject || w.section)
      s.world().transcript.Error("editor: /POST of a reply names TO:, SUB: or SEC:, which a reply takes from #" +
                                 std::to_string(e.replyTo));
    const int firstSection = f.sections.empty() ? 0 : f.sections.front().number;
    if (const BoardMessage* posted = Posted(s, e.replyTo)) {
      m.to = posted->from;
      m.subject = posted->subject;
      m.section = posted->section;
    } else if (const MessageSpec* stored = Stored(s, e.replyTo)) {
      m.to = stored->from;
      m.subject = stored->subject.substr(0, kSubjectMax);
      m.section = stored->section;
    } else {
      // The number is known from the forum's range alone, so there is no author to address and the
      // number itself serves as subject.
      m.subject = "#" + std::to_string(e.replyTo);
      m.section = firstSection;
    }
  } else {
    if (!w.subject || Trim(*w.subject).empty())
      return EditorRefuses(s, "/POST of a new message without SUB:", "% A subject is needed\r\n");
    m.subject = Subject(s, *w.subject);
    m.to = w.to && !Trim(*w.to).empty() ? *w.to : "ALL";
    std::string sec = w.section ? Trim(*w.section) : "";
    if (sec.empty()) {
      m.section = f.sections.empty() ? 0 : f.sections.front().number;
    } else {
      // The section must be one the forum lists; without SEC: the first listed one is used, or 0
      // when there is none.
      int section = 0;
      bool listed = Digits(sec, section) && std::any_of(f.sections.begin(), f.sections.end(), [&](const ForumSection& x) {
                      return x.number == section;
                    });
      if (!listed) return EditorRefuses(s, "/POST to section \"" + sec + "\", which " + f.id + " does not have",
                                        "% No such section: " + sec + "\r\n");
      m.section = section;
    }
  }
  m.number = NextNumber(s);
  s.Event("forum " + f.id + ": message #" + std::to_string(m.number) + " posted" +
          (m.replyTo ? " in reply to #" + std::to_string(m.replyTo) : "") + (m.privately ? ", private" : "") +
          ", to \"" + m.to + "\", subject \"" + m.subject + "\", section " + std::to_string(m.section) + ", " +
          std::to_string(m.text.size()) + " line(s)");
  Board(s).posts[f.id].push_back(m);
  CloseEditor(s);
  s.Answer("\r\nMessage #" + std::to_string(m.number) + " posted\r\n");
  s.Prompt();
  // Passed after the message is on the board and the confirmation was answered, so a drop here
  // does not undo the post.
  s.PassPoint("post");
}

// Sets kept even when no line was typed, so a MAIL that follows is accepted with an empty text.
void Exit(Session& s) {
  EditorSession& e = Editor(s);
  e.keptText = e.text;
  e.kept = true;
  s.Event("forum " + Forum(s).id + ": editor left, " + std::to_string(e.text.size()) + " line(s) kept");
  CloseEditor(s);
  s.Answer("\r\nNothing posted; the text is kept for MAIL\r\n");
  s.Prompt();
}

// Any answer but Y or N is logged and the question put again.
void AskAbort(Session& s) {
  s.Ask("\r\nAbort this message (Y or N)? ", [](Session& s2, const std::string& line) {
    std::string a = Upper(Trim(line));
    if (a == "Y") {
      s2.Event("forum " + Forum(s2).id + ": message aborted");
      CloseEditor(s2);
      s2.Answer("\r\nMessage aborted\r\n");
      s2.Prompt();
      return;
    }
    if (a != "N") {
      s2.world().transcript.Error("editor: \"" + line + "\" where Y or N was asked");
      AskAbort(s2);
    }
    // N: the text stays, still over the limit; only ABORT leaves.
  });
}

// Every line typed while the editor is open.
bool EditorLine(Session& s, const std::string& line) {
  // Outside the editor the line is not taken, which leaves it to the forum's commands.
  if (s.area() != kForumEditorArea) return false;
  EditorSession& e = Editor(s);
  const std::string t = Upper(Trim(line));
  if (e.overLimit) {
    if (t == "ABORT") AskAbort(s);
    else if (!line.empty() && line[0] == '/')
      EditorRefuses(s, line + " after the size limit was exceeded", "% Message size limit exceeded\r\n");
    else
      s.Event("editor: text past the size limit dropped");
    return true;
  }
  if (!line.empty() && line[0] == '/') {
    // The options come from the line as typed, not from t, so names and subjects keep their case.
    if (t == "/POST" || t.rfind("/POST ", 0) == 0) Post(s, line.substr(5));
    else if (t == "/EXIT") Exit(s);
    else EditorRefuses(s, "unknown editor command \"" + line + "\"", "% Invalid editor command\r\n");
    return true;
  }
  e.text.push_back(line);
  // With a limit of 100, one line of 98 characters makes exactly 100 and fits, while 99 makes 101
  // and exceeds it. A limit of 0 switches the check off.
  e.size += static_cast<int64_t>(line.size()) + 2;
  const int64_t limit = Forum(s).sizeLimit;
  if (limit > 0 && e.size > limit) {
    e.overLimit = true;
    s.Event("forum " + Forum(s).id + ": message size limit of " + std::to_string(limit) + " exceeded");
    s.AnswerNow("% Message size limit exceeded\r\n");
  }
  return true;
}

// Shares the word parser with /POST but refuses PRI and SEC:. A missing SUB: is allowed and gives
// an empty subject.
void Mail(Session& s, const std::string& args) {
  EditorSession& e = Editor(s);
  PostWords w = ParsePostWords(args);
  if (!w.bad.empty() || !w.to || Trim(*w.to).empty() || w.privately || w.section) {
    s.Refuse("MAIL \"" + args + "\": MAIL takes TO:\"name\" and SUB:\"subject\"", "% Invalid MAIL command\r\n");
    return;
  }
  if (!e.kept) {
    s.Refuse("MAIL with no text kept from the editor", "% No message text to send\r\n");
    return;
  }
  BoardMail m;
  m.forum = Forum(s).id;
  m.to = *w.to;
  m.subject = w.subject ? Subject(s, *w.subject) : "";
  m.text = e.keptText;
  // The kept text can be sent once; a second MAIL is refused until another /EXIT.
  e.kept = false;
  e.keptText.clear();
  s.Event("forum " + m.forum + ": mail sent to \"" + m.to + "\", subject \"" + m.subject + "\", " +
          std::to_string(m.text.size()) + " line(s)");
  Board(s).mail.push_back(m);
  s.Answer("\r\nMail sent to " + m.to + "\r\n");
  s.Prompt();
  s.PassPoint("post");
}

}  // namespace

const ForumBoard* BoardOf(const StateStore& world) { return world.Find<ForumBoard>(); }

// The filter takes each line while the editor is open, so a line reading COMP or MAIL there
// becomes message text.
void RegisterForumEditor(CommandRegistry& r) {
  r.AddInputTap(Tap);
  r.AddLineFilter(EditorLine);
  r.SetAreaPrompt(kForumEditorArea, [](Session&) { return std::string(kReadyText); });
  r.Register("COMP", Compose, kForumArea);
  r.Register("REPLY", Reply, kForumArea);
  r.Register("MAIL", Mail, kForumArea);
}

}  // namespace kv::hostsim
