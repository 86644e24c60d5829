#pragma once
// EXTRN.DB in the data directory: the external programs the user can start,
// 124-byte records written by the front end.

#include <list>
#include <string>
#include <string_view>

#include "shared/config/record_layout.h"

namespace kv {

inline constexpr std::string_view kExternalsFileName = "EXTRN.DB";

namespace external_offset {
inline constexpr size_t kTitle = 0;             // string[40]
inline constexpr size_t kCommand = 41;          // string[79]
inline constexpr size_t kRunThroughShell = 121;
inline constexpr size_t kWaitForKey = 122;
}  // namespace external_offset

class ExternalEntry : public FixedRecord<124> {
 public:
  using FixedRecord::FixedRecord;

  // Text setters store nothing and return false when the text does not fit.
  std::string Title() const { return Text(external_offset::kTitle, 40); }
  bool SetTitle(std::string_view v) { return SetText(external_offset::kTitle, 40, v); }
  // Empty: the command shell itself.
  std::string Command() const { return Text(external_offset::kCommand, 79); }
  bool SetCommand(std::string_view v) { return SetText(external_offset::kCommand, 79, v); }
  bool RunThroughShell() const { return Flag(external_offset::kRunThroughShell); }
  void SetRunThroughShell(bool v) { SetFlag(external_offset::kRunThroughShell, v); }
  bool WaitForKey() const { return Flag(external_offset::kWaitForKey); }
  void SetWaitForKey(bool v) { SetFlag(external_offset::kWaitForKey, v); }
};

FieldTable ExternalFields();

using ExternalList = std::list<ExternalEntry>;

ExternalList& ExternalsList();
std::string ExternalsPath();

// Start-up of the online lists: the externals list and LibraryList empty.
void InitOnlineLists();
// Reads EXTRN.DB anew. Without the file the list holds the one entry
// "DOS Shell" (the command shell). A trailing partial record is left out.
void LoadExternals();
// Replaces EXTRN.DB with the list atomically.
bool SaveExternals();
// Item n (from 1): the Title padded to 25 characters; "* NONE *" centred in
// 25 characters when the list is empty; empty beyond the end.
std::string ExternalPickText(int item);

}  // namespace kv
