// The outbox half of the mail exchange: CISMAIL.REP sent from the mail
// prompt, with its resume mark and the entries the service refused kept.
//
// The file is read whole. Sent entries come first in it and refused ones
// are moved to its end, so at any moment the resume mark tells exactly
// which entries are done: those before it were sent, and a refused entry
// is never before it. The mark is written after each entry sent; a refusal
// rewrites the file (unsent entries, then the refused) and starts the mark
// again at its beginning.

#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/host_database.h"
#include "passes/body_line.h"
#include "passes/mail_exchange.h"
#include "passes/mail_waits.h"
#include "passes/step.h"
#include "passes/work_files.h"
#include "platform/dos/files.h"
#include "session/activity_log.h"
#include "session/session_window.h"
#include "session/online_ui.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/markers.h"
#include "shared/formats/reply_file.h"
#include "shared/formats/resume_mark.h"
#include "shared/formats/saved_copy.h"
#include "shared/formats/text.h"

namespace kv {

namespace {

constexpr size_t kSubjectSent = 38;
constexpr uint32_t kEditorSettleTicks = 18;

enum class UploadStart : uint8_t { FileName = 1, Error = 2 };
enum class UploadEnd : uint8_t { Recipient = 1, Refused = 2, Error = 3, MailPrompt = 4, Action = 5, Send = 6 };
enum class SendAnswer : uint8_t { Recipient = 1, Subject = 2 };
enum class AfterRecipient : uint8_t { Subject = 1, Refused = 2 };

// Subject, confirmation and the mail prompt: the end of every letter sent.
void ConfirmLetter(SessionWindow& w, std::string_view subject) {
  w.SendLine(subject);
  w.WaitForText("(Y or N)");
  w.SendLine("Y");
  w.WaitForText(kMailPrompt);
}

// After the recipient lines: the subject question, or the mail prompt when
// the service would not take an address.
bool RecipientTaken(SessionWindow& w) {
  w.AddPrompt("ject:", AfterRecipient::Subject);
  w.AddPrompt(kMailPrompt, AfterRecipient::Refused);
  return w.WaitForPrompt<AfterRecipient>() == AfterRecipient::Subject;
}

bool SendUpload(SessionWindow& w, const MailReplyHeader& h) {
  std::string recipient = QuotedField(h.recipient);
  std::string subject = QuotedField(h.subject);
  w.SendLine("UPL /TYP:" + h.type + " /PROTO:B");
  w.AddPrompt("omputer:", UploadStart::FileName);
  w.AddPrompt("% ", UploadStart::Error);
  w.AddPrompt("? ", UploadStart::Error);
  if (w.WaitForPrompt<UploadStart>() == UploadStart::Error) {
    w.WaitForText(kMailPrompt);
    return false;
  }
  HostTransfer& transfer = w.Transfer();
  transfer.OfferTransfer('U', h.file);
  AllowHostTransfers(w, true);
  w.SetInactivityTimer(false);
  w.SetWaitTimeout(0);
  w.SendLine(h.file);
  w.AddPrompt("ID):", UploadEnd::Recipient);
  w.AddPrompt("% ", UploadEnd::Refused);
  w.AddPrompt("? ", UploadEnd::Error);
  w.AddPrompt(kMailPrompt, UploadEnd::MailPrompt);
  w.AddPrompt(kActionPrompt, UploadEnd::Action);
  w.AddPrompt("\nSEND!", UploadEnd::Send);
  UploadEnd end = w.WaitForPrompt<UploadEnd>();
  w.SetWaitTimeout(kStepWaitTimeout);
  w.SetInactivityTimer(true);
  AllowHostTransfers(w, false);
  transfer.WithdrawOffer();
  switch (end) {
    case UploadEnd::Send:
      w.SendLine("SEND " + recipient);
      w.WaitForText("ject:");
      ConfirmLetter(w, subject);
      return true;
    case UploadEnd::Recipient:
      w.SendLine(recipient);
      if (!RecipientTaken(w)) return false;
      ConfirmLetter(w, subject);
      return true;
    case UploadEnd::Refused:
    case UploadEnd::Error: w.WaitForText(kMailPrompt); return false;
    case UploadEnd::MailPrompt:
    case UploadEnd::Action: return false;
  }
  return false;
}

bool SendComposed(SessionWindow& w, const MailReplyHeader& h, const std::vector<TextLine>& body) {
  std::string subject = QuotedField(h.subject.substr(0, kSubjectSent));
  w.SendLineEcho("COMPOSE");
  w.WaitForText("done)");
  w.PauseTicks(kEditorSettleTicks);
  BodyRule rule;
  bool headerZone = true;
  std::vector<std::string> recipients;
  for (const TextLine& line : body) {
    ReadWhatWaits(w);
    if (headerZone) {
      if (line.text.empty()) continue;
      std::string trimmed = TrimText(line.text);
      if (trimmed.starts_with("TO:")) {
        recipients.push_back(QuotedField(TrimText(trimmed.substr(3))));
        continue;
      }
      headerZone = false;
    }
    SendBodyLine(w, rule.Apply(line.text));
  }
  ReadWhatWaits(w);
  w.SendLineEcho(h.receipt ? "/SEND/REC" : "/SEND");
  w.AddPrompt("ID):", SendAnswer::Recipient);
  w.AddPrompt("ject:", SendAnswer::Subject);
  if (w.WaitForPrompt<SendAnswer>() == SendAnswer::Recipient) {
    if (recipients.empty()) {
      w.SendLine(QuotedField(h.recipient));
    } else {
      for (size_t i = 0; i < recipients.size(); ++i) SendRecipient(recipients[i], i + 1 == recipients.size(), w);
    }
    if (!RecipientTaken(w)) return false;
  }
  ConfirmLetter(w, subject);
  return true;
}

// One entry of the outbox as it lies in the file, in the layout the front
// end writes (an empty line before the header and after the end line).
std::string EntryText(const std::string& file, const ReplyBlock& b) {
  std::string text = "\r\n" + file.substr(b.header.start, b.next - b.header.start);
  if (!text.ends_with("\n") && !text.ends_with("\r")) text += "\r\n";
  bool upload = IsUploadMailHeader(HeaderText(b.header.text, HeaderTest::Trimmed));
  if (!upload && !b.hasEnd) text += std::string(kEomMarker) + "\r\n";
  return text + "\r\n";
}

std::string EntriesText(const std::string& file, const std::vector<ReplyBlock>& blocks, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) text += EntryText(file, blocks[i]);
  return text;
}

std::string Describe(const MailReplyHeader& h) {
  return (h.upload ? "file " + h.file + " to " : "to ") + h.recipient + " \"" + h.subject + "\"";
}

class Outbox {
 public:
  Outbox() : path_(ResolveDosName(kMailRepliesFile)), markPath_(ResolveDosNameForCreate(kOutboxMarkFile)) {}

  // The DOS error of reading the file.
  int Load() {
    Bytes data;
    int err = ReadWholeFile(path_, data);
    if (err != 0) return err;
    file_.assign(data.begin(), data.end());
    Scan();
    return 0;
  }

  // The first entry not yet sent: after the mark when the mark is valid and
  // falls on an entry boundary, else the first.
  size_t ResumeAt() const {
    int32_t mark = ReadResumeMark(markPath_, path_);
    if (mark <= 0) return 0;
    for (size_t i = 0; i < blocks_.size(); ++i)
      if (blocks_[i].next == mark) return i + 1;
    return 0;
  }

  const std::vector<ReplyBlock>& Blocks() const { return blocks_; }
  const std::string& File() const { return file_; }
  size_t Pending() const { return blocks_.size() - refused_; }

  std::vector<TextLine> Body(const ReplyBlock& b) const {
    std::vector<TextLine> lines;
    int64_t end = b.hasEnd ? b.end.start : b.next;
    LineReader reader;
    reader.Open(MemorySource(file_.substr(b.bodyStart, end - b.bodyStart)));
    TextLine line;
    while (reader.Next(line)) lines.push_back(line);
    return lines;
  }

  void Sent(size_t i) { WriteResumeMark(markPath_, blocks_[i].next); }

  // Entry i was refused: the sent entries before it are copied when asked,
  // and the file becomes the entries still to send, then the refused.
  // Sending goes on at its beginning. False when the file could not be
  // rewritten (it is left as it was, with its mark).
  bool Refused(size_t i, bool saveCopies, const CopyAuthor& author) {
    if (saveCopies) SaveSentCopyOf(path_, EntriesText(file_, blocks_, 0, i), author);
    std::string rest = EntriesText(file_, blocks_, i + 1, blocks_.size()) + EntryText(file_, blocks_[i]);
    if (!Replace(rest)) return false;
    RemoveFile(markPath_);
    ++refused_;
    Scan();
    return true;
  }

  // The end: the sent entries copied when asked; the file deleted, or
  // holding only the refused. The DOS error of that.
  int Finish(bool saveCopies, const CopyAuthor& author) {
    size_t sent = Pending();
    if (saveCopies && sent > 0) SaveSentCopyOf(path_, EntriesText(file_, blocks_, 0, sent), author);
    int err = 0;
    if (refused_ == 0) err = RemoveFile(path_);
    else if (!Replace(EntriesText(file_, blocks_, sent, blocks_.size()))) err = kDosWriteFailed;
    RemoveFile(markPath_);
    return err;
  }

 private:
  void Scan() {
    LineReader reader;
    reader.Open(MemorySource(file_));
    blocks_ = ScanReplies(reader, true, HeaderTest::Trimmed);
  }

  // A rewrite keeps the file's time, so the mark written after it (which
  // must be newer) is not taken for one older than the file.
  bool Replace(const std::string& text) {
    std::error_code ec;
    auto when = std::filesystem::last_write_time(path_, ec);
    if (ReplaceFile(path_, text) != 0) return false;
    if (!ec) std::filesystem::last_write_time(path_, when, ec);
    file_ = text;
    return true;
  }

  std::string path_;
  std::string markPath_;
  std::string file_;
  std::vector<ReplyBlock> blocks_;
  size_t refused_ = 0;  // at the end of the file
};

}  // namespace

void SendRecipient(std::string_view text, bool isLast, SessionWindow& w) {
  std::string line(text);
  if (!isLast && !line.ends_with(";")) line += ';';
  w.SendLine(line);
  if (!isLast) w.WaitForText("end to?");
}

uint16_t SendOutboxMail(SessionWindow& w) {
  w.SetWaitTimeout(kStepWaitTimeout);
  Outbox outbox;
  if (int err = outbox.Load(); err != 0) return static_cast<uint16_t>(err);
  TheOnlineUi().ShowStatus(w, "Sending Outbox CISMail");
  HostRecord* host = CurrentHost();
  bool saveCopies = host && host->SaveSentMail();
  CopyAuthor author{host ? host->UserName() : std::string(), host ? host->UserId() : std::string()};

  size_t i = outbox.ResumeAt();
  while (i < outbox.Pending()) {
    const ReplyBlock& b = outbox.Blocks()[i];
    MailReplyHeader h = ParseMailReplyHeader(HeaderText(b.header.text, HeaderTest::Trimmed));
    bool sent = h.upload ? SendUpload(w, h) : SendComposed(w, h, outbox.Body(b));
    if (sent) {
      outbox.Sent(i);
      ++i;
      continue;
    }
    WriteActivityLog("~Mail " + Describe(h) + " Refused - kept in CISMAIL.REP");
    // Unless the refused entry can be kept, sending stops here: the file
    // and its mark stay, and the next run goes on with that entry.
    if (!outbox.Refused(i, saveCopies, author)) return kDosWriteFailed;
    i = 0;
  }

  int err = outbox.Finish(saveCopies, author);
  if (host) {
    host->SetSaveSentMail(host->AlwaysSaveSentMail() == 1);
    SaveHosts();
  }
  return static_cast<uint16_t>(err);
}

}  // namespace kv
