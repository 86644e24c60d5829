/*
 * Shows a message file on three levels, a list of threads, the messages of one thread and the text
 * of one message, and runs the commands given on a message. Run is a small state machine: each
 * level's method loops over its own window and returns the level to go to next. The position
 * (thread_, message_) is shared by all levels, so stepping through texts also moves the choice in
 * the lists. Delete marks are set on the file's own nodes and written when the file closes, which
 * is why ReadMessages ends the reader, closes the file and then works out the forum's pending
 * state.
 */
#include "frontend/reader/message_reader.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "datafiles/forum_database.h"
#include "datafiles/pending_work.h"
#include "frontend/config_start.h"
#include "frontend/help.h"
#include "frontend/messages/message_files.h"
#include "frontend/modules.h"
#include "frontend/printing/print_text.h"
#include "frontend/reader/reader_screen.h"
#include "frontend/reader/reader_support.h"
#include "platform/dos/files.h"
#include "platform/kit/beep.h"
#include "platform/kit/commands.h"
#include "platform/kit/picklist.h"
#include "platform/kit/textview.h"
#include "platform/screen/key_codes.h"
#include "shared/config/config.h"
#include "shared/formats/text.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

// The \x01 bytes stand in pairs around the key names. The literals are split after them because a
// hex escape takes in every hex digit that follows: "\x01F1" in one piece would be a single
// escape.
constexpr std::string_view kThreadHints = " \x01" "F1\x01 Help   \x01" "Enter\x01 Read   \x01" "Esc\x01 Leave";
constexpr std::string_view kListHints =
    " \x01" "F1\x01 Help  \x01" "Enter\x01 Read  \x01" "Del\x01 Mark  \x01" "R\x01" "eply  \x01" "S\x01" "ave  p\x01" "U\x01" "rge  "
    "\x01" "P\x01" "rint  \x01" "[ ]\x01 Thread  \x01" "Esc\x01 Back";
constexpr std::string_view kTextHints =
    " \x01" "F1\x01 Help  \x01" "N\x01" "ext  \x01" "B\x01" "ack  \x01" "[ ]\x01 Thread  \x01" "Del\x01 Mark  \x01" "R\x01" "eply  "
    "\x01" "S\x01" "ave  p\x01" "U\x01" "rge  \x01" "P\x01" "rint  \x01" "Esc\x01 List";
constexpr std::string_view kNoComposer = "The message composer is not available";

// Cut or padded to n.
std::string Column(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// A string longer than n is kept whole, so a wide number shifts the rest of the line instead of
// losing digits.
std::string RightAligned(const std::string& s, size_t n) {
  return s.size() >= n ? s : std::string(n - s.size(), ' ') + s;
}

bool IsMail(MessageKind k) { return k == MessageKind::Mail || k == MessageKind::MailFolder; }

// The keys every level shares, in a table with room for them.
void BindMessageKeys(CommandProcessor& p) {
  p.Bind(kKeyDel, kReaderMark);
  BindLetter(p, 'D', kReaderMark);
  BindLetter(p, 'R', kReaderReply);
  BindLetter(p, 'S', kReaderSave);
  BindLetter(p, 'U', kReaderPurge);
  BindLetter(p, 'P', kReaderPrint);
  p.Bind(']', kReaderNextThread);
  p.Bind('[', kReaderPreviousThread);
  p.Bind(NavKeyCode(NavKey::PgDn, kModCtrl), kReaderNextThread);
  p.Bind(NavKeyCode(NavKey::PgUp, kModCtrl), kReaderPreviousThread);
  p.Bind(kKeyF1, kReaderHelp);
}

void ReaderHelp() {
  if (Modules().showHelp) Modules().showHelp(kHelpReaderKeys);
}

class Reader {
 public:
  Reader(MessageFile& file, ForumNode* forum);
  void Run();

 private:
  // Done is no screen: it ends the loop in Run.
  enum class Level { Threads, Messages, Text, Done };

  Level RunThreadList();
  Level RunMessageList();
  Level RunText();

  void EnterThread(size_t t);
  // To the next (+1) or previous (-1) message, over into the next or
  // previous thread; false at either end of the file.
  bool Step(int direction);
  bool MoveThread(int direction);
  void ShowText();

  // What a key does to the current message; true when it was done.
  bool Act(uint16_t command);
  bool ToggleMark();
  void Reply();
  void Save();
  void Purge();
  bool CopyTo(const std::optional<std::string>& target, std::string_view what);

  MessageNode& Current() { return *messages_[message_]; }
  const MessageHeadFields& Head(const MessageNode& node);
  // The forum of the copies, looked up again for every use: the composer
  // could have had the list loaded anew.
  ForumNode* Forum() const { return forumId_.empty() ? nullptr : FindForum(forumId_); }

  std::string ThreadItem(int item);
  std::string ThreadTopic(const ThreadNode& t);
  std::string MessageItem(int item);
  std::string ListTitle() const;
  std::string TextTitle();

  MessageFile& file_;
  std::string forumId_;
  bool mail_;
  // Iterators into the file's thread list, held here for access by index. The file must outlive
  // the reader.
  std::vector<ThreadList::iterator> threads_;
  // Holds at least one message once EnterThread has run, and message_ must stay a valid index into
  // it, since Current does not check.
  std::vector<MessageIt> messages_;  // of the current thread
  size_t thread_ = 0;
  size_t message_ = 0;
  // Parsed heads by node address, so a redraw of a list does not read the file again for each
  // line.
  std::unordered_map<const MessageNode*, MessageHeadFields> heads_;
  // Saved and purged messages are remembered for this run of the reader alone, to flag them in the
  // list and the title.
  std::set<const MessageNode*> saved_;
  std::set<const MessageNode*> purged_;

  // Both key tables stand before the windows that take their addresses: members are built in this
  // order and destroyed in reverse, so the tables outlive their users.
  CommandProcessor listKeys_;
  CommandProcessor textKeys_;
  PickList threadList_;
  PickList messageList_;
  TextViewer viewer_;
  KeyHints hints_;
};

// Builds the three windows over the same area, which is why each level erases the other windows
// before it shows its own. The list callbacks capture this and read the current thread and message
// through it, so a Reader must not be copied or moved.
Reader::Reader(MessageFile& file, ForumNode* forum)
    : file_(file),
      mail_(IsMail(file.Kind())),
      listKeys_(StandardKeyTable(256)),
      textKeys_(KeyTable::FromBytes(TextKeyTable().Bytes(), 256)),
      threadList_(ReaderArea(), SetColours(1), kDefaultWindowOptions | kWinFramed, ReaderArea().Width(), 1,
                  [this](int item) { return ThreadItem(item); }, &listKeys_),
      messageList_(ReaderArea(), SetColours(1), kDefaultWindowOptions | kWinFramed, ReaderArea().Width(), 1,
                   [this](int item) { return MessageItem(item); }, &listKeys_),
      viewer_(ReaderArea(), SetColours(1), kDefaultWindowOptions | kWinFramed, &textKeys_) {
  // Without a forum from the caller the file's own is taken; when there is none either, forumId_
  // stays empty and Forum() returns null.
  if (!forum) forum = file.OwnForum();
  if (forum) forumId_ = forum->ForumId();
  for (auto t = file.Threads().begin(); t != file.Threads().end(); ++t) threads_.push_back(t);
  BindMessageKeys(listKeys_);
  BindMessageKeys(textKeys_);
  BindLetter(textKeys_, 'N', kReaderNext);
  BindLetter(textKeys_, 'B', kReaderPrevious);
  // Must follow BindMessageKeys, which has just bound F1 to kReaderHelp in this table too: in the
  // text F1 goes through the viewer's help command and the hook set next.
  textKeys_.Bind(kKeyF1, kCmdHelp);
  viewer_.SetHelpHook(ReaderHelp);
  for (Window* w : {static_cast<Window*>(&threadList_), static_cast<Window*>(&messageList_),
                    static_cast<Window*>(&viewer_)}) {
    UseDialogFrame(*w);
  }
  threadList_.SetItemCount(static_cast<int>(threads_.size()));
  threadList_.SetTitle(" " + std::string(BareName(file.FileName())) + ": " + std::to_string(threads_.size()) +
                       (mail_ ? " retrievals " : " visits "));
}

void Reader::Run() {
  // EnterThread(0) needs a first thread, so a file without any shows nothing.
  if (threads_.empty()) return;
  EnterThread(0);
  // A single thread needs no choosing: the message list comes first, and Esc there leaves the
  // reader.
  Level level = threads_.size() > 1 ? Level::Threads : Level::Messages;
  while (level != Level::Done) {
    switch (level) {
      case Level::Threads: level = RunThreadList(); break;
      case Level::Messages: level = RunMessageList(); break;
      default: level = RunText(); break;
    }
  }
}

Reader::Level Reader::RunThreadList() {
  viewer_.Erase();
  messageList_.Erase();
  hints_.Show(kThreadHints);
  // The list counts its choices from 1 and thread_ counts from 0, hence the + 1 here and the - 1
  // on the way back.
  threadList_.SetChoice(static_cast<int>(thread_) + 1);
  for (;;) {
    threadList_.Process();
    switch (threadList_.LastCommand()) {
      case kCmdSelect:
        EnterThread(static_cast<size_t>(threadList_.Choice() - 1));
        return Level::Messages;
      case kCmdQuit:
      case kCmdError: return Level::Done;
      case kReaderHelp: ReaderHelp(); break;
      default: break;  // a click elsewhere, a key of no use here
    }
  }
}

Reader::Level Reader::RunMessageList() {
  viewer_.Erase();
  threadList_.Erase();
  hints_.Show(kListHints);
  for (;;) {
    // Count, choice and title are set on every round, because a move to another thread replaces
    // messages_ and a mark moves message_.
    messageList_.SetItemCount(static_cast<int>(messages_.size()));
    messageList_.SetChoice(static_cast<int>(message_) + 1);
    messageList_.SetTitle(ListTitle());
    messageList_.Process();
    // The highlighted line becomes the current message before any command is looked at, as Act and
    // ToggleMark work on Current().
    message_ = static_cast<size_t>(messageList_.Choice() - 1);
    const uint16_t cmd = messageList_.LastCommand();
    switch (cmd) {
      case kCmdSelect: return Level::Text;
      case kCmdQuit: return threads_.size() > 1 ? Level::Threads : Level::Done;
      case kCmdError: return Level::Done;
      case kReaderMark:
        // Marking runs down the list.
        if (ToggleMark() && message_ + 1 < messages_.size()) ++message_;
        break;
      case kReaderNextThread:
      case kReaderPreviousThread:
        if (!MoveThread(cmd == kReaderNextThread ? 1 : -1)) KitBeep();
        break;
      default: Act(cmd); break;
    }
  }
}

Reader::Level Reader::RunText() {
  threadList_.Erase();
  messageList_.Erase();
  hints_.Show(kTextHints);
  ShowText();
  for (;;) {
    // Set anew on every round, since a mark, a save or a purge changes the flags in the title
    // without a change of text.
    viewer_.SetTitle(TextTitle());
    viewer_.Process();
    const uint16_t cmd = viewer_.LastCommand();
    switch (cmd) {
      case kCmdQuit: return Level::Messages;
      case kCmdError: return Level::Done;
      // Enter goes on to the next message here: whatever is not kReaderPrevious steps by +1.
      case kCmdSelect:
      case kReaderNext:
      case kReaderPrevious:
        if (Step(cmd == kReaderPrevious ? -1 : 1)) ShowText();
        else KitBeep();
        break;
      case kReaderNextThread:
      case kReaderPreviousThread:
        if (MoveThread(cmd == kReaderNextThread ? 1 : -1)) ShowText();
        else KitBeep();
        break;
      // Act does not know this command. Unlike in the list, a mark in the text stays on the same
      // message.
      case kReaderMark: ToggleMark(); break;
      default: Act(cmd); break;
    }
  }
}

// Makes t the current thread and its first message the current one. The range from first to last
// includes last, so the loop tests after adding: a thread of one message, with first equal to
// last, still yields that one.
void Reader::EnterThread(size_t t) {
  thread_ = t;
  messages_.clear();
  const ThreadNode& thread = *threads_[t];
  for (MessageIt m = thread.first;; ++m) {
    messages_.push_back(m);
    if (m == thread.last) break;
  }
  message_ = 0;
}

// In a file with threads of 3 and 2 messages, +1 from the third message of the first thread lands
// on the first of the second, and -1 from there returns to the third. At either end of the file
// the position stays as it is.
bool Reader::Step(int direction) {
  if (direction > 0) {
    if (message_ + 1 < messages_.size()) {
      ++message_;
      return true;
    }
    if (thread_ + 1 >= threads_.size()) return false;
    EnterThread(thread_ + 1);
    return true;
  }
  if (message_ > 0) {
    --message_;
    return true;
  }
  if (thread_ == 0) return false;
  EnterThread(thread_ - 1);
  // EnterThread has set message_ to 0; going backwards enters a thread at its end.
  message_ = messages_.size() - 1;
  return true;
}

// Lands on the first message of the neighbouring thread in both directions, unlike Step, and
// leaves the position alone when there is no such thread.
bool Reader::MoveThread(int direction) {
  if (direction > 0 ? thread_ + 1 >= threads_.size() : thread_ == 0) return false;
  EnterThread(direction > 0 ? thread_ + 1 : thread_ - 1);
  return true;
}

void Reader::ShowText() { viewer_.SetLines(DisplayLines(file_.LoadMessageBody(Current()))); }

// Holds the commands that leave the position unchanged and work alike in the list and in the text.
// True tells that the command was known, not that it succeeded: a refused reply or a cancelled
// purge returns true as well.
bool Reader::Act(uint16_t command) {
  switch (command) {
    case kReaderReply: Reply(); return true;
    case kReaderSave: Save(); return true;
    case kReaderPurge: Purge(); return true;
    case kReaderPrint: PrintText(file_.LoadMessageBody(Current())); return true;
    case kReaderHelp: ReaderHelp(); return true;
    default: return false;
  }
}

// True means that the mark was changed, in either direction, so the message list moves down after
// an unmark too.
bool Reader::ToggleMark() {
  MessageNode& m = Current();
  // Only a forum's messages have delete requests, and only by number.
  if (file_.Kind() != MessageKind::ForumMessages || m.messageNumber == 0) {
    KitBeep();
    return false;
  }
  m.SetDeleteMark(!m.MarkedForDeletion());
  return true;
}

void Reader::Reply() {
  const MessageNode& m = Current();
  // A forum message is answered by its number; 0 would name the message
  // the pass posted last.
  if (file_.Kind() == MessageKind::PendingReplies || (!mail_ && m.messageNumber <= 0)) {
    KitBeep();
    return;
  }
  if (!Modules().composeMessage) {
    PopupMessage(kNoComposer);
    return;
  }
  ReplyHeader header;
  // The reference points into heads_, whose elements keep their place when others are added.
  const MessageHeadFields& head = Head(m);
  // Mail is answered without a number and with the subject parsed from its head; a forum reply
  // takes number and subject from the node.
  header.messageNumber = mail_ ? 0 : m.messageNumber;
  header.section = m.section;
  header.subject = mail_ ? head.subject : m.subject;
  header.from = head.from;
  Modules().composeMessage(mail_ ? 1 : 0, &header);
  // The reply may have given the forum work for the next pass, so its pending flag is worked out
  // again.
  if (ForumNode* forum = Forum()) forum->SetPassPending(ForumHasWork(forum));
}

void Reader::Save() {
  // The message is flagged as saved only after the copy succeeded; Purge keeps the same order.
  if (CopyTo(SaveFolderPath(file_, Forum()), "saving to")) saved_.insert(&Current());
}

void Reader::Purge() {
  const MessageNode& m = Current();
  const std::string question =
      m.messageNumber != 0 ? "Purge message " + std::to_string(m.messageNumber) + "?" : "Purge this message?";
  // Only the answer 1 goes on; every other one leaves without a copy.
  if (PopupYesNo(question, 0, 0) != 1) return;
  if (CopyTo(PurgeFilePath(file_, Forum()), "purging to")) purged_.insert(&Current());
}

// Appends the raw bytes of the current message to target and reports a failure itself, so callers
// need just the result. An empty target means that no path could be built; what is the wording for
// the error message, as in "saving to".
bool Reader::CopyTo(const std::optional<std::string>& target, std::string_view what) {
  if (file_.Kind() == MessageKind::PendingReplies) {
    KitBeep();
    return false;
  }
  if (!target) {
    PopupError("The forum's folder name is too long");
    return false;
  }
  // Without this check a message saved from the folder itself would be appended to the file being
  // read.
  if (SameFile(*target, file_.FileName())) {
    PopupError("The message is in " + std::string(BareName(*target)) + " already");
    return false;
  }
  std::string bytes;
  int error = file_.ReadRawMessage(Current(), bytes);
  // Runs only after a good read, so a failed read leaves the target untouched; the popup shows
  // whichever error came first.
  if (error == 0) error = AppendAtLineStart(*target, bytes);
  if (error != 0) {
    PopupError("Error " + std::to_string(error) + " " + std::string(what) + " " + *target);
    return false;
  }
  return true;
}

// Parses a node's head on first use and answers from heads_ afterwards. The key is the node's
// address, so nodes must stay in place while the reader runs.
const MessageHeadFields& Reader::Head(const MessageNode& node) {
  auto it = heads_.find(&node);
  if (it == heads_.end())
    it = heads_.emplace(&node, ParseMessageHead(file_.MessageHead(node, kMessageHeadBytes), mail_)).first;
  return it->second;
}

std::string Reader::ThreadItem(int item) {
  // Items count from 1; a number outside the list gives an empty line instead of a bad index.
  if (item < 1 || item > static_cast<int>(threads_.size())) return {};
  const ThreadNode& t = *threads_[static_cast<size_t>(item - 1)];
  const MessageHeadFields& head = Head(*t.first);
  const size_t count = MessageFile::ThreadMessageCount(t);
  size_t marked = 0;
  // Marks are counted at each drawing, so the line follows the marks set in the message list or
  // the text.
  for (MessageIt m = t.first;; ++m) {
    if (m->MarkedForDeletion()) ++marked;
    if (m == t.last) break;
  }
  std::string line = RightAligned(std::to_string(item), 4) + "  " + Column(head.date, 9) + "  " + ThreadTopic(t) +
                     RightAligned(std::to_string(count), 6) + (count == 1 ? " message " : " messages");
  if (marked > 0) line += "  " + std::to_string(marked) + " marked";
  return line;
}

// Both forms are 34 characters wide, which keeps the count after them in its column: 14 for the
// numbers, a blank and 19 for the subject.
std::string Reader::ThreadTopic(const ThreadNode& t) {
  if (mail_) return Column(Head(*t.first).subject, 34);
  // A visit: the numbers it brought and the first numbered message's
  // subject (the visit's own header message has neither).
  int32_t low = 0, high = 0;
  const MessageNode* first = nullptr;
  for (MessageIt m = t.first;; ++m) {
    if (m->messageNumber > 0) {
      if (!first) first = &*m;
      // While low is 0 no number has been seen, which works because numbers of 0 and below are
      // skipped. Messages 120, 118 and 125 give "118-125", a single 120 gives "120".
      low = low == 0 ? m->messageNumber : std::min(low, m->messageNumber);
      high = std::max(high, m->messageNumber);
    }
    if (m == t.last) break;
  }
  if (!first) return Column(t.first->subject, 34);
  const std::string range = low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high);
  return Column(range, 14) + " " + Column(first->subject, 19);
}

std::string Reader::MessageItem(int item) {
  if (item < 1 || item > static_cast<int>(messages_.size())) return {};
  const MessageNode& m = *messages_[static_cast<size_t>(item - 1)];
  std::string line;
  // Three characters lead each line: D for a delete mark, then P or S, then a blank. A message
  // both purged and saved shows P.
  line += m.MarkedForDeletion() ? 'D' : ' ';
  line += purged_.count(&m) ? 'P' : saved_.count(&m) ? 'S' : ' ';
  line += ' ';
  // Pending replies show their header text as it stands, without a parsed head.
  if (file_.Kind() == MessageKind::PendingReplies) return line + m.headerText;
  const MessageHeadFields& head = Head(m);
  if (mail_) {
    return line + RightAligned(std::to_string(item), 4) + "  " + Column(head.date, 9) + "  " +
           Column(head.from, 26) + " " + head.subject;
  }
  return line + RightAligned(std::to_string(m.messageNumber), 7) + " " + Column("S" + std::to_string(m.section), 4) +
         " " + Column(head.from, 24) + " " + m.subject;
}

// The second of three visits with five messages reads ", visit 2 of 3: 5 messages " after the file
// name; with a single thread the middle part is left out.
std::string Reader::ListTitle() const {
  std::string title = " " + std::string(BareName(file_.FileName()));
  if (threads_.size() > 1) title += ", " + std::string(mail_ ? "retrieval " : "visit ") + std::to_string(thread_ + 1) +
                                    " of " + std::to_string(threads_.size());
  title += ": " + std::to_string(messages_.size()) + (messages_.size() == 1 ? " message " : " messages ");
  return title;
}

std::string Reader::TextTitle() {
  const MessageNode& m = Current();
  std::string title = " ";
  if (!mail_ && file_.Kind() != MessageKind::PendingReplies)
    title += "#" + std::to_string(m.messageNumber) + " S" + std::to_string(m.section) + "  ";
  title += "Message " + std::to_string(message_ + 1) + " of " + std::to_string(messages_.size());
  if (threads_.size() > 1) title += ", " + std::string(mail_ ? "retrieval " : "visit ") + std::to_string(thread_ + 1) +
                                    " of " + std::to_string(threads_.size());
  if (m.MarkedForDeletion()) title += "  [Delete]";
  // Purged hides Saved, as in the message list.
  if (purged_.count(&m)) title += "  [Purged]";
  else if (saved_.count(&m)) title += "  [Saved]";
  return title + " ";
}

}  // namespace

void ReadMessages(const std::string& path, ForumNode* forum) {
  std::unique_ptr<MessageFile> file = MessageFile::Open(path);
  if (!file) return;
  // The mail that came is being read: the indicator need not come back
  // after the next run.
  if (file->Kind() == MessageKind::Mail && Config().MailReceived()) {
    Config().SetMailReceived(false);
    SaveConfig();
  }
  // The ID is taken while forum and file are at hand: the file is closed before the forum is
  // needed again, and the composer may have had the forum list reloaded by then.
  const std::string forumId = forum ? forum->ForumId() : file->OwnForum() ? file->OwnForum()->ForumId() : "";
  {
    // The reader refers to *file and its nodes, so this block ends its life before the file is
    // closed.
    Reader reader(*file, forum);
    reader.Run();
  }
  // Closing writes the delete requests: the forum's pending mark follows.
  file.reset();
  if (ForumNode* f = forumId.empty() ? nullptr : FindForum(forumId)) {
    const bool pending = ForumHasWork(f);
    // The record is written only when the flag really changes.
    if (f->PassPending() != pending) {
      f->SetPassPending(pending);
      SaveForumRecord(f);
    }
  }
}

}  // namespace kv
