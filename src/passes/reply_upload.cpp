#include "passes/reply_upload.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "passes/body_line.h"
#include "passes/step.h"
#include "passes/work_files.h"
#include "platform/dos/files.h"
#include "session/activity_log.h"
#include "session/online_ui.h"
#include "session/session_window.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/markers.h"
#include "shared/formats/reply_file.h"
#include "shared/formats/resume_mark.h"
#include "shared/formats/saved_copy.h"
#include "shared/formats/text.h"
#include "shared/helpers.h"

namespace kv {

namespace {

// The service keeps this much of a subject.
constexpr size_t kSentSubject = 24;
constexpr size_t kNumberMax = 10;
constexpr std::string_view kSizeLimitText = "\n% Message size limit exceeded";

enum class EditorAnswer : uint8_t { Ready = 1, Refused = 2, Prompt = 3 };

// One reply of this run: where its header line begins, where reading goes
// on after it, and whether it was sent.
struct SentReply {
  int64_t start = 0;
  int64_t next = 0;
  bool sent = false;
};

struct Upload {
  explicit Upload(SessionWindow& window) : w(window) {}
  SessionWindow& w;
  LineReader rep;
  std::string repPath;
  std::string flgPath;
  ForumReplyHeader h;
  bool isMail = false;
  bool isReply = false;
  std::string lastReplyNumber;
  std::string lastPostedNumber;
  int32_t resume = -1;  // where this run began, when after a mark
  std::vector<SentReply> replies;
  bool gap = false;  // a reply of this run was not sent: the mark stays before it
};

// The reply-number rules: "REPLY 0" answers the message this run posted
// last (a new message when there is none yet; with PRI, the message the
// last reply answered).
void ApplyReplyNumber(Upload& up) {
  if (!up.isReply) return;
  const size_t blank = up.h.command.find(' ');
  if (blank == std::string::npos) return;
  const std::string number = TrimText(std::string_view(up.h.command).substr(blank + 1));
  if (number != "0") {
    up.lastReplyNumber = number;
    return;
  }
  if (up.lastPostedNumber.empty()) {
    up.h.command = "COMP";
    up.isReply = false;
    return;
  }
  const bool privately = up.h.option.find("PRI") != std::string::npos;
  up.h.command.resize(blank + 1);
  up.h.command += privately && !up.lastReplyNumber.empty() ? up.lastReplyNumber : up.lastPostedNumber;
}

// Sends the reply's command; true when the editor opened. A reply the
// service refuses goes out as a new message instead.
bool OpenEditor(Upload& up) {
  SessionWindow& w = up.w;
  w.AddPrompt("\n% ", EditorAnswer::Refused);
  w.AddPrompt("done)", EditorAnswer::Ready);
  w.SendLine(up.isReply ? up.h.command : "COMP");
  EditorAnswer answer = w.WaitForPrompt<EditorAnswer>();
  if (answer == EditorAnswer::Refused) {
    w.WaitForText("!");
    up.h.command = "COMP";
    up.isReply = false;
    w.AddPrompt("\n% ", EditorAnswer::Refused);
    w.AddPrompt("done)", EditorAnswer::Ready);
    w.AddPrompt("!", EditorAnswer::Prompt);
    w.SendLine("COMP");
    answer = w.WaitForPrompt<EditorAnswer>();
  }
  return answer == EditorAnswer::Ready;
}

bool SizeLimitSeen(SessionWindow& w) { return w.PassBuffer().find(kSizeLimitText) != std::string::npos; }

// The body up to its end line, sent by the body rule when `send` is set,
// else only read past. Text the service refused for its size is not sent
// on. How the body ended.
BodyLine SendReplyBody(Upload& up, bool send, bool& overLimit) {
  BodyRule rule;
  TextLine line;
  BodyLine kind;
  while ((kind = NextBodyLine(up.rep, line)) == BodyLine::Text) {
    if (!send || overLimit) continue;
    SendBodyLine(up.w, rule.Apply(line.text));
    // The notice comes while the text is still going out; the receive
    // buffer keeps only its last few lines.
    overLimit = SizeLimitSeen(up.w);
  }
  return kind;
}

void PostMessage(Upload& up) {
  SessionWindow& w = up.w;
  std::string text = "/POST";
  if (!up.h.option.empty()) text += " " + up.h.option;
  if (!up.h.command.starts_with('R'))
    text += " TO:\"" + QuotedField(up.h.recipient) + "\" SUB:\"" + QuotedField(up.h.subject) + "\" SEC:" + up.h.section;
  w.SendLineEcho(text);
  w.PassBuffer().clear();
  WaitServicePrompt(w);
  up.lastPostedNumber = PostedNumber(w.PassBuffer().view());
}

// The text was written in the compose editor; it leaves the editor and goes
// out as mail from the forum prompt.
void SendMailTo(Upload& up) {
  SessionWindow& w = up.w;
  w.SendLineEcho("/EXIT");
  w.WaitForText("!");
  w.SendLine("MAIL TO:\"" + QuotedField(up.h.recipient) + "\" SUB:\"" + QuotedField(up.h.subject) + "\"");
  WaitServicePrompt(w);
}

void AbortOverLimit(SessionWindow& w) {
  w.SendLine("ABORT");
  w.WaitForText("Y or N)?");
  w.SendLine("Y");
  WaitServicePrompt(w);
}

void Log(const std::string& line) { WriteActivityLog(line); }

std::string Name(const std::string& path) { return std::string(BareName(path)); }

// Replies of the file's bytes, each laid out as the front end writes it
// (an empty line before each, and after each end line), and the bytes from
// restFrom to the end.
std::string Replies(const Bytes& data, const std::vector<std::pair<int64_t, int64_t>>& ranges, int64_t restFrom) {
  const auto size = static_cast<int64_t>(data.size());
  auto bytes = [&](int64_t from, int64_t to) {
    from = std::clamp<int64_t>(from, 0, size);
    to = std::clamp<int64_t>(to, from, size);
    return std::string(reinterpret_cast<const char*>(data.data()) + from, static_cast<size_t>(to - from));
  };
  std::string out;
  for (auto [from, to] : ranges) out += "\r\n" + bytes(from, to) + "\r\n";
  if (restFrom < size) out += "\r\n" + bytes(restFrom, size);
  return out;
}

CopyAuthor Author() {
  const HostRecord* host = CurrentHost();
  return host ? CopyAuthor{host->UserName(), host->UserId()} : CopyAuthor{};
}

// Copies of all the file's replies, or of these only (reply-file text).
void SaveCopies(const Upload& up, const std::string* only) {
  ForumNode* forum = CurrentForum();
  if (!forum || !forum->SaveSentReplies()) return;
  const bool ok = only ? SaveSentCopyOf(up.repPath, *only, Author()) : SaveSentCopy(up.repPath, Author());
  if (!ok) Log("*Saved copies FAILED - " + Name(SavedCopyPath(up.repPath)) + " could not be written");
}

// The end of a run that left replies unsent (the editor never opened, or
// the service refused one for its size): the REP file keeps those and
// everything not yet tried; the mark goes, as it no longer fits the file.
// With nothing sent past an unsent reply, the file and the mark stay as
// they are.
void KeepTheRest(Upload& up, int64_t restFrom) {
  std::vector<std::pair<int64_t, int64_t>> keep;
  size_t unsent = 0;
  for (const SentReply& r : up.replies) {
    if (r.sent || r.start >= restFrom) continue;
    keep.emplace_back(r.start, r.next);
    ++unsent;
  }
  if (unsent == 0) return;  // the mark stands just before the rest
  const int64_t size = FileSizeOf(up.repPath);
  // The copies are of every reply that leaves the file: those of this run
  // and those an earlier run sent before the mark.
  std::vector<std::pair<int64_t, int64_t>> sent;
  if (up.resume > 0) {
    LineReader lines;
    if (lines.Open(up.repPath) == 0)
      for (const ReplyBlock& b : ScanReplies(lines, false, HeaderTest::Trimmed))
        if (b.header.start < up.resume) sent.emplace_back(b.header.start, b.next);
  }
  for (const SentReply& r : up.replies)
    if (r.sent) sent.emplace_back(r.start, r.next);
  Bytes data;
  const bool read = ReadWholeFile(up.repPath, data) == 0;
  if (read) {
    const std::string copies = Replies(data, sent, size);
    SaveCopies(up, &copies);
  }
  if (!read || ReplaceFile(up.repPath, Replies(data, keep, restFrom)) != 0) {
    // The old file stays, and the mark with it: the next run starts after
    // the last reply of the unbroken run and posts again what followed.
    Log("*Replies KEPT - Error writing " + Name(up.repPath) + "; replies after the first not sent go again");
    return;
  }
  EraseFile(up.flgPath);
  Log("*Replies KEPT - " + std::to_string(unsent) + " not sent, " + Name(up.repPath) + " keeps only those" +
      (restFrom < size ? " and the replies not yet tried" : ""));
}

}  // namespace

std::string PostedNumber(std::string_view answer) {
  const size_t at = answer.find("Message #");
  if (at == std::string_view::npos) return "";
  const std::string rest = TrimText(answer.substr(at + 9));
  const size_t blank = rest.find(' ');
  if (blank == std::string::npos) return "";
  return TrimText(std::string_view(rest).substr(0, blank)).substr(0, kNumberMax);
}

void SendForumReplies(SessionWindow& w) {
  Upload up(w);
  std::optional<std::string> rep = VisitWorkFile(work_ext::kReplies);
  std::optional<std::string> flg = VisitWorkFile(work_ext::kResumeMark);
  if (!rep || !flg || up.rep.Open(*rep) != 0) return;
  up.repPath = *rep;
  up.flgPath = *flg;
  up.resume = ReadResumeMark(up.flgPath, up.repPath);
  if (up.resume >= 0) up.rep.Seek(up.resume);
  TheOnlineUi().ShowStatus(w, "Sending Outbox messages");

  bool overLimit = false;
  TextLine line;
  while (up.rep.Next(line)) {
    if (!IsReplyHeader(line.text, HeaderTest::Trimmed)) continue;
    up.h = ParseForumReplyHeader(HeaderText(line.text, HeaderTest::Trimmed));
    if (up.h.subject.size() > kSentSubject) up.h.subject.resize(kSentSubject);
    up.isMail = up.h.IsMail();
    up.isReply = up.h.IsReply();
    ApplyReplyNumber(up);

    const bool ready = OpenEditor(up);
    if (ready) {
      w.PauseTicks(18);
      w.PassBuffer().clear();
    }
    const BodyLine end = SendReplyBody(up, ready, overLimit);
    SentReply reply{line.start, up.rep.Position(), false};
    ReadWhatWaits(w);
    if (ready && (overLimit || SizeLimitSeen(w))) {
      overLimit = true;
      AbortOverLimit(w);
      Log("*Reply NOT SENT - Message size limit exceeded (" + up.h.command + ")");
      up.replies.push_back(reply);
      break;
    }
    if (end == BodyLine::Error) {
      // What could not be read is not posted: the editor is left without it.
      if (ready) {
        w.SendLineEcho("/EXIT");
        w.WaitForText("!");
      }
      up.replies.push_back(reply);
      break;
    }
    if (!ready) {
      Log("*Reply NOT SENT - the editor did not open (" + up.h.command + ")");
      up.replies.push_back(reply);
      up.gap = true;
      continue;
    }
    if (up.isMail) SendMailTo(up);
    else PostMessage(up);
    reply.sent = true;
    up.replies.push_back(reply);
    if (!up.gap) WriteResumeMark(up.flgPath, reply.next);  // a mark that cannot be written: the next run starts over
  }

  // The end, in this order, and only here: nothing of it runs while an
  // abort unwinds.
  const int readError = up.rep.Error();
  const int closeRc = up.rep.Close();
  if (overLimit) {
    // The replies sent so far stay sent, and the mark after them.
    KeepTheRest(up, up.replies.back().start);
    return;
  }
  if (readError != 0) {
    // The replies after the fault are unknown: the file stays, and the
    // mark after the last reply of the unbroken run.
    Log("*Replies KEPT - Error " + std::to_string(readError) + " reading " + Name(up.repPath));
    return;
  }
  if (up.gap) {
    KeepTheRest(up, FileSizeOf(up.repPath));
    return;
  }
  ForumNode* forum = CurrentForum();
  if (closeRc == 0) {
    SaveCopies(up, nullptr);
    if (forum) forum->SetSaveSentReplies(forum->AlwaysSaveReplies());
    EraseFile(up.repPath);
  }
  ClearForumPending(forum, kPendingReplies);
  EraseFile(up.flgPath);
}

}  // namespace kv
