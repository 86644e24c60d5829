#pragma once
// FORUMS.DB of the current host: the loaded forum list, the current forum,
// single records written back in place and the whole list rewritten.
// Nothing may keep a ForumNode pointer across LoadForums (every forum entry
// reloads the list): find the forum again by its id or through CurrentForum.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "datafiles/forum_record.h"

namespace kv {

inline constexpr std::string_view kForumsFileName = "FORUMS.DB";

// A loaded forum: its record and the position of that record in FORUMS.DB.
class ForumNode : public ForumRecord {
 public:
  ForumNode() = default;  // a new forum, 640 zero bytes, in no file
  ForumNode(const ForumRecord& record, int64_t recordIndex) : ForumRecord(record), recordIndex_(recordIndex) {}

  // The 0-based record this node was loaded from (or last saved to by
  // SaveForumList); -1 for a forum that exists only in memory.
  int64_t RecordIndex() const { return recordIndex_; }
  void SetRecordIndex(int64_t index) { recordIndex_ = index; }

 private:
  int64_t recordIndex_ = -1;
};

using ForumList = std::list<ForumNode>;

ForumList& ForumNodeList();
ForumNode* CurrentForum();
void SetCurrentForum(ForumNode* forum);

// FORUMS.DB in CurrentHost's HostDir; empty when there is no current host.
std::string ForumsPath();

// Start-up (after InitHostDatabase): an empty list, then LoadForums.
void InitForumDatabase();
void ClearForumNodes();
// Empties the list and drops CurrentForum (also when the load then fails),
// then loads FORUMS.DB of CurrentHost; true only when the whole file was read.
// The records read before a failure stay loaded.
bool LoadForums();
// Writes the node's record back to the record it was loaded from. False (and
// nothing written) without a current host, for a node that is not in the list
// or exists only in memory, or when FORUMS.DB has fewer records than that.
bool SaveForumRecord(const ForumNode* node);
// Replaces FORUMS.DB with the whole list in list order, atomically; every
// node then stands for its new position.
bool SaveForumList();
// The first node whose ForumId equals the text exactly (letter case counts).
ForumNode* FindForum(std::string_view forumId);
// The node whose work files have this base name (ForumFileBase of its id).
ForumNode* FindForumByPath(std::string_view baseName);
// After forum or host maintenance: the current host's forums loaded again,
// the current forum kept by its id when it is still there.
void ForumsChanged();

// The pending-work bits; nothing is written to disk.
void SetForumPending(ForumRecord* forum, uint16_t bits);
void ClearForumPending(ForumRecord* forum, uint16_t bits);

// The pick-list text of item n (from 1): the forum's Title, or "** NONE **"
// centred in 40 characters when there is no such forum.
std::string ForumPickText(int item);

}  // namespace kv
