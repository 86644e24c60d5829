/*
 * Keeps the forums of the current host in one static state: a list of nodes and a pointer to the
 * current one. LoadForums fills both from FORUMS.DB, lookups and pick texts walk the list, and
 * saving writes back either one record or the entire list. The path is worked out from CurrentHost
 * at the moment of the call, so after a change of host the list must be reloaded before it is
 * saved, or the old host's forums would go into the new host's directory.
 */
#include "datafiles/forum_database.h"

#include "datafiles/data_files.h"
#include "datafiles/host_database.h"
#include "platform/dos/files.h"
#include "shared/file_helpers.h"

namespace kv {
namespace {

using namespace forum_offset;

// Text sizes are one more than the limit in the accessors: Title takes up to 40 characters and 41
// bytes, offsets 1 to 41, so ForumId starts at 42. The entries follow each other without a gap up
// to PendingFlags, 638 + 2 = 640, the record size.
constexpr FieldSpec kForumFields[] = {
    {"IsDefault", kIsDefault, 1, FieldKind::Flag},
    {"Title", kTitle, 41, FieldKind::Text},
    {"ForumId", kForumId, 21, FieldKind::Text},
    {"ServicePrefix", kServicePrefix, 5, FieldKind::Text},
    {"ForumDir", kForumDir, 80, FieldKind::Text},
    {"Reserved148", 148, 1, FieldKind::Raw},
    {"FolderFile", kFolderFile, 80, FieldKind::Text},
    {"AlwaysSaveReplies", kAlwaysSaveReplies, 1, FieldKind::Flag},
    {"ForumName", kForumName, 25, FieldKind::Text},
    {"SkipDuplicates", kSkipDuplicates, 1, FieldKind::Flag},
    {"Active", kActive, 1, FieldKind::Flag},
    {"ReadWaiting", kReadWaiting, 1, FieldKind::Flag},
    {"NewMsgSections", kNewMsgSections, 51, FieldKind::Text},
    {"QuickScanSections", kQuickScanSections, 51, FieldKind::Text},
    {"SendReplies", kSendReplies, 1, FieldKind::Flag},
    {"DoDownloads", kDoDownloads, 1, FieldKind::Flag},
    {"DoUploads", kDoUploads, 1, FieldKind::Flag},
    {"Reserved363", 363, 2, FieldKind::Raw},
    {"ForumScript", kForumScript, 13, FieldKind::Text},
    {"Announcements", kAnnouncements, 21, FieldKind::Text},
    {"ShortScanLibs", kShortScanLibs, 51, FieldKind::Text},
    {"LongScanLibs", kLongScanLibs, 51, FieldKind::Text},
    {"RefreshSections", kRefreshSections, 1, FieldKind::Flag},
    {"EndScript", kEndScript, 13, FieldKind::Text},
    {"SetSections", kSetSections, 55, FieldKind::Text},
    {"PassPending", kPassPending, 1, FieldKind::Flag},
    {"SetOptions", kSetOptions, 1, FieldKind::Flag},
    {"LongScanNewOnly", kLongScanNewOnly, 1, FieldKind::Flag},
    {"NewMessagesArrived", kNewMessagesArrived, 1, FieldKind::Flag},
    {"WaitingArrived", kWaitingArrived, 1, FieldKind::Flag},
    {"IsSysOp", kIsSysOp, 1, FieldKind::Flag},
    {"Reserved576", 576, 20, FieldKind::Raw},
    {"NoSysOpStats", kNoSysOpStats, 1, FieldKind::Flag},
    {"Reserved597", 597, 1, FieldKind::Raw},
    {"HighMessage", kHighMessage, 10, FieldKind::Text},
    {"QuickScanArrived", kQuickScanArrived, 1, FieldKind::Flag},
    {"HighLast", kHighLast, 1, FieldKind::Flag},
    {"ReadWaitingPass2", kReadWaitingPass2, 1, FieldKind::Flag},
    {"LongScanOn", kLongScanOn, 1, FieldKind::Flag},
    {"ShortScanOn", kShortScanOn, 1, FieldKind::Flag},
    {"SaveSentReplies", kSaveSentReplies, 1, FieldKind::Flag},
    {"Reserved614", 614, 24, FieldKind::Raw},
    {"PendingFlags", kPendingFlags, 2, FieldKind::Word},
};

// The pointer must be null or point into the list, so code that empties the list has to reset it
// as well.
struct ForumState {
  ForumList list;
  ForumNode* current = nullptr;
};

ForumState& State() {
  static ForumState state;
  return state;
}

// Compares addresses without reading through the argument, so SaveForumRecord can turn down a
// foreign node before it asks for its position.
bool InList(const ForumNode* node) {
  for (const ForumNode& n : State().list) {
    if (&n == node) return true;
  }
  return false;
}

}  // namespace

FieldTable ForumFields() { return kForumFields; }

ForumList& ForumNodeList() { return State().list; }
ForumNode* CurrentForum() { return State().current; }
// The pointer is stored unchecked, and ForumsChanged later reads through it.
void SetCurrentForum(ForumNode* forum) { State().current = forum; }

std::string ForumsPath() {
  const HostRecord* host = CurrentHost();
  if (!host) return {};
  return AddDirSep(host->HostDir()) + std::string(kForumsFileName);
}

void InitForumDatabase() {
  ClearForumNodes();
  LoadForums();
}

void ClearForumNodes() {
  State().list.clear();
  State().current = nullptr;
}

bool LoadForums() {
  ClearForumNodes();
  if (!CurrentHost()) return false;
  ForumState& st = State();
  int64_t index = 0;
  RecordLoad load = ReadRecordFile(ForumsPath(), ForumRecord::kSize, [&](ByteView bytes) {
    // Appending to a std::list does not move earlier nodes, so the current pointer stays valid
    // during the load. With several default records the last one wins.
    ForumNode& node = st.list.emplace_back(ForumRecord(bytes), index++);
    if (node.IsDefault()) st.current = &node;
  });
  ReportRecordLoad(load, "Forums");
  return load.stage == RecordLoad::kComplete;
}

// With 5 records in the file, index 5 is still accepted and extends the file by one, while index 6
// is refused.
bool SaveForumRecord(const ForumNode* node) {
  if (!CurrentHost() || !node || !InList(node)) return false;
  const int64_t index = node->RecordIndex();
  if (index < 0) return false;
  RecordFile file(ForumRecord::kSize);
  if (file.Open(ForumsPath(), true) != 0) return false;
  // A record past the end would leave a gap of garbage records behind it.
  bool ok = index <= file.Count() && file.Write(index, node->Data()) == 0;
  // Close stands first in the expression so that it also runs after a failed write.
  ok = file.Close() == 0 && ok;
  return ok;
}

bool SaveForumList() {
  if (!CurrentHost()) return false;
  if (ReplaceFile(ForumsPath(), JoinRecords(State().list)) != 0) return false;
  // Positions change only after the file has been replaced; after a failure they still match the
  // old file.
  int64_t index = 0;
  for (ForumNode& node : State().list) node.SetRecordIndex(index++);
  return true;
}

ForumNode* FindForum(std::string_view forumId) {
  for (ForumNode& node : State().list) {
    if (node.ForumId() == forumId) return &node;
  }
  return nullptr;
}

ForumNode* FindForumByPath(std::string_view baseName) {
  for (ForumNode& node : State().list) {
    if (ForumFileBase(node.ForumId()) == baseName) return &node;
  }
  return nullptr;
}

void ForumsChanged() {
  std::string currentId;
  const bool hadCurrent = CurrentForum() != nullptr;
  // The id is copied because LoadForums destroys the node it comes from.
  if (hadCurrent) currentId = CurrentForum()->ForumId();
  LoadForums();
  if (hadCurrent) {
    // When the id is gone, the default forum picked by LoadForums stays current, or none.
    if (ForumNode* again = FindForum(currentId)) SetCurrentForum(again);
  }
}

void SetForumPending(ForumRecord* forum, uint16_t bits) {
  if (forum) forum->SetPendingFlags(forum->PendingFlags() | bits);
}

void ClearForumPending(ForumRecord* forum, uint16_t bits) {
  // Inverting promotes to int, hence the cast back to 16 bits. Flags 0x0006 with bits 0x0002 leave
  // 0x0004.
  if (forum) forum->SetPendingFlags(forum->PendingFlags() & static_cast<uint16_t>(~bits));
}

std::string ForumPickText(int item) {
  if (item >= 1) {
    int n = 1;
    for (const ForumNode& node : State().list) {
      if (n++ == item) return node.Title();
    }
  }
  // Item 0, negative items and items past the end arrive here too, not just an empty list.
  return std::string(15, ' ') + "** NONE **" + std::string(15, ' ');
}

}  // namespace kv
