/*
 * Gives typed access to the bytes of one forum record: the offsets fix where a field lies, and the
 * accessors of ForumRecord pair each offset with a type or a text limit. Setters change the copy
 * in memory only; SaveForumRecord or SaveForumList has to follow before the change reaches the
 * disk. Offsets, limits and the field table behind ForumFields describe the same layout three
 * times, so a change to one must be made in the others.
 */
#pragma once
// ForumRecord: one 640-byte record of a host's FORUMS.DB, and the bits of
// the forum's pending work.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/config/record_layout.h"

namespace kv {

namespace forum_offset {
// These are positions in an existing file format: moving one makes records already on disk read
// wrongly. A field declared string[n] takes n + 1 bytes, for example 42 + 21 = 63 for the field
// after kForumId.
inline constexpr size_t kIsDefault = 0;
inline constexpr size_t kTitle = 1;               // string[40]
inline constexpr size_t kForumId = 42;            // string[20]
inline constexpr size_t kServicePrefix = 63;      // string[4]
inline constexpr size_t kForumDir = 68;           // string[79]
// kForumDir ends at 68 + 80 = 148, and byte 148 is reserved, so this field starts one byte later.
inline constexpr size_t kFolderFile = 149;        // string[79]
inline constexpr size_t kAlwaysSaveReplies = 229;
inline constexpr size_t kForumName = 230;         // string[24]
inline constexpr size_t kSkipDuplicates = 255;
inline constexpr size_t kActive = 256;
inline constexpr size_t kReadWaiting = 257;
inline constexpr size_t kNewMsgSections = 258;    // string[50]
inline constexpr size_t kQuickScanSections = 309; // string[50]
inline constexpr size_t kSendReplies = 360;
inline constexpr size_t kDoDownloads = 361;
inline constexpr size_t kDoUploads = 362;
// Bytes 363 and 364 before this field are reserved.
inline constexpr size_t kForumScript = 365;       // string[12]
inline constexpr size_t kAnnouncements = 378;     // string[20]
inline constexpr size_t kShortScanLibs = 399;     // string[50]
inline constexpr size_t kLongScanLibs = 450;      // string[50]
inline constexpr size_t kRefreshSections = 501;
inline constexpr size_t kEndScript = 502;         // string[12]
inline constexpr size_t kSetSections = 515;       // string[54]
inline constexpr size_t kPassPending = 570;
inline constexpr size_t kSetOptions = 571;
inline constexpr size_t kLongScanNewOnly = 572;
inline constexpr size_t kNewMessagesArrived = 573;
inline constexpr size_t kWaitingArrived = 574;
inline constexpr size_t kIsSysOp = 575;
// The 20 bytes from 576 to 595 are reserved, as is byte 597 after this flag.
inline constexpr size_t kNoSysOpStats = 596;
inline constexpr size_t kHighMessage = 598;       // string[9]
inline constexpr size_t kQuickScanArrived = 608;
inline constexpr size_t kHighLast = 609;
inline constexpr size_t kReadWaitingPass2 = 610;
inline constexpr size_t kLongScanOn = 611;
inline constexpr size_t kShortScanOn = 612;
inline constexpr size_t kSaveSentReplies = 613;
// Follows the reserved bytes 614 to 637 and fills the last two bytes of the 640.
inline constexpr size_t kPendingFlags = 638;      // word
}  // namespace forum_offset

// ForumPendingFlags: a request file of the forum waits for the pass. The
// other bits are reserved and kept as they are.
enum ForumPendingBit : uint16_t {
  // Each value is a single bit, so several can be joined in one word: waiting deletes and replies
  // give 0x0002 | 0x0004 = 0x0006. The values are stored in the record and must not be renumbered.
  // Change them through SetForumPending and ClearForumPending, which leave the other bits alone.
  kPendingDeletes = 0x0002,      // DLT file
  kPendingReplies = 0x0004,      // REP file
  kPendingGets = 0x0008,         // GET file
  kPendingCustomCmds = 0x0010,   // CMS file
  kPendingAbstracts = 0x0020,    // SLR file
  kPendingDownloads = 0x0040,    // DL file
  kPendingUploads = 0x0080,      // UL file
  kPendingSysOpScript = 0x0100,  // SO file
};

// The size given to FixedRecord must equal the end of the last field, 638 + 2. ForumNode adds the
// file position to this class, and that position is not part of the stored bytes.
class ForumRecord : public FixedRecord<640> {
 public:
  using FixedRecord::FixedRecord;

  // Text setters store nothing and return false when the text does not fit.
  bool IsDefault() const { return Flag(forum_offset::kIsDefault); }
  // Touches this record alone: it neither clears the flag in other forums nor changes
  // CurrentForum. The flag takes effect at the next LoadForums, where the last marked record wins.
  void SetIsDefault(bool v) { SetFlag(forum_offset::kIsDefault, v); }
  std::string Title() const { return Text(forum_offset::kTitle, 40); }
  bool SetTitle(std::string_view v) { return SetText(forum_offset::kTitle, 40, v); }
  std::string ForumId() const { return Text(forum_offset::kForumId, 20); }
  // FindForum, FindForumByPath and ForumsChanged recognise a forum by this text. After an edit the
  // old id no longer finds it, and ForumsChanged finds it again only if the new id was saved
  // before the reload.
  bool SetForumId(std::string_view v) { return SetText(forum_offset::kForumId, 20, v); }
  std::string ServicePrefix() const { return Text(forum_offset::kServicePrefix, 4); }
  bool SetServicePrefix(std::string_view v) { return SetText(forum_offset::kServicePrefix, 4, v); }
  std::string ForumDir() const { return Text(forum_offset::kForumDir, 79); }
  bool SetForumDir(std::string_view v) { return SetText(forum_offset::kForumDir, 79, v); }
  std::string FolderFile() const { return Text(forum_offset::kFolderFile, 79); }
  bool SetFolderFile(std::string_view v) { return SetText(forum_offset::kFolderFile, 79, v); }
  bool AlwaysSaveReplies() const { return Flag(forum_offset::kAlwaysSaveReplies); }
  void SetAlwaysSaveReplies(bool v) { SetFlag(forum_offset::kAlwaysSaveReplies, v); }
  std::string ForumName() const { return Text(forum_offset::kForumName, 24); }
  bool SetForumName(std::string_view v) { return SetText(forum_offset::kForumName, 24, v); }
  bool SkipDuplicates() const { return Flag(forum_offset::kSkipDuplicates); }
  void SetSkipDuplicates(bool v) { SetFlag(forum_offset::kSkipDuplicates, v); }
  bool Active() const { return Flag(forum_offset::kActive); }
  // Loading, lookup and the pick list do not test this flag, so an inactive forum keeps its place
  // in the list and its item number.
  void SetActive(bool v) { SetFlag(forum_offset::kActive, v); }
  bool ReadWaiting() const { return Flag(forum_offset::kReadWaiting); }
  // Independent of the second-pass flag at offset 610; setting one leaves the other as it was.
  void SetReadWaiting(bool v) { SetFlag(forum_offset::kReadWaiting, v); }
  std::string NewMsgSections() const { return Text(forum_offset::kNewMsgSections, 50); }
  bool SetNewMsgSections(std::string_view v) { return SetText(forum_offset::kNewMsgSections, 50, v); }
  std::string QuickScanSections() const { return Text(forum_offset::kQuickScanSections, 50); }
  bool SetQuickScanSections(std::string_view v) { return SetText(forum_offset::kQuickScanSections, 50, v); }
  bool SendReplies() const { return Flag(forum_offset::kSendReplies); }
  void SetSendReplies(bool v) { SetFlag(forum_offset::kSendReplies, v); }
  bool DoDownloads() const { return Flag(forum_offset::kDoDownloads); }
  void SetDoDownloads(bool v) { SetFlag(forum_offset::kDoDownloads, v); }
  bool DoUploads() const { return Flag(forum_offset::kDoUploads); }
  void SetDoUploads(bool v) { SetFlag(forum_offset::kDoUploads, v); }
  std::string ForumScript() const { return Text(forum_offset::kForumScript, 12); }
  bool SetForumScript(std::string_view v) { return SetText(forum_offset::kForumScript, 12, v); }
  std::string Announcements() const { return Text(forum_offset::kAnnouncements, 20); }
  bool SetAnnouncements(std::string_view v) { return SetText(forum_offset::kAnnouncements, 20, v); }
  std::string ShortScanLibs() const { return Text(forum_offset::kShortScanLibs, 50); }
  // The library text and the switch ShortScanOn are separate fields, so clearing one does not
  // clear the other. The same holds for LongScanLibs and LongScanOn.
  bool SetShortScanLibs(std::string_view v) { return SetText(forum_offset::kShortScanLibs, 50, v); }
  std::string LongScanLibs() const { return Text(forum_offset::kLongScanLibs, 50); }
  bool SetLongScanLibs(std::string_view v) { return SetText(forum_offset::kLongScanLibs, 50, v); }
  bool RefreshSections() const { return Flag(forum_offset::kRefreshSections); }
  void SetRefreshSections(bool v) { SetFlag(forum_offset::kRefreshSections, v); }
  std::string EndScript() const { return Text(forum_offset::kEndScript, 12); }
  bool SetEndScript(std::string_view v) { return SetText(forum_offset::kEndScript, 12, v); }
  // Despite its name this is the getter of the field SetSections; the setter is SetSetSections.
  std::string SetSections() const { return Text(forum_offset::kSetSections, 54); }
  bool SetSetSections(std::string_view v) { return SetText(forum_offset::kSetSections, 54, v); }
  bool PassPending() const { return Flag(forum_offset::kPassPending); }
  void SetPassPending(bool v) { SetFlag(forum_offset::kPassPending, v); }
  // Also a getter: it reads the flag SetOptions, and SetSetOptions writes it.
  bool SetOptions() const { return Flag(forum_offset::kSetOptions); }
  void SetSetOptions(bool v) { SetFlag(forum_offset::kSetOptions, v); }
  bool LongScanNewOnly() const { return Flag(forum_offset::kLongScanNewOnly); }
  void SetLongScanNewOnly(bool v) { SetFlag(forum_offset::kLongScanNewOnly, v); }
  bool NewMessagesArrived() const { return Flag(forum_offset::kNewMessagesArrived); }
  void SetNewMessagesArrived(bool v) { SetFlag(forum_offset::kNewMessagesArrived, v); }
  bool WaitingArrived() const { return Flag(forum_offset::kWaitingArrived); }
  void SetWaitingArrived(bool v) { SetFlag(forum_offset::kWaitingArrived, v); }
  bool IsSysOp() const { return Flag(forum_offset::kIsSysOp); }
  void SetIsSysOp(bool v) { SetFlag(forum_offset::kIsSysOp, v); }
  bool NoSysOpStats() const { return Flag(forum_offset::kNoSysOpStats); }
  void SetNoSysOpStats(bool v) { SetFlag(forum_offset::kNoSysOpStats, v); }
  std::string HighMessage() const { return Text(forum_offset::kHighMessage, 9); }
  // The number is kept as text, so converting it is up to the caller. Nine characters fit;
  // "1234567890" has ten and is refused, leaving the old value in place.
  bool SetHighMessage(std::string_view v) { return SetText(forum_offset::kHighMessage, 9, v); }
  bool QuickScanArrived() const { return Flag(forum_offset::kQuickScanArrived); }
  void SetQuickScanArrived(bool v) { SetFlag(forum_offset::kQuickScanArrived, v); }
  bool HighLast() const { return Flag(forum_offset::kHighLast); }
  void SetHighLast(bool v) { SetFlag(forum_offset::kHighLast, v); }
  bool ReadWaitingPass2() const { return Flag(forum_offset::kReadWaitingPass2); }
  void SetReadWaitingPass2(bool v) { SetFlag(forum_offset::kReadWaitingPass2, v); }
  bool LongScanOn() const { return Flag(forum_offset::kLongScanOn); }
  void SetLongScanOn(bool v) { SetFlag(forum_offset::kLongScanOn, v); }
  bool ShortScanOn() const { return Flag(forum_offset::kShortScanOn); }
  void SetShortScanOn(bool v) { SetFlag(forum_offset::kShortScanOn, v); }
  bool SaveSentReplies() const { return Flag(forum_offset::kSaveSentReplies); }
  void SetSaveSentReplies(bool v) { SetFlag(forum_offset::kSaveSentReplies, v); }
  uint16_t PendingFlags() const { return Word(forum_offset::kPendingFlags); }
  // Overwrites the entire word, reserved bits included. To change single bits, start from
  // PendingFlags() as SetForumPending does.
  void SetPendingFlags(uint16_t v) { SetWord(forum_offset::kPendingFlags, v); }
};

// Every byte of the record by name, reserved bytes included, in offset order.
FieldTable ForumFields();

}  // namespace kv
