/*
 * Shows the replies of a reply file in a pick list and carries out the user's commands on the file
 * in memory. Rows are numbered from 1, and NthReply turns a row number into a list position. Split
 * replies are joined before the list is built, so one row stands for one whole reply. The commands
 * only note that something changed; the file is saved once, after the list is left, and the
 * forum's pending flag follows from what is left in it.
 */
#include "frontend/writing/outbox.h"

#include <iterator>

#include "datafiles/forum_database.h"
#include "frontend/messages/message_ui.h"
#include "frontend/messages/reply_writers.h"
#include "frontend/printing/print_text.h"
#include "frontend/writing/drafts.h"
#include "frontend/writing/screens.h"
#include "platform/kit/commands.h"
#include "platform/kit/picklist.h"
#include "platform/kit/textview.h"
#include "platform/screen/screen.h"
#include "shared/formats/reply_file.h"
#include "shared/ui/ui_state.h"

namespace kv {

// The first part is padded to 30 columns so that the subjects line up; a longer one is not cut but
// pushes its subject to the right. A forum reply shows its command, such as "REPLY 1234", in place
// of the recipient.
std::string OutboxItemText(const MessageNode& reply, bool mailFile) {
  if (mailFile) {
    const MailReplyHeader h = ParseMailReplyHeader(reply.headerText);
    if (h.upload) return "File upload: " + h.file + " to " + h.recipient;
    std::string to = "To: " + h.recipient;
    if (to.size() < 30) to.resize(30, ' ');
    return to + " " + h.subject;
  }
  const ForumReplyHeader h = ParseForumReplyHeader(reply.headerText);
  std::string to = h.IsReply() ? h.command : "To: " + h.recipient;
  if (to.size() < 30) to.resize(30, ' ');
  return to + " " + h.subject;
}

MessageIt NthReply(MessageFile& file, int n) {
  MessageList& list = file.Messages();
  // The test for n below 1 comes first, because a negative n cast to size_t would become a huge
  // number.
  if (n < 1 || static_cast<size_t>(n) > list.size()) return list.end();
  return std::next(list.begin(), n - 1);
}

bool MoveReply(MessageFile& file, int n, int delta) {
  MessageList& list = file.Messages();
  const int to = n + delta;
  if (n < 1 || to < 1 || static_cast<size_t>(n) > list.size() || static_cast<size_t>(to) > list.size()) return false;
  MessageIt a = NthReply(file, n);
  MessageIt b = NthReply(file, to);
  // Splicing relinks the nodes without copying, so iterators stay valid. With A B C and n = 2,
  // down puts C before B (A C B) and up puts B before A (B A C). This is an exchange only for
  // neighbours, so delta must be 1 or -1.
  if (delta > 0) list.splice(a, list, b);  // b goes before a
  else list.splice(b, list, a);            // a goes before b
  // A reply file is one thread: it runs from the first reply to the last.
  ThreadList& threads = file.Threads();
  // The first or last reply may have changed places, so the thread's two ends are set anew. The
  // range test above ensures the list is not empty, which std::prev needs.
  threads.clear();
  threads.push_back({list.begin(), std::prev(list.end())});
  return true;
}

void DeleteReply(MessageFile& file, int n) {
  MessageIt it = NthReply(file, n);
  if (it != file.Messages().end()) file.RemoveMessage(it);
}

bool ValidHeaderText(const std::string& header) {
  // The empty test guards header[0]. A text of exactly 250 characters still passes.
  return !header.empty() && header[0] == ';' && header.size() <= 250;
}

namespace {

constexpr uint16_t kCmdView = kCmdSelect;
constexpr uint8_t kCmdEditBody = 200;
constexpr uint8_t kCmdEditHeader = 201;
constexpr uint8_t kCmdDeleteReply = 202;
constexpr uint8_t kCmdMoveUp = 203;
constexpr uint8_t kCmdMoveDown = 204;
constexpr uint8_t kCmdPrint = 205;
constexpr uint8_t kCmdCopies = 206;

constexpr uint16_t kKeyAltE = 0x1200, kKeyAltH = 0x2300, kKeyAltP = 0x1900, kKeyAltO = 0x1800;
constexpr uint16_t kKeyDel = 0x5300, kKeyCtrlUp = 0x8D00, kKeyCtrlDown = 0x9100;

// The body as lines for the viewer and the printer (CR ends a line, LF and
// ^Z carry nothing, the split mark shows as a line of its own).
std::vector<std::string> BodyLines(const std::string& body) {
  // Starting with one line means an empty body gives one empty line, not none. "a\r\nb\r\n" gives
  // "a", "b" and an empty rest, which is dropped at the end; further blank lines before it stay.
  std::vector<std::string> lines(1);
  for (char c : body) {
    if (c == '\n' || c == 0x1A) continue;
    if (c == '\r') {
      lines.emplace_back();
    } else if (c == kSplitMark) {
      // The word is added to the line the mark stands in, and the text after the mark starts a new
      // line.
      lines.back() += "<split>";
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

void ViewReply(const MessageNode& reply) {
  Screen& s = TheScreen();
  std::vector<std::string> lines{reply.headerText, ""};
  for (std::string& l : BodyLines(reply.body)) lines.push_back(std::move(l));
  TextViewer v({2, 3, s.Cols() - 1, s.Rows() - 2}, SetColours(1));
  v.SetTitle(" Outbox message ");
  v.SetLines(std::move(lines));
  v.Process();
}

void PrintReply(const MessageNode& reply) {
  std::string text = reply.headerText + "\r\n\r\n";
  for (const std::string& l : BodyLines(reply.body)) text += l + "\r\n";
  PrintText(text);
}

// Only the upper-case name counts, anywhere in the path. The answer decides which header parser
// the rows use, so a wrong one would show the fields in the wrong places.
bool IsMailFile(const std::string& path) { return path.find("CISMAIL") != std::string::npos; }

}  // namespace

void ViewOutbox(const std::string& repPath) {
  if (!FileExists(ResolveDosName(repPath))) {
    MessageError("No messages in Outbox");
    return;
  }
  std::unique_ptr<MessageFile> file = MessageFile::Open(ResolveDosName(repPath));
  if (!file) return;  // the reason was shown
  JoinSplitReplies(*file);
  const bool mail = IsMailFile(file->FileName());
  bool changed = false;

  Screen& s = TheScreen();
  CommandProcessor keys(PickListCommands().Table());
  keys.Bind(kKeyAltE, kCmdEditBody);
  keys.Bind(kKeyAltH, kCmdEditHeader);
  keys.Bind(kKeyDel, kCmdDeleteReply);
  keys.Bind(kKeyCtrlUp, kCmdMoveUp);
  keys.Bind(kKeyCtrlDown, kCmdMoveDown);
  keys.Bind(kKeyAltP, kCmdPrint);
  keys.Bind(kKeyAltO, kCmdCopies);
  PickList list({3, 4, s.Cols() - 2, s.Rows() - 4}, SetColours(1), kDefaultWindowOptions | kWinFramed,
                s.Cols() - 6, static_cast<int>(file->Messages().size()),
                [&](int n) {
                  // The reply is looked up afresh at each call, so a redraw shows edits and moves
                  // without the list being filled again.
                  MessageIt it = NthReply(*file, n);
                  return it == file->Messages().end() ? std::string() : OutboxItemText(*it, mail);
                },
                &keys);
  // Alt-P prints, Alt-O saves copies (the README lists every key).
  list.SetTitle(" Outbox: Enter view  Alt-E text  Alt-H header  Del  Ctrl-Up/Dn move ");
  for (;;) {
    // Tested before each round, so deleting the last reply ends the viewer and goes on to the save
    // below.
    if (file->Messages().empty()) break;
    list.Process();
    const uint16_t cmd = list.LastCommand();
    if (cmd == kCmdQuit || cmd == kCmdMouseQuit) break;
    const int n = list.Choice();
    // Taken anew in every round, since the last command may have removed or moved the reply at
    // this row.
    MessageIt it = NthReply(*file, n);
    if (it == file->Messages().end()) continue;
    switch (cmd) {
      case kCmdView: ViewReply(*it); break;
      case kCmdEditBody: {
        std::string text = it->body;
        bool edited = false;
        // Keeping the text with F10 succeeds even when nothing was typed; the second test then
        // leaves the stored body alone.
        if (EditReplyText(" Edit outbox message ", text, &edited) && edited) {
          // The store stands on the left on purpose: with `changed` first, the short circuit would
          // skip storing every edit after the first change.
          changed = file->StoreMessageBody(*it, text) || changed;
        }
        break;
      }
      case kCmdEditHeader: {
        std::string header = it->headerText;
        // Only a valid and different header is taken over; after a refused one the old header
        // stays.
        if (AskText("Header:", header) && header != it->headerText) {
          if (ValidHeaderText(header)) {
            it->headerText = header;
            changed = true;
          } else {
            MessageError("A header begins with \";\"");
          }
        }
        break;
      }
      case kCmdDeleteReply:
        if (MessageYesNo("Delete this message?", false)) {
          // This invalidates `it`, so nothing after it in this round may use that iterator. The
          // count is then lowered before the redraw, so that the list has no row without a reply.
          DeleteReply(*file, n);
          changed = true;
          list.SetItemCount(static_cast<int>(file->Messages().size()));
        }
        break;
      case kCmdMoveUp:
      case kCmdMoveDown:
        if (MoveReply(*file, n, cmd == kCmdMoveUp ? -1 : 1)) {
          changed = true;
          // The choice moves along with the reply, so repeated presses carry the same one further.
          list.SetChoice(n + (cmd == kCmdMoveUp ? -1 : 1));
        }
        break;
      case kCmdPrint: PrintReply(*it); break;
      case kCmdCopies: SaveOutboxCopies(*file); break;
      default: break;
    }
    list.Redraw();
  }
  list.Erase();
  // A failed save returns here as well, so the pending flag is cleared only when the file really
  // holds no replies any more.
  if (!changed || !SaveReplies(*file)) return;
  // With its last reply gone the forum has no replies to send: the pass
  // should not look for them.
  if (file->Messages().empty()) {
    // A file may have no forum of its own, hence the null test. The record is saved only when the
    // flag was set, as otherwise nothing in it changes.
    if (ForumNode* forum = file->OwnForum(); forum && (forum->PendingFlags() & kPendingReplies)) {
      ClearForumPending(forum, kPendingReplies);
      SaveForumRecord(forum);
    }
  }
}

}  // namespace kv
