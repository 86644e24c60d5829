#pragma once
// The front end's view of one message file: opening it indexes every
// message (or pending reply) with where it lies, its number, section,
// subject and the number it answers, and groups the messages into threads
// (one per mail retrieval or forum visit). The reader, composer and outbox
// work on these lists, load a message's text with LoadMessageBody and keep
// edited replies with StoreMessageBody. A forum file's delete marks are
// read from its DLT file when it is indexed and written back when it is
// closed. The file formats are those of shared/formats.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/files.h"
#include "shared/formats/received.h"

namespace kv {

class ForumNode;

inline constexpr uint16_t kMessageDeleteMark = 0x8000;
// What LoadMessageBody reads of a message at most.
inline constexpr size_t kLoadLimit = 24576;
inline constexpr size_t kLoadedTextMax = kLoadLimit - 2;
inline constexpr size_t kSubjectCapacity = 36;

struct MessageIndexRecord {
  int64_t bodyStart = 0;  // the start line; for a reply, the line after its header
  size_t bodyLength = 0;
  // The bytes the message takes in its file as indexed (LoadMessageBody
  // may shorten bodyLength to what it loaded).
  size_t indexedLength = 0;
  std::string headerText;  // pending replies: the header line with its ";"
  std::string body;        // pending replies: the text in memory
  int32_t messageNumber = 0;
  int32_t replyToNumber = 0;
  uint16_t section = 0;
  std::string subject;  // at most 36
  uint16_t flags = 0;

  bool MarkedForDeletion() const { return (flags & kMessageDeleteMark) != 0; }
  void SetDeleteMark(bool on) {
    flags = static_cast<uint16_t>(on ? (flags | kMessageDeleteMark) : (flags & ~kMessageDeleteMark));
  }
};

using MessageNode = MessageIndexRecord;
using MessageList = std::list<MessageNode>;
using MessageIt = MessageList::iterator;

// A run of messages from first to last (both included).
struct ThreadNode {
  MessageIt first;
  MessageIt last;
};
using ThreadList = std::list<ThreadNode>;

// The results of IndexMessages.
enum class IndexResult : int {
  kIndexed = 0,
  kNoMemory = 1,
  kOpenError = 2,
  kReadError = 3,
  kNoMessages = 4,
};
std::string_view IndexResultText(IndexResult result);

class MessageFile {
 public:
  // Opens and indexes a file (its kind from its name). On failure the
  // reason is shown and nullptr returned.
  static std::unique_ptr<MessageFile> Open(std::string_view path);
  // An empty pending-reply file object for a composer to fill, for a reply
  // file that is missing or empty.
  static std::unique_ptr<MessageFile> NewReplyFile(std::string_view path);

  // Closing writes a forum file's delete marks back as DLT requests.
  ~MessageFile();
  MessageFile(const MessageFile&) = delete;
  MessageFile& operator=(const MessageFile&) = delete;

  const std::string& FileName() const { return fileName_; }
  MessageKind Kind() const { return kind_; }
  MessageList& Messages() { return messages_; }
  ThreadList& Threads() { return threads_; }

  IndexResult IndexMessages();
  void ClearMessageLists();
  void RemoveDuplicates();
  // Marks the messages the DLT file names; its DOS error (2 when missing).
  int ReadDeleteRequests();
  // Writes the marked numbers to the DLT file (deleted when there are
  // none) and sets or clears the forum's delete bit. False when the file
  // could not be written (reported).
  bool WriteDeleteRequests();
  void CollapseThreads();
  bool LoadReplyBodies();

  // The text of a message: at most kLoadedTextMax bytes; a message cut
  // there is trimmed back to its last whole line, with a warning.
  std::string LoadMessageBody(MessageNode& node);
  // The message's bytes as its file holds them, whole (for saving a copy);
  // a pending reply's text in memory. The DOS error of the read.
  int ReadRawMessage(const MessageNode& node, std::string& bytes);
  // At most max bytes from the message's start (its header lines).
  std::string MessageHead(const MessageNode& node, size_t max);
  // Pending replies keep edited text in memory; other kinds ignore it.
  bool StoreMessageBody(MessageNode& node, std::string_view text);

  // A pending reply added at the end (the one thread grows with it).
  MessageIt AppendReply(std::string header, std::string body);
  // Takes a message out of the lists (threads that held only it go too).
  void RemoveMessage(MessageIt it);

  static size_t ThreadMessageCount(const ThreadNode& thread);
  // 1-based; 0 when the message is not in the thread.
  static size_t MessagePosition(const ThreadNode& thread, const MessageNode* message);

  // The forum whose work files this file is (found by the file's own base
  // name), or nullptr: mail files and files of no forum of the list.
  ForumNode* OwnForum() const;

 private:
  explicit MessageFile(std::string_view path);
  IndexResult IndexReceived(class LineReader& lines);
  IndexResult IndexReplies(class LineReader& lines);
  void DropEmptyThreads();

  std::string fileName_;  // as given (the kind is decided from its upper case)
  MessageKind kind_;
  ByteFile file_;         // kinds 0-3: open for reading texts
  bool writeMarks_ = false;  // a forum file opened whole: its marks go back at close
  MessageList messages_;
  ThreadList threads_;
};

}  // namespace kv
