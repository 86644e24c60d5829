/*
 * Runs the mail dialogues as chains of callbacks: each Ask names the code that takes the next
 * line, and that code asks again, starts a transfer or returns to the prompt. What a dialogue has
 * gathered so far travels in a shared ReadRun or SentMail captured by each callback, because the
 * function that asked has already returned. Lasting state sits in MailWorld, filled from the
 * fixture once, so deletions and sent letters persist between visits. RegisterMail ties the
 * commands to their areas.
 */
#include "tools/hostsim/mail.h"

#include <algorithm>
#include <memory>

#include "tools/hostsim/forums.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

// A deleted letter is marked so until the read ends.
const std::string kDeleted = "\x01" "deleted";

std::string UserId(Session& s) { return s.account() ? s.account()->userId : std::string(); }

std::string MailPrompt(Session& s) { return "\r\nMail!" + PromptChar(s); }
std::string ActionPrompt(Session& s) { return "\r\n  Action!" + PromptChar(s); }

// The letters of the user still on the service, by their place in the world.
std::vector<size_t> Mailbox(Session& s) {
  MailWorld& w = TheMailWorld(s);
  std::vector<size_t> mine;
  // A letter marked kDeleted no longer matches its owner, so it stays hidden even if the read that
  // deleted it never reached its end. The indexes hold only until boxes is next erased from.
  for (size_t i = 0; i < w.boxes.size(); ++i)
    if (w.boxes[i].to == UserId(s)) mine.push_back(i);
  return mine;
}

std::string Describe(const MailLetter& l) { return "\"" + l.subject + "\" from " + l.from; }

std::string LetterText(const MailLetter& l) {
  std::string t = "\r\nDate:  " + l.date + "\r\nFrom:  " + l.from + "\r\nSubj:  " + l.subject + "\r\n\r\n";
  // A binary letter shows only its header and this notice; its contents go out through DOW.
  if (l.binary) return t + "% Message is Binary\r\n";
  for (const std::string& line : l.lines) t += line + "\r\n";
  return t;
}

// One READ ALL: the letters in order, each followed by the action prompt.
// A letter deleted leaves the mailbox; one saved stays for the next read.
struct ReadRun {
  // These point into MailWorld::boxes, so that vector must not grow or shrink while a run is in
  // progress.
  std::vector<MailLetter*> letters;
  size_t at = 0;
};

void ShowNext(Session& s, std::shared_ptr<ReadRun> run);

// Only DEL and SAVE advance run->at. Every other outcome, a finished download included, asks again
// about the same letter.
void AskAction(Session& s, std::shared_ptr<ReadRun> run) {
  s.Ask(ActionPrompt(s), [run](Session& s2, const std::string& line) {
    MailLetter& l = *run->letters[run->at];
    std::string t = Upper(Trim(line));
    if (t == "DEL") {
      s2.Event("mail: letter " + Describe(l) + " deleted");
      // Marked rather than erased: removing the first of three letters would shift the others
      // down, and the run's second pointer would then show the third letter.
      l.to = kDeleted;
      ++run->at;
      ShowNext(s2, run);
    } else if (t == "SAVE") {
      s2.Event("mail: letter " + Describe(l) + " saved");
      ++run->at;
      ShowNext(s2, run);
    } else if (t == "DOW /PROTO:B") {
      if (!l.binary) {
        s2.world().transcript.Error("mail: DOW for the text letter " + Describe(l));
        s2.Answer("% Message is not binary\r\n");
        AskAction(s2, run);
        return;
      }
      s2.Ask("\r\nFile name on your computer: ", [run](Session& s3, const std::string& name) {
        // Looked up again by position; at has not moved since DOW was entered, so it is the same
        // letter.
        MailLetter& l3 = *run->letters[run->at];
        std::string n = Upper(Trim(name));
        if (n.empty()) {
          s3.world().transcript.Error("mail: an empty file name for the download");
          s3.Answer("% No file name\r\n");
          AskAction(s3, run);
          return;
        }
        // The refusal comes after the file name has been given, and no transfer is started.
        if (l3.downloadRefused) {
          s3.Event("mail: letter " + Describe(l3) + ": download refused (fixture)");
          s3.Answer("\r\n% File not available for download\r\n");
          AskAction(s3, run);
          return;
        }
        BpJob job;
        job.direction = BpJob::Direction::Download;
        job.fileType = 'B';
        job.fileName = n;
        job.data = l3.data;
        s3.Event("mail: letter " + Describe(l3) + " downloading as " + n);
        s3.Answer("\r\nStarting B+ transfer\r\n");
        // Success and failure both lead back to the action prompt. The letter stays in the mailbox
        // until DEL, so a failed download can be repeated.
        s3.StartTransfer(job, [run](Session& s4, const BpHost& h) {
          s4.Event(std::string("mail: download ") + (h.Succeeded() ? "complete" : "failed"));
          AskAction(s4, run);
        });
      });
    } else {
      s2.world().transcript.Error("mail: \"" + line + "\" at the action prompt");
      s2.Answer("% Invalid action\r\n");
      AskAction(s2, run);
    }
  });
}

void ShowNext(Session& s, std::shared_ptr<ReadRun> run) {
  if (run->at >= run->letters.size()) {
    MailWorld& w = TheMailWorld(s);
    // The marked letters can go now because the run is past its last pointer and will not use any
    // of them again. This also sweeps up marks left by earlier reads that broke off.
    w.boxes.erase(std::remove_if(w.boxes.begin(), w.boxes.end(), [](const MailLetter& l) { return l.to == kDeleted; }),
                  w.boxes.end());
    s.Prompt();
    return;
  }
  s.Answer(LetterText(*run->letters[run->at]));
  AskAction(s, run);
}

void ReadAll(Session& s, const std::string& args) {
  if (Upper(Trim(args)) != "ALL") {
    s.Refuse("mail: READ \"" + args + "\": only READ ALL is simulated", "% Invalid command\r\n");
    return;
  }
  auto run = std::make_shared<ReadRun>();
  MailWorld& w = TheMailWorld(s);
  for (size_t i : Mailbox(s)) run->letters.push_back(&w.boxes[i]);
  // Without this check ShowNext would take the empty run as finished and prompt without telling
  // the user that nothing is pending.
  if (run->letters.empty()) {
    s.Answer("\r\nNo messages pending\r\n");
    s.Prompt();
    return;
  }
  ShowNext(s, run);
}

bool Unknown(Session& s, const std::string& address) {
  const std::vector<std::string>& bad = s.world().fixture.mail.unknown;
  // The fixture loader stores refused addresses in upper case, so raising this one makes the match
  // ignore case. A blank address counts as unknown, which also covers an entry of ";" alone.
  return address.empty() || std::find(bad.begin(), bad.end(), Upper(address)) != bad.end();
}

// The questions after the text: recipients (each ending in ";" asks for
// one more), subject, confirmation. An address the service does not know
// ends the letter unsent.
void AskRecipient(Session& s, std::shared_ptr<SentMail> m, bool first);

void AskConfirm(Session& s, std::shared_ptr<SentMail> m) {
  s.Ask("\r\nSend this message (Y or N)? ", [m](Session& s2, const std::string& line) {
    std::string a = Upper(Trim(line));
    if (a == "Y") {
      std::string to;
      // Joins the recipients for the event text: A and B become "A;B".
      for (const std::string& r : m->to) to += (to.empty() ? "" : ";") + r;
      s2.Event("mail: sent to " + to + " subject \"" + m->subject + "\"" + (m->receipt ? " with receipt" : "") +
               (m->fileType.empty() ? ", " + std::to_string(m->lines.size()) + " line(s)"
                                    : ", a " + m->fileType + " file of " + std::to_string(m->file.size()) +
                                          " bytes"));
      // Stores a copy, so the record does not depend on the shared letter the callbacks hold.
      TheMailWorld(s2).sent.push_back(*m);
      s2.Answer("\r\nMessage sent\r\n");
    } else {
      // Anything but Y leaves the letter unsent; an answer other than N is also logged as an
      // error.
      if (a != "N") s2.world().transcript.Error("mail: \"" + line + "\" where Y or N was asked");
      s2.Event("mail: letter not sent");
      s2.Answer("\r\nMessage not sent\r\n");
    }
    s2.SetArea(kMailArea);
    s2.Prompt();
  });
}

void AskSubject(Session& s, std::shared_ptr<SentMail> m) {
  s.Ask("\r\nSubject: ", [m](Session& s2, const std::string& line) {
    // A blank subject is accepted as it is.
    m->subject = Trim(line);
    AskConfirm(s2, m);
  });
}

// The first flag changes only the wording of the question.
void AskRecipient(Session& s, std::shared_ptr<SentMail> m, bool first) {
  s.Ask(first ? "\r\nSend to (Name or User ID): " : "\r\nSend to? ", [m](Session& s2, const std::string& line) {
    std::string t = Trim(line);
    // "SMITH ;" gives the recipient "SMITH" and asks for another; "SMITH" goes on to the subject.
    // The second trim removes the space left before the semicolon.
    bool more = !t.empty() && t.back() == ';';
    if (more) t = Trim(t.substr(0, t.size() - 1));
    if (Unknown(s2, t)) {
      s2.world().transcript.Event("mail: address \"" + t + "\" refused");
      s2.Answer("\r\n% Invalid address: " + t + "\r\n");
      s2.SetArea(kMailArea);
      s2.Prompt();
      return;
    }
    m->to.push_back(t);
    if (more) AskRecipient(s2, m, false);
    else AskSubject(s2, m);
  });
}

// The mail editor: lines of text until a command line ("/" first): /SEND,
// /SEND/REC (with a receipt) or /EXIT (abandons the letter).
void EditLine(Session& s, std::shared_ptr<SentMail> m) {
  s.Ask("", [m](Session& s2, const std::string& line) {
    // The slash must be the very first character. "/send " is a command after trimming and
    // raising, while " /SEND" with a leading space is stored as text.
    if (!line.empty() && line[0] == '/') {
      std::string cmd = Upper(Trim(line));
      if (cmd == "/SEND" || cmd == "/SEND/REC") {
        m->receipt = cmd == "/SEND/REC";
        AskRecipient(s2, m, true);
        return;
      }
      if (cmd == "/EXIT") {
        s2.world().transcript.Error("mail: the editor's /EXIT abandoned a letter of " +
                                    std::to_string(m->lines.size()) + " line(s)");
        s2.SetArea(kMailArea);
        s2.Prompt();
        return;
      }
      s2.world().transcript.Error("mail: unknown editor command \"" + line + "\"");
      s2.Answer("% Unknown editor command\r\n");
      EditLine(s2, m);
      return;
    }
    // Kept untrimmed, so indentation and blank lines survive and count in the line total.
    m->lines.push_back(line);
    EditLine(s2, m);
  });
}

void Compose(Session& s, const std::string&) {
  auto m = std::make_shared<SentMail>();
  s.Event("mail: editor open");
  s.Answer("\r\nEnter your message; /SEND on a line of its own to send (/EXIT when done)");
  EditLine(s, m);
}

// UPL /TYP:type /PROTO:B: the file by B+, then the letter's questions.
void Upload(Session& s, const std::string& args) {
  std::string a = Upper(Trim(args));
  std::string type;
  bool proto = false;
  // Splits on single spaces. For "/TYP:GIF /PROTO:B" the first space is at 8, giving "/TYP:GIF"
  // and a new start of 9; the last word then sets from to the length, 17, which ends the loop.
  // Doubled spaces yield empty words, which are skipped.
  for (size_t from = 0; from < a.size();) {
    size_t sp = a.find(' ', from);
    std::string word = a.substr(from, sp == std::string::npos ? std::string::npos : sp - from);
    from = sp == std::string::npos ? a.size() : sp + 1;
    if (word.empty()) continue;
    if (word.rfind("/TYP:", 0) == 0) type = word.substr(5);
    else if (word == "/PROTO:B") proto = true;
    else {
      s.Refuse("mail: UPL option \"" + word + "\"", "% Invalid option\r\n");
      return;
    }
  }
  // Both options are required, in either order; if /TYP is repeated the last one counts.
  if (!proto || (type != "BIN" && type != "ASC" && type != "GIF")) {
    s.Refuse("mail: UPL \"" + args + "\" without /PROTO:B or a known /TYP", "% Invalid file type\r\n");
    return;
  }
  s.Ask("\r\nFile name on your computer: ", [type](Session& s2, const std::string& name) {
    std::string n = Trim(name);
    // Keeps only what follows the last separator or drive colon, so "C:\TMP\A.GIF" becomes
    // "A.GIF". A path that ends in a separator leaves nothing and is turned down below.
    size_t slash = n.find_last_of("/\\:");
    std::string bare = Upper(slash == std::string::npos ? n : n.substr(slash + 1));
    if (bare.empty()) {
      s2.world().transcript.Error("mail: an empty file name for the upload");
      s2.Answer("% No file name\r\n");
      s2.Prompt();
      return;
    }
    BpJob job;
    job.direction = BpJob::Direction::Upload;
    // Only ASC is sent as type A; BIN and GIF both go as B.
    job.fileType = type == "ASC" ? 'A' : 'B';
    job.fileName = bare;
    s2.Event("mail: upload of " + bare + " (" + type + ")");
    s2.Answer("\r\nStarting B+ transfer\r\n");
    s2.StartTransfer(job, [type](Session& s3, const BpHost& h) {
      if (!h.Succeeded()) {
        s3.Event("mail: upload failed");
        s3.Answer("\r\n% Upload failed\r\n");
        s3.Prompt();
        return;
      }
      // The letter is created only once the file has arrived, so a failed upload leaves nothing to
      // address. Its non-empty fileType makes AskConfirm report a file size instead of a line
      // count.
      auto m = std::make_shared<SentMail>();
      m->file = h.Received();
      m->fileType = type;
      AskRecipient(s3, m, true);
    });
  });
}

void GoMail(Session& s, const std::string&) {
  s.Event(s.GoEventText("MAIL"));
  const MailSpec& spec = s.world().fixture.mail;
  if (spec.unavailable) {
    s.Event("mail: GO MAIL refused (unavailable)");
    s.Answer("\r\n% Mail is not available right now\r\n");
    s.Prompt();
    return;
  }
  bool any = !Mailbox(s).empty();
  std::string text = "\r\nCompuServe Mail\r\n";
  if (!any) text += "No messages pending\r\n";
  s.Answer(text);
  // The area is set before Prompt because the prompt text depends on it. Every GO MAIL goes by the
  // fixture's mode again, so SET MODE COMMAND lasts only for the current visit.
  s.SetArea(spec.menuMode ? kMailMenuArea : kMailArea);
  s.Prompt();
}

}  // namespace

MailWorld& TheMailWorld(Session& s) {
  MailWorld& w = s.world().state.Get<MailWorld>();
  // A flag is used rather than a test for empty boxes, since a user who deleted every letter would
  // otherwise get them all back.
  if (!w.loaded) {
    w.boxes = s.world().fixture.mail.letters;
    w.loaded = true;
  }
  return w;
}

void RegisterMail(CommandRegistry& r) {
  r.RegisterGo("MAIL", GoMail);
  r.SetAreaPrompt(kMailArea, MailPrompt);
  r.SetAreaPrompt(kMailMenuArea, [](Session& s) {
    return "\r\nMail Menu\r\n\r\n 1 Read mail\r\n 2 Compose a new message\r\n 3 Upload a message\r\n" +
           MenuPrompt(s);
  });
  // This SET exists only in the menu area; the one in the command area is registered by
  // RegisterMailOptions.
  r.Register("SET", [](Session& s, const std::string& args) {
    if (Upper(Trim(args)) != "MODE COMMAND") {
      s.Refuse("mail: SET \"" + args + "\" in the mail menu", "% Invalid option\r\n");
      return;
    }
    s.Event("mail: command mode");
    s.SetArea(kMailArea);
    s.Prompt();
  }, kMailMenuArea);
  r.Register("READ", ReadAll, kMailArea);
  r.Register("COMPOSE", Compose, kMailArea);
  r.Register("UPL", Upload, kMailArea);
}

}  // namespace kv::hostsim
