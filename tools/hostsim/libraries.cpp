/*
 * Answers the commands of a forum's file libraries, checking the typed words first and then
 * working on one list of files shared by listing, download and upload. That list is filled from
 * the fixture on first use and lives in the world's state, while the number of the user's library
 * lives in the session's state. Download and upload are chains of questions, each answer running
 * the callback that goes on. An upload's draft travels down its chain behind a shared pointer and
 * reaches the list only after a final Y, so a chain that ends early leaves no trace there.
 */
#include "tools/hostsim/libraries.h"

#include <algorithm>
#include <memory>

#include "platform/dos/clock.h"
#include "tools/hostsim/core.h"
#include "tools/hostsim/fixture.h"
#include "tools/hostsim/forums.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

// What the libraries keep for the life of the line: the files (the
// fixture's, then the uploads), the network errors still to come, and the
// uploads themselves.
struct LibraryWorld {
  bool loaded = false;
  std::vector<LibraryFile> files;
  int padErrorsLeft = 0;
  std::vector<LibraryUpload> uploads;
};

// The library the session is in.
struct LibraryVisit {
  // -1 until the first successful LIB; 0 cannot stand for this, because it is a valid library
  // number.
  int library = -1;
};

// Reach the files through this function, because the fixture is copied in on its first call only.
// Working on a copy lets uploads join the list while the fixture stays as it was loaded.
LibraryWorld& Libraries(Session& s) {
  LibraryWorld& w = s.world().state.Get<LibraryWorld>();
  if (!w.loaded) {
    w.loaded = true;
    w.files = s.world().fixture.libraries.files;
    w.padErrorsLeft = s.world().fixture.libraries.padErrors;
  }
  return w;
}

int& CurrentLibrary(Session& s) { return s.state().Get<LibraryVisit>().library; }

// Falls back to an empty spec while no forum has been entered, so callers need no null check;
// being static, it outlives the call.
const ForumSpec& Forum(Session& s) {
  static const ForumSpec kNone{};
  const ForumSpec* f = CurrentForumSpec(s);
  return f ? *f : kNone;
}

bool HasLibrary(Session& s, int n) {
  const auto& libs = Forum(s).libraries;
  return std::any_of(libs.begin(), libs.end(), [n](const ForumSection& l) { return l.number == n; });
}

// A library number as typed: one to three digits, leading zeros counted.
bool LibraryNumber(const std::string& text, int& n) { return text.size() <= 3 && ParseDecimal(text, 999, n); }

// DOS wildcards: "*" any run, "?" any one character; "*.*" takes a name
// without an extension too. Letter case does not count.
bool Matches(const std::string& pattern, const std::string& name) {
  std::string p = Upper(pattern), n = Upper(name);
  if (p == "*.*" || p == "*") return true;
  // A name without a dot gets one when the pattern ends in ".*", so "READ*.*" takes "README" as
  // "README.".
  if (n.find('.') == std::string::npos && p.size() > 2 && p.compare(p.size() - 2, 2, ".*") == 0) n += ".";
  // Only the latest star is remembered: star is its place in the pattern, mark the place in the
  // name where matching resumes behind it. On a mismatch the star swallows one more character.
  // With "*AB" against "AAB", the first A matches, B fails against the second A, mark goes from 0
  // to 1, and AB then matches the rest.
  size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Trailing stars may match nothing, but any other pattern character left over means the name was
  // too short.
  return pi == p.size();
}

std::string ShowDate(const LibraryFile& f) { return ServiceDate(DosDate{f.year, f.month, f.day}); }

std::string Padded(std::string s, size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

std::string Right(int64_t n, size_t width) {
  std::string s = std::to_string(n);
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

int64_t Today() {
  DosDate d = TheClock().Date();
  return DayNumber(d.year, d.month, d.day);
}

// Only the start of the type decides, in any letter case: "ASCII" gives A, while "Bin" or "GIF"
// gives B.
char TypeLetter(const std::string& type) { return Upper(type).rfind("ASC", 0) == 0 ? 'A' : 'B'; }

// A command's words, switches split off ("*.ZIP/DES/LIB:3" gives "*.ZIP",
// "/DES", "/LIB:3").
std::vector<std::string> Tokens(const std::string& args) {
  // Empty words are never pushed, so callers may read t[0] unchecked. A slash closes the word
  // before it and opens the next, so a lone "/" comes out as a word of its own.
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) out.push_back(cur);
    cur.clear();
  };
  for (char c : args) {
    if (c == ' ') {
      flush();
    } else if (c == '/') {
      flush();
      cur = "/";
    } else {
      cur += c;
    }
  }
  flush();
  return out;
}

// The pointer goes into the shared file vector and is good only until a file is added there; copy
// the entry before handing it to a later callback.
LibraryFile* FindFile(Session& s, int library, const std::string& name) {
  for (LibraryFile& f : Libraries(s).files)
    if (f.forum == Forum(s).id && f.library == library && Upper(f.name) == Upper(name)) return &f;
  return nullptr;
}

// The current library is named in the event only from inside a library; at the forum prompt the
// number would be -1 or that of an earlier visit.
void NotThere(Session& s, int n) {
  const int current = CurrentLibrary(s);
  s.Event("forum " + Forum(s).id + ": LIB " + std::to_string(n) + " is not a library of the forum" +
          (s.area() == kForumLibraryArea ? ", stays in LIB " + std::to_string(current) : ""));
  s.Answer("\r\n% Library " + std::to_string(n) + " is not available\r\n");
  s.Prompt();
}

void EnterLibrary(Session& s, const std::string& args) {
  LibraryWorld& w = Libraries(s);
  // Comes before any check of the number, so a mistyped LIB uses up an error too. With padErrors
  // at 2, the first two LIB commands fail and the third is answered.
  if (w.padErrorsLeft > 0) {
    // The network's answer to a garbled command: no prompt follows until
    // the terminal sends a CR.
    --w.padErrorsLeft;
    s.Event("fault: pad command err for LIB " + args);
    s.Answer("\r\npad command err\r\n");
    return;
  }
  int n = 0;
  if (!LibraryNumber(Trim(args), n)) {
    s.Refuse("LIB \"" + args + "\": not a library number", "% Invalid library number\r\n");
    return;
  }
  if (!HasLibrary(s, n)) {
    NotThere(s, n);
    return;
  }
  // Set before Prompt, because the area's prompt is built from this number.
  CurrentLibrary(s) = n;
  s.Event("forum " + Forum(s).id + ": library " + std::to_string(n));
  s.SetArea(kForumLibraryArea);
  s.Prompt();
}

void Directory(Session& s, const std::string& args) {
  std::string pattern;
  bool shortList = false, des = false, user = false;
  // -1 means no age limit; a typed age is at least 1, so the two cannot be confused.
  int64_t age = -1;
  // LIB:n replaces this for the one listing only; the user stays in his own library.
  int lib = CurrentLibrary(s);
  for (const std::string& t : Tokens(Upper(args))) {
    // A switch needs its slash, except LIB:n, which is taken either way; DES without a slash is a
    // file name pattern.
    const bool sw = t[0] == '/';
    const std::string word = sw ? t.substr(1) : t;
    if (word == "SHORT" && sw) shortList = true;
    else if (word == "DES" && sw) des = true;
    else if (word == "USER" && sw) user = true;
    else if (word.rfind("AGE:", 0) == 0 && sw) {
      int n = 0;
      if (!LibraryNumber(word.substr(4), n) || n < 1) {
        s.Refuse("DIR: /" + word + " is not an age in days", "% Invalid switch /" + word + "\r\n");
        return;
      }
      age = n;
    } else if (word.rfind("LIB:", 0) == 0) {
      if (!LibraryNumber(word.substr(4), lib)) {
        s.Refuse("DIR: " + t + " names no library", "% Invalid library number\r\n");
        return;
      }
    } else if (sw) {
      s.Refuse("DIR: unknown switch " + t, "% Invalid switch " + t + "\r\n");
      return;
    } else if (pattern.empty()) {
      pattern = word;
    } else {
      s.Refuse("DIR: two file names (" + pattern + ", " + word + ")", "% Invalid file name\r\n");
      return;
    }
  }
  if (!HasLibrary(s, lib)) {
    NotThere(s, lib);
    return;
  }
  if (pattern.empty()) pattern = "*.*";
  const int64_t today = Today();
  std::string text = "\r\n";
  int count = 0;
  for (const LibraryFile& f : Libraries(s).files) {
    if (f.forum != Forum(s).id || f.library != lib || !Matches(pattern, f.name)) continue;
    // The limit day itself is included: with /AGE:7 on the 10th, a file of the 3rd is listed and
    // one of the 2nd is not.
    if (age > 0 && today - DayNumber(f.year, f.month, f.day) > age) continue;
    ++count;
    const std::string head = f.name + "/" + f.type;
    // /SHORT wins over /USER and /DES, since the loop moves on before they are looked at.
    if (shortList) {
      text += Padded(head, 20) + Right(static_cast<int64_t>(f.bytes.size()), 8) + "  " + ShowDate(f) + "\r\n";
      continue;
    }
    if (user) text += " [" + f.user + "]\r\n";
    text += " " + Padded(head, 20) + " Bytes: " + std::to_string(f.bytes.size()) + ", " + ShowDate(f) + "\r\n";
    if (des) {
      text += "\r\n";
      for (const std::string& d : f.description) text += "   " + d + "\r\n";
    }
    text += "\r\n";
  }
  if (count == 0) text += "No files found.\r\n";
  s.Event("forum " + Forum(s).id + ": DIR " + pattern + " of library " + std::to_string(lib) + " listed " +
          std::to_string(count) + " file(s)" + (shortList ? ", short" : "") +
          (age > 0 ? ", last " + std::to_string(age) + " day(s)" : ""));
  s.Answer(text);
  s.Prompt();
}

const char* kLocalNamePrompt = "\r\nName of the file on your computer: ";

void Download(Session& s, const std::string& args) {
  std::string name;
  bool proto = false;
  for (const std::string& t : Tokens(Upper(args))) {
    if (t == "/PROTO:B") proto = true;
    else if (t[0] != '/' && name.empty()) name = t;
    else {
      s.Refuse("DOW: unexpected " + t, "% Invalid command\r\n");
      return;
    }
  }
  if (name.empty() || !proto) {
    s.Refuse("DOW \"" + args + "\": the file and /PROTO:B are needed", "% Invalid command\r\n");
    return;
  }
  const int lib = CurrentLibrary(s);
  const LibraryFile* file = FindFile(s, lib, name);
  if (!file) {
    s.Event("forum " + Forum(s).id + ": DOW " + name + ": not in library " + std::to_string(lib));
    s.Answer("\r\n% File " + name + " not found\r\n");
    s.Prompt();
    return;
  }
  // A copy, because the callbacks may run after an upload has grown the vector that file points
  // into.
  const LibraryFile copy = *file;
  s.Answer("\r\n" + copy.name + "/" + copy.type + ", " + std::to_string(copy.bytes.size()) + " bytes\r\n");
  s.Ask(kLocalNamePrompt, [copy](Session& s2, const std::string& line) {
    const std::string local = Trim(line);
    if (local.empty()) {
      s2.Refuse("DOW " + copy.name + ": no name given for the terminal's file", "% Transfer cancelled\r\n");
      return;
    }
    if (!s2.world().fixture.libraries.transfers) {
      s2.Event("download " + copy.name + " as " + local + ": dialogue only, no transfer");
      s2.Answer("\r\nTransfer of " + copy.name + " skipped.\r\n");
      s2.Prompt();
      return;
    }
    BpJob job;
    job.direction = BpJob::Direction::Download;
    job.fileType = TypeLetter(copy.type);
    job.fileName = local;
    job.data = copy.bytes;
    s2.Answer("\r\nStarting the B+ transfer.\r\n");
    s2.StartTransfer(job, [copy, local](Session& s3, const BpHost& h) {
      if (h.Succeeded()) {
        s3.Event("download " + copy.name + " as " + local + ": " + std::to_string(copy.bytes.size()) + " bytes sent");
        s3.Answer("\r\nFile " + copy.name + " sent, " + std::to_string(copy.bytes.size()) + " bytes.\r\n");
      } else {
        s3.Event("download " + copy.name + " as " + local + " failed" +
                 (h.TerminalFailure().empty() ? "" : ": " + h.TerminalFailure()));
        s3.Answer("\r\n? Transfer of " + copy.name + " failed\r\n");
      }
      s3.Prompt();
    });
  });
}

// The service takes names of at most six characters, a "." and three.
bool ServiceName(const std::string& name) {
  // The split is at the first dot; a second one lands in the extension and fails the character
  // test. "README.TXT" passes with 6 and 3 characters, "READMES.TXT" fails with 7, and "README."
  // passes with an empty extension. Lower case fails, so the caller must pass the name in upper
  // case.
  const size_t dot = name.find('.');
  const std::string stem = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto ok = [](const std::string& part) {
    return std::all_of(part.begin(), part.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '$';
    });
  };
  return !stem.empty() && stem.size() <= 6 && ext.size() <= 3 && ok(stem) && ok(ext);
}

// The callbacks of the dialogue share one draft, so each step sees what the earlier ones filled
// in, and the draft lives until the last callback holding it is gone.
struct UploadDraft {
  LibraryUpload upload;
};

void Submit(Session& s, std::shared_ptr<UploadDraft> d) {
  s.Ask("\r\nSubmit " + d->upload.name + " to the SysOp (Y or N)? ", [d](Session& s2, const std::string& line) {
    const std::string a = Upper(Trim(line));
    // Anything but Y withdraws the upload; an answer that is not N either is also logged as an
    // error.
    if (a != "Y") {
      if (a != "N") s2.world().transcript.Error("UPL: \"" + line + "\" where Y or N was asked");
      s2.Event("forum " + d->upload.forum + ": upload " + d->upload.name + " withdrawn");
      s2.Prompt();
      return;
    }
    LibraryWorld& w = Libraries(s2);
    const LibraryUpload& u = d->upload;
    // The upload is kept twice: here as taken, with its answers, and below as a library file, so
    // that DIR and DOW can find it.
    w.uploads.push_back(u);
    LibraryFile f;
    f.forum = u.forum;
    f.library = u.library;
    f.name = u.name;
    f.type = u.type;
    DosDate today = TheClock().Date();
    f.year = today.year;
    f.month = today.month;
    f.day = today.day;
    f.user = s2.account() ? s2.account()->userId : "";
    f.description = u.description;
    f.bytes = u.bytes;
    w.files.push_back(f);
    s2.Event("forum " + u.forum + ": upload " + u.name + " to library " + std::to_string(u.library) + ": " +
             std::to_string(u.bytes.size()) + " bytes, " + std::to_string(u.description.size()) +
             " description line(s)");
    s2.Answer("\r\nThank you. " + u.name + " will be reviewed by the SysOp.\r\n");
    s2.Prompt();
  });
}

// Takes one line and asks again from its own callback until /EXIT, which leads through title and
// keywords to Submit.
void DescriptionLine(Session& s, std::shared_ptr<UploadDraft> d) {
  s.Ask("", [d](Session& s2, const std::string& line) {
    // Tested before the slash check below, which would otherwise refuse /EXIT as an unknown
    // command.
    if (Upper(Trim(line)) == "/EXIT") {
      s2.Ask("\r\nTitle: ", [d](Session& s3, const std::string& title) {
        // Title first, then keywords: only their position in answers tells them apart.
        d->upload.answers.push_back(title);
        s3.Ask("\r\nKeywords: ", [d](Session& s4, const std::string& keywords) {
          d->upload.answers.push_back(keywords);
          Submit(s4, d);
        });
      });
      return;
    }
    if (!line.empty() && line[0] == '/') {
      // The editor takes a line beginning with "/" for a command.
      s2.world().transcript.Error("UPL description: \"" + line + "\" is not an editor command");
      s2.Answer("\r\n% Unknown command " + line + "\r\n");
    } else {
      d->upload.description.push_back(line);
    }
    DescriptionLine(s2, d);
  });
}

// Also reached when transfers are off; bytes is still empty then, and the text reports 0 bytes
// received.
void Describe(Session& s, std::shared_ptr<UploadDraft> d) {
  s.Answer("\r\nTransfer of " + d->upload.name + " finished: " + std::to_string(d->upload.bytes.size()) +
           " bytes received.\r\nEnter a description, /EXIT to end.\r\n");
  DescriptionLine(s, d);
}

void TakeFile(Session& s, std::shared_ptr<UploadDraft> d) {
  s.Ask(kLocalNamePrompt, [d](Session& s2, const std::string& line) {
    d->upload.localName = Trim(line);
    if (d->upload.localName.empty()) {
      s2.Refuse("UPL " + d->upload.name + ": no name given for the terminal's file", "% Transfer cancelled\r\n");
      return;
    }
    if (!s2.world().fixture.libraries.transfers) {
      s2.Event("upload " + d->upload.name + " from " + d->upload.localName + ": dialogue only, no transfer");
      Describe(s2, d);
      return;
    }
    BpJob job;
    job.direction = BpJob::Direction::Upload;
    job.fileType = TypeLetter(d->upload.type);
    job.fileName = d->upload.localName;
    s2.Answer("\r\nStarting the B+ transfer.\r\n");
    s2.StartTransfer(job, [d](Session& s3, const BpHost& h) {
      if (!h.Succeeded()) {
        s3.Event("upload " + d->upload.name + " from " + d->upload.localName + " failed" +
                 (h.TerminalFailure().empty() ? "" : ": " + h.TerminalFailure()));
        // Straight back to the library prompt, with no error text.
        s3.Answer("\r\nUpload of " + d->upload.name + " cancelled.\r\n");
        s3.Prompt();
        return;
      }
      // Must be stored before Describe, which reads the size from the draft.
      d->upload.bytes = h.Received();
      Describe(s3, d);
    });
  });
}

void Upload(Session& s, const std::string& args) {
  std::string name, type;
  bool proto = false;
  for (const std::string& t : Tokens(Upper(args))) {
    if (t == "/PROTO:B") proto = true;
    else if (t.rfind("/TYPE:", 0) == 0 && t.size() > 6) type = t.substr(6);
    else if (t[0] != '/' && name.empty()) name = t;
    else {
      s.Refuse("UPL: unexpected " + t, "% Invalid command\r\n");
      return;
    }
  }
  if (name.empty() || !proto || type.empty()) {
    s.Refuse("UPL \"" + args + "\": the file, /PROTO:B and /TYPE: are needed", "% Invalid command\r\n");
    return;
  }
  if (!ServiceName(name)) {
    s.Refuse("UPL: the name " + name + " is longer than the service takes", "% Invalid file name " + name + "\r\n");
    return;
  }
  auto d = std::make_shared<UploadDraft>();
  d->upload.forum = Forum(s).id;
  d->upload.library = CurrentLibrary(s);
  d->upload.name = name;
  d->upload.type = type;
  if (!FindFile(s, d->upload.library, name)) {
    TakeFile(s, d);
    return;
  }
  s.Ask("\r\n" + name + " is already in this library. Replace it (Y or N)? ", [d](Session& s2, const std::string& line) {
    const std::string a = Upper(Trim(line));
    if (a == "Y") {
      TakeFile(s2, d);
      return;
    }
    if (a != "N") s2.world().transcript.Error("UPL: \"" + line + "\" where Y or N was asked");
    s2.Prompt();
  });
}

}  // namespace

// Needs no session, only the world's state. It does not load the fixture's files, and the list
// stays empty until an upload is submitted with Y.
const std::vector<LibraryUpload>& LibraryUploads(StateStore& world) { return world.Get<LibraryWorld>().uploads; }

void RegisterLibraries(CommandRegistry& r) {
  r.SetAreaPrompt(kForumLibraryArea, [](Session& s) { return LibraryPrompt(s, CurrentLibrary(s)); });
  r.Register("LIB", EnterLibrary, kForumArea);
  r.Register("LIB", EnterLibrary, kForumLibraryArea);
  // These work only inside a library, so CurrentLibrary holds an entered number when they run.
  r.Register("DIR", Directory, kForumLibraryArea);
  r.Register("DOW", Download, kForumLibraryArea);
  r.Register("UPL", Upload, kForumLibraryArea);
  // T and a bare CR go back to the forum prompt.
  r.Register("T", [](Session& s, const std::string&) { ToForum(s); }, kForumLibraryArea);
  r.Register("", [](Session& s, const std::string&) { ToForum(s); }, kForumLibraryArea);
}

}  // namespace kv::hostsim
