/*
 * Turns the pending replies in memory into a reply file or into saved copies, both through one
 * routine that cuts a body into lines. Saving builds the whole file as bytes first and replaces
 * the file on disk only when that worked. The copies are appended message by message, and the
 * first error ends the run. Only after success are the pending or save-sent flags changed and
 * their records saved.
 */
#include "frontend/messages/reply_writers.h"

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "frontend/messages/message_ui.h"
#include "platform/dos/files.h"
#include "shared/formats/markers.h"
#include "shared/formats/reply_file.h"
#include "shared/formats/saved_copy.h"
#include "shared/helpers.h"

namespace kv {

namespace {

// A reply's text as lines: CR ends a line, LF and ^Z carry nothing, a line
// of 250 characters is written as it stands, and (when splitting) ^S ends
// the line and the part. Each line goes to `line`; each split to `split`.
template <typename Line, typename Split>
int WriteBodyLines(std::string_view body, bool splitting, Line line, Split split) {
  // "ab", CR, LF, "cd" gives the lines "ab" and "cd"; 300 characters without a CR give lines of
  // 250 and 50. The first nonzero code from a callback stops the walk and is returned.
  std::string current;
  for (char c : body) {
    if (c == '\n' || c == 0x1A) continue;
    if (c == '\r' || (splitting && c == kSplitMark)) {
      if (int e = line(current)) return e;
      current.clear();
      // Only reached with a split mark when splitting is on; otherwise ^S stays in the line like
      // any other character.
      if (c == kSplitMark) {
        if (int e = split()) return e;
      }
      continue;
    }
    current += c;
    if (current.size() >= kMaxWriteLine) {
      if (int e = line(current)) return e;
      current.clear();
    }
  }
  // Text after the last CR still counts as a line, but a body that ends in CR gets no extra empty
  // one.
  if (!current.empty()) return line(current);
  return 0;
}

CopyAuthor CurrentAuthor() {
  CopyAuthor author;
  if (const HostRecord* host = CurrentHost()) {
    author.userName = host->UserName();
    author.userId = host->UserId();
  }
  return author;
}

}  // namespace

std::string ReplyFileBytes(MessageFile& file, int* error) {
  std::string bytes;
  ReplyWriter out(bytes);
  *error = 0;
  // After an error the bytes hold only part of the file, so a caller must look at the error before
  // using them.
  for (const MessageNode& reply : file.Messages()) {
    int e = out.Begin(reply.headerText);
    if (e == 0) {
      e = WriteBodyLines(std::string_view(reply.body).substr(0, reply.bodyLength), true,
                         [&out](std::string_view l) { return out.Line(l); }, [&out] { return out.SplitHere(); });
    }
    if (e == 0) e = out.End();
    if (e != 0) {
      *error = e;
      break;
    }
  }
  return bytes;
}

bool SaveReplies(MessageFile& file) {
  const std::string path = ResolveDosNameForCreate(file.FileName());
  if (file.Messages().empty()) {
    // With no replies left, a file that is already gone counts as success.
    if (!FileExists(path)) return true;
    return RemoveFile(path) == 0;
  }
  int error = 0;
  std::string bytes = ReplyFileBytes(file, &error);
  if (error == 0) error = ReplaceFile(path, bytes);
  if (error != 0) {
    MessageError("Error " + std::to_string(error) + " saving replies");
    return false;
  }
  if (ForumNode* forum = file.OwnForum()) {
    // A bit that is already set needs no further write of the forum record.
    if (!(forum->PendingFlags() & kPendingReplies)) {
      SetForumPending(forum, kPendingReplies);
      SaveForumRecord(forum);
    }
  }
  return true;
}

void SaveOutboxCopies(MessageFile& file) {
  if (file.Messages().empty()) return;
  if (!MessageYesNo("Save copies of these replies to the Outbox Save file?", false)) return;
  const bool mail = IsMailReplyFile(file.FileName());
  const std::string obsPath = ResolveDosNameForCreate(SavedCopyPath(file.FileName()));
  // A ^Z marks the end of a DOS text file, so copies appended behind one would be lost to programs
  // that stop there.
  if (FileExists(obsPath)) StripCtrlZ(obsPath);
  TextWriter obs;
  if (obs.Append(obsPath) != 0) {
    MessageError("Error opening Outbox Save file");
    return;
  }
  const CopyAuthor author = CurrentAuthor();
  int error = 0;
  for (const MessageNode& reply : file.Messages()) {
    error = WriteSavedCopyHeader(obs, reply.headerText, mail, StampNow(), author);
    if (error == 0) {
      error = WriteBodyLines(std::string_view(reply.body).substr(0, reply.bodyLength), false,
                             [&obs](std::string_view l) { return obs.WriteLine(l); }, [] { return 0; });
    }
    if (error != 0) break;
  }
  // The file is closed after a failed write too; the close's own error counts only when nothing
  // failed earlier.
  const int closed = obs.Close();
  if (error == 0) error = closed;
  if (error != 0) {
    MessageError("Error " + std::to_string(error) + " saving Outbox messages");
    return;
  }
  // The copies are made: the online program need not make them again.
  if (mail) {
    if (HostRecord* host = CurrentHost(); host && host->SaveSentMail()) {
      host->SetSaveSentMail(false);
      SaveHosts();
    }
  } else if (ForumNode* forum = file.OwnForum(); forum && forum->SaveSentReplies()) {
    forum->SetSaveSentReplies(false);
    SaveForumRecord(forum);
  }
}

}  // namespace kv
