/*
 * Indexes a message file in one pass over its lines, noting where each message starts and how long
 * it is, and groups the messages into threads. Open indexes first, then either loads all reply
 * texts into memory or keeps the file open so that texts can be read by position. Threads hold
 * iterators into the message list, so whatever removes a message must keep the thread ends valid.
 * Delete marks live in the nodes and go back to the DLT file when a forum file that was opened
 * successfully is closed.
 */
#include "frontend/messages/message_files.h"

#include <algorithm>
#include <new>
#include <optional>

#include "datafiles/forum_database.h"
#include "frontend/messages/message_ui.h"
#include "passes/work_files.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/markers.h"
#include "shared/formats/reply_file.h"
#include "shared/formats/text.h"
#include "shared/formats/saved_copy.h"
#include "shared/helpers.h"
#include "shared/ui/statusclock.h"

namespace kv {

namespace {

constexpr std::string_view kForumStart = "#: ";
constexpr std::string_view kMailStart = "Date:  ";

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Text that yields no number in range becomes 0, which WriteDeleteRequests leaves out.
int32_t ParseInt32(std::string_view s) {
  return static_cast<int32_t>(ParseWhole(s, INT32_MIN, INT32_MAX, true).value_or(0));
}

// Number and section from a start line ("#: 12345 (P) S3/Section ...").
void ParseStartLine(std::string_view line, MessageNode& node) {
  // For "#: 12345 (P) S3/Section" the number is 12345; taking out "(P)", the blanks and the "S"
  // then leaves "3/Section", so the section is 3. Without a slash the section stays 0.
  std::string text(line.substr(std::min<size_t>(3, line.size())));
  size_t lead = 0;
  while (lead < text.size() && IsBlank(text[lead])) ++lead;
  text.erase(0, lead);
  size_t blank = 0;
  while (blank < text.size() && !IsBlank(text[blank])) ++blank;
  if (blank == text.size()) return;  // no blank after the number: nothing more is read
  node.messageNumber = ParseInt32(TrimText(std::string_view(text).substr(0, blank + 1)));
  text.erase(0, blank + 1);
  // This comes before the blanks are skipped, because it leaves the blank that followed the mark
  // at the front.
  if (size_t p = text.find("(P)"); p != std::string::npos) text.erase(p, 3);
  lead = 0;
  while (lead < text.size() && IsBlank(text[lead])) ++lead;
  text.erase(0, lead);
  if (!text.empty() && text[0] == 'S') text.erase(0, 1);
  if (size_t slash = text.find('/'); slash != std::string::npos) {
    node.section = static_cast<uint16_t>(ParseWhole(std::string_view(text).substr(0, slash), 0, 65535, false).value_or(0));
  }
}

// The subject and the number it answers from an "Sb: " line.
void ParseSubjectLine(std::string_view line, MessageNode& node) {
  // The line must have at least four characters, or substr throws.
  std::string text = TrimText(line.substr(4));
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  if (!text.empty() && text[0] >= '1' && text[0] <= '9') {
    const size_t dash = text.find('-');
    // The dash counts only right after a digit: "#12345-#Printing" answers 12345 with the subject
    // "Printing", while "2nd try - help" stays whole.
    if (dash != std::string::npos && dash > 0 && text[dash - 1] >= '0' && text[dash - 1] <= '9') {
      node.replyToNumber = ParseInt32(std::string_view(text).substr(0, dash));
      text.erase(0, dash + 1);
      if (!text.empty() && text[0] == '#') text.erase(0, 1);
    }
  }
  // Cut only after the number is taken out, so all 36 characters are left for the subject itself.
  if (text.size() > kSubjectCapacity) text.resize(kSubjectCapacity);
  node.subject = std::move(text);
}

std::string_view ProgressText(MessageKind kind) {
  switch (kind) {
    case MessageKind::ForumMessages: return "Indexing forum messages...";
    case MessageKind::Mail: return "Indexing mail messages";
    case MessageKind::ForumFolder: return "Indexing stored messages";
    case MessageKind::MailFolder: return "Indexing stored mail messages";
    case MessageKind::PendingReplies: return "Indexing pending replies";
  }
  return "";
}

bool IsMailKind(MessageKind k) { return k == MessageKind::Mail || k == MessageKind::MailFolder; }

}  // namespace

std::string_view IndexResultText(IndexResult result) {
  switch (result) {
    case IndexResult::kIndexed: return "";
    case IndexResult::kNoMemory: return "Insufficient memory to index list";
    case IndexResult::kOpenError: return "Error opening file";
    case IndexResult::kReadError: return "Error reading file";
    case IndexResult::kNoMessages: return "Invalid file format/no messages found";
  }
  return "";
}

MessageFile::MessageFile(std::string_view path)
    : fileName_(path), kind_(MessageKindOf(UpperAscii(BareName(path)))) {}

// The failing returns destroy the object while writeMarks_ is still false, so a file that could
// not be opened whole never replaces or erases its DLT file.
std::unique_ptr<MessageFile> MessageFile::Open(std::string_view path) {
  std::unique_ptr<MessageFile> file;
  try {
    file.reset(new MessageFile(path));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  const IndexResult code = file->IndexMessages();
  if (code != IndexResult::kIndexed) {
    MessageError(IndexResultText(code));
    return nullptr;
  }
  if (file->kind_ == MessageKind::PendingReplies) {
    if (!file->LoadReplyBodies()) {
      MessageError("Insufficient memory to load replies");
      return nullptr;
    }
  } else if (file->file_.Open(ResolveDosName(path), false) != 0) {
    return nullptr;
  }
  // From here on the marks are the user's: closing writes them back.
  file->writeMarks_ = file->kind_ == MessageKind::ForumMessages;
  return file;
}

// The kind is forced whatever the name says. Nothing is read or opened, and writeMarks_ stays
// false, so closing writes nothing.
std::unique_ptr<MessageFile> MessageFile::NewReplyFile(std::string_view path) {
  std::unique_ptr<MessageFile> file(new MessageFile(path));
  file->kind_ = MessageKind::PendingReplies;
  return file;
}

MessageFile::~MessageFile() {
  file_.Close();
  if (writeMarks_) WriteDeleteRequests();
}

// Threads go first, since their iterators point into the message list.
void MessageFile::ClearMessageLists() {
  threads_.clear();
  messages_.clear();
}

IndexResult MessageFile::IndexMessages() {
  ClearMessageLists();
  LineReader lines;
  if (lines.Open(fileName_) != 0) return IndexResult::kOpenError;
  // The inner block ends this progress display before the steps below, two of which open their
  // own.
  IndexResult code;
  {
    MessageProgress progress(ProgressText(kind_));
    try {
      code = kind_ == MessageKind::PendingReplies ? IndexReplies(lines) : IndexReceived(lines);
    } catch (const std::bad_alloc&) {
      code = IndexResult::kNoMemory;
    }
    // A failure part way would leave messages without lengths and threads without messages, so
    // both lists are emptied.
    if (code != IndexResult::kIndexed && code != IndexResult::kNoMessages) ClearMessageLists();
  }
  lines.Close();
  if (code != IndexResult::kIndexed) return code;
  if (kind_ == MessageKind::ForumMessages) {
    ReadDeleteRequests();
    if (const ForumNode* forum = OwnForum(); forum && forum->SkipDuplicates()) RemoveDuplicates();
  } else if (kind_ == MessageKind::ForumFolder || kind_ == MessageKind::MailFolder) {
    CollapseThreads();
  }
  return code;
}

// A message has no end marker here: it runs from its start line to the next start line, the next
// SOM or the end of the file. With start lines at 0 and 1200, the first message is 1200 bytes
// long, its start line included.
IndexResult MessageFile::IndexReceived(LineReader& lines) {
  const bool mail = IsMailKind(kind_);
  const std::string_view start = mail ? kMailStart : kForumStart;
  std::optional<MessageIt> current;
  ThreadList::iterator thread = threads_.end();
  bool threadOpen = false;  // a SOM began a thread that has no message yet
  auto finish = [&current](int64_t at) {
    if (current) (*current)->bodyLength = (*current)->indexedLength = static_cast<size_t>(at - (*current)->bodyStart);
  };
  TextLine line;
  while (lines.Next(line)) {
    RefreshClock();
    if (mail && HasSom(line.text)) {
      finish(line.start);
      current.reset();
      // The end iterator stands for "no message yet". If no start line follows, DropEmptyThreads
      // takes the thread out again.
      threads_.push_back({messages_.end(), messages_.end()});
      thread = std::prev(threads_.end());
      threadOpen = true;
      continue;
    }
    // In mail the length must also fit, so a "Date:" line of another length inside a text does not
    // begin a new message.
    const bool startLine = line.text.compare(0, start.size(), start) == 0 &&
                           (!mail || (line.text.size() >= 25 && line.text.size() <= 31));
    if (startLine) {
      finish(line.start);
      MessageNode node;
      node.bodyStart = line.start;
      ParseStartLine(line.text, node);
      const MessageIt it = messages_.insert(messages_.end(), std::move(node));
      if (!mail && IsForumVisitLine(line.text)) {
        threads_.push_back({it, it});
        thread = std::prev(threads_.end());
      } else if (threadOpen) {
        thread->first = thread->last = it;
      } else if (thread == threads_.end()) {
        // Messages before the first thread's start form a thread of their own.
        threads_.push_back({it, it});
        thread = std::prev(threads_.end());
      }
      threadOpen = false;
      thread->last = it;
      current = it;
      continue;
    }
    if (current && IsSubjectLine(line.text)) ParseSubjectLine(line.text, **current);
  }
  if (lines.Error() != 0) return IndexResult::kReadError;
  // Only the last message is still open here. On a read error it stays unfinished, which does no
  // harm because IndexMessages then clears the lists.
  finish(lines.Position());
  DropEmptyThreads();
  return messages_.empty() ? IndexResult::kNoMessages : IndexResult::kIndexed;
}

// The text of a reply starts after its ";" header and normally stops before the end marker. With a
// text at 40 and the marker at 200 the length is 160. If the marker line also carries a CC, it and
// the lines after it belong to the reply, so with the next header at 260 the length is 220.
IndexResult MessageFile::IndexReplies(LineReader& lines) {
  std::optional<MessageIt> current;
  bool newReply = false;
  bool ccPending = false;
  auto finish = [&current](int64_t at) {
    if (current) (*current)->bodyLength = (*current)->indexedLength = static_cast<size_t>(at - (*current)->bodyStart);
  };
  TextLine line;
  while (lines.Next(line)) {
    const bool header = !line.text.empty() && line.text[0] == ';';
    if (newReply) {
      newReply = false;
      (*current)->bodyStart = line.start;
      // A header right after a header (a file sent as mail has no body)
      // is the next reply, not this one's first line.
      if (!header) continue;
    }
    if (HasEom(line.text)) {
      if (HasCc(line.text)) {
        ccPending = true;
      } else {
        finish(line.start);
        current.reset();
      }
      continue;
    }
    if (!header) continue;
    if (ccPending) {
      ccPending = false;
      finish(line.start);
    }
    MessageNode node;
    node.headerText = line.text;
    // Holds when no line follows the header: the reply is then empty and starts at the end of the
    // file.
    node.bodyStart = line.next;
    current = messages_.insert(messages_.end(), std::move(node));
    newReply = true;
  }
  if (lines.Error() != 0) return IndexResult::kReadError;
  if (ccPending) finish(lines.Position());
  if (!messages_.empty()) threads_.push_back({messages_.begin(), std::prev(messages_.end())});
  return messages_.empty() ? IndexResult::kNoMessages : IndexResult::kIndexed;
}

// Erase already returns the following thread, so the loop must not step on by itself.
void MessageFile::DropEmptyThreads() {
  for (auto t = threads_.begin(); t != threads_.end();) {
    t = t->first == messages_.end() ? threads_.erase(t) : std::next(t);
  }
}

void MessageFile::RemoveDuplicates() {
  MessageProgress progress("Removing duplicates...");
  for (ThreadNode& t : threads_) {
    // Of several copies of a number within one visit the last one stays;
    // the visit's first message neither goes nor removes others.
    for (MessageIt m = t.last; m != t.first; --m) {
      MessageIt before = std::prev(m);
      while (before != t.first) {
        // Taken before the erase, which would make the iterator useless for stepping back. In a
        // visit numbered 5, 7, 8, 7 the second message goes. First and last of a thread are never
        // erased, so its ends stay valid.
        MessageIt prev = std::prev(before);
        if (before->messageNumber == m->messageNumber) messages_.erase(before);
        before = prev;
      }
    }
  }
}

// The first 20 characters of a line are read as a number, and lines without one are skipped. All
// messages with that number are marked, so repeated copies share the mark.
int MessageFile::ReadDeleteRequests() {
  LineReader lines;
  const int opened = lines.Open(WithExtension(fileName_, "DLT"));
  if (opened != 0) return opened;
  MessageProgress progress("Updating delete requests...");
  TextLine line;
  while (lines.Next(line)) {
    std::string_view text = std::string_view(line.text).substr(0, 20);
    if (text.empty()) continue;
    const std::optional<int64_t> n = ParseWhole(TrimText(text), INT32_MIN, INT32_MAX, true);
    if (!n) continue;
    for (MessageNode& m : messages_) {
      if (m.messageNumber == *n) m.SetDeleteMark(true);
    }
  }
  lines.Close();
  return 0;
}

// The file is made anew from the marks, not added to. With no marks left it is erased, or the old
// requests would be read again at the next opening. When writing fails, the forum's pending bit is
// left as it was.
bool MessageFile::WriteDeleteRequests() {
  std::string text;
  for (const MessageNode& m : messages_) {
    if (m.MarkedForDeletion() && m.messageNumber != 0) text += std::to_string(m.messageNumber) + "\r\n";
  }
  const std::string dlt = WithExtension(fileName_, "DLT");
  ForumNode* forum = OwnForum();
  const uint16_t before = forum ? forum->PendingFlags() : 0;
  if (text.empty()) {
    if (FileExists(ResolveDosName(dlt))) EraseFile(ResolveDosName(dlt));
    if (forum) ClearForumPending(forum, kPendingDeletes);
  } else {
    const int error = ReplaceFile(ResolveDosNameForCreate(dlt), text);
    if (error != 0) {
      MessageError("Error " + std::to_string(error) + " writing delete requests");
      return false;
    }
    if (forum) SetForumPending(forum, kPendingDeletes);
  }
  // The record is saved only when the bit really changed.
  if (forum && forum->PendingFlags() != before) SaveForumRecord(forum);
  return true;
}

void MessageFile::CollapseThreads() {
  // An empty list has no last element for std::prev to reach.
  if (messages_.empty()) {
    threads_.clear();
    return;
  }
  threads_.clear();
  threads_.push_back({messages_.begin(), std::prev(messages_.end())});
}

// file_ is not opened for replies, so later reads rely on these copies. The file is read a second
// time here, so each range is checked against its present size; the negative test comes first
// because the cast would turn such a start into a huge number.
bool MessageFile::LoadReplyBodies() {
  Bytes data;
  if (ReadWholeFile(ResolveDosName(fileName_), data) != 0) return false;
  for (MessageNode& m : messages_) {
    if (m.bodyStart < 0 || static_cast<size_t>(m.bodyStart) + m.bodyLength > data.size()) return false;
    m.body.assign(reinterpret_cast<const char*>(data.data()) + m.bodyStart, m.bodyLength);
  }
  return true;
}

// A failed read gives an empty text, a short one what was read.
std::string MessageFile::LoadMessageBody(MessageNode& node) {
  std::string text;
  const size_t n = std::min(node.bodyLength, kLoadedTextMax);
  if (kind_ == MessageKind::PendingReplies) {
    text = node.body.substr(0, n);
  } else {
    text.resize(n);
    size_t got = 0;
    if (file_.Seek(node.bodyStart) != 0 || file_.Read(text.data(), n, got) != 0) got = 0;
    text.resize(got);
  }
  if (node.bodyLength > kLoadedTextMax) {
    MessageError("WARNING: Message too long, partial message loaded");
    // Cut back to the last whole line: the CR and the byte after it stay.
    const size_t cr = text.rfind('\r');
    if (cr != std::string::npos && cr > 0) {
      text.resize(std::min(text.size(), cr + 2));
      // With 30000 bytes and the last CR at 24500, text and bodyLength become 24502, so a second
      // load gives no warning. indexedLength keeps 30000, which ReadRawMessage needs to copy the
      // whole message. Without a CR to cut at, bodyLength stays as it was.
      node.bodyLength = text.size();
    }
  }
  return text;
}

int MessageFile::ReadRawMessage(const MessageNode& node, std::string& bytes) {
  if (kind_ == MessageKind::PendingReplies) {
    bytes = node.body;
    return 0;
  }
  bytes.assign(node.indexedLength, '\0');
  size_t got = 0;
  int error = file_.Seek(node.bodyStart);
  if (error == 0) error = file_.Read(bytes.data(), bytes.size(), got);
  // Fewer bytes than indexed count as an error, and the buffer is then emptied, so a caller never
  // gets part of a message.
  if (error == 0 && got != bytes.size()) error = kDosShortRead;
  if (error != 0) bytes.clear();
  return error;
}

std::string MessageFile::MessageHead(const MessageNode& node, size_t max) {
  if (kind_ == MessageKind::PendingReplies) return node.body.substr(0, max);
  // Bounded by the indexed length too, so a short message does not run on into the next one.
  std::string text(std::min(max, node.indexedLength), '\0');
  size_t got = 0;
  if (file_.Seek(node.bodyStart) != 0 || file_.Read(text.data(), text.size(), got) != 0) got = 0;
  text.resize(got);
  return text;
}

// When memory runs out, the old text and its length remain. Other kinds return true with nothing
// stored.
bool MessageFile::StoreMessageBody(MessageNode& node, std::string_view text) {
  if (kind_ != MessageKind::PendingReplies) return true;
  try {
    node.body.assign(text);
  } catch (const std::bad_alloc&) {
    return false;
  }
  node.bodyLength = node.body.size();
  return true;
}

// Only the lists change; nothing is written to the file. indexedLength stays 0, as the reply has
// no place in the file and is read from memory.
MessageIt MessageFile::AppendReply(std::string header, std::string body) {
  MessageNode node;
  node.headerText = std::move(header);
  node.body = std::move(body);
  node.bodyLength = node.body.size();
  const MessageIt it = messages_.insert(messages_.end(), std::move(node));
  if (threads_.empty()) {
    threads_.push_back({it, it});
  } else {
    threads_.back().last = it;
  }
  return it;
}

// The threads are adjusted while the message is still in the list, because std::next and std::prev
// need its neighbours. A thread of just this message is tested first; otherwise its first would
// move past its last.
void MessageFile::RemoveMessage(MessageIt it) {
  for (auto t = threads_.begin(); t != threads_.end();) {
    if (t->first == it && t->last == it) {
      t = threads_.erase(t);
      continue;
    }
    if (t->first == it) t->first = std::next(it);
    if (t->last == it) t->last = std::prev(it);
    ++t;
  }
  messages_.erase(it);
}

// Starts at 1 because the loop stops at the last message without counting it. The thread must hold
// at least one message.
size_t MessageFile::ThreadMessageCount(const ThreadNode& thread) {
  size_t n = 1;
  for (MessageIt m = thread.first; m != thread.last; ++m) ++n;
  return n;
}

// Compares addresses, not numbers, so copies with the same number are told apart. The match is
// tested before the end, or the last message would never be found.
size_t MessageFile::MessagePosition(const ThreadNode& thread, const MessageNode* message) {
  size_t n = 1;
  for (MessageIt m = thread.first;; ++m, ++n) {
    if (&*m == message) return n;
    if (m == thread.last) return 0;
  }
}

ForumNode* MessageFile::OwnForum() const {
  if (IsMailKind(kind_) || IsMailReplyFile(fileName_)) return nullptr;
  const std::string_view stem = StemOf(BareName(fileName_));
  for (ForumNode& forum : ForumNodeList()) {
    // The extension "X" only completes a name; the comparison uses the part before it, letter case
    // aside. Forums for which no name can be made are passed over.
    const std::optional<std::string> name = ForumWorkFile(WorkFileBase(forum), "X");
    if (name && SameTextIgnoringCase(StemOf(BareName(*name)), stem)) return &forum;
  }
  return nullptr;
}

}  // namespace kv
