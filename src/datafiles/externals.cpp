/*
 * Keeps the external programs as one program-wide list of fixed-size records, which is loaded from
 * and saved to a file in the data directory and shown through pick-list texts. A load first
 * empties the list, so unsaved changes are lost.
 */
#include "datafiles/externals.h"

#include "datafiles/data_files.h"
#include "datafiles/section_lists.h"
#include "platform/dos/files.h"

namespace kv {
namespace {

using namespace external_offset;

constexpr FieldSpec kExternalFields[] = {
    {"Title", kTitle, 41, FieldKind::Text},
    {"Command", kCommand, 80, FieldKind::Text},
    {"RunThroughShell", kRunThroughShell, 1, FieldKind::Flag},
    {"WaitForKey", kWaitForKey, 1, FieldKind::Flag},
    {"Reserved123", 123, 1, FieldKind::Raw},
};

ExternalList& List() {
  static ExternalList list;
  return list;
}

}  // namespace

FieldTable ExternalFields() { return kExternalFields; }

ExternalList& ExternalsList() { return List(); }
std::string ExternalsPath() { return DataFilePath(kExternalsFileName); }

void InitOnlineLists() {
  List().clear();
  LibraryList().clear();
}

void LoadExternals() {
  List().clear();
  RecordLoad load = ReadRecordFile(ExternalsPath(), ExternalEntry::kSize,
                                   [](ByteView bytes) { List().emplace_back(bytes); });
  switch (load.stage) {
    // Whatever made the open fail, the list gets one default entry, in memory only until a save. A
    // file that opens but is empty leaves the list empty.
    case RecordLoad::kOpenFailed: {
      ExternalEntry shell;
      shell.SetTitle("DOS Shell");
      List().push_back(shell);
      break;
    }
    case RecordLoad::kNoMemory:
      // Records taken before memory ran out are dropped, unlike after a read failure.
      List().clear();
      break;
    case RecordLoad::kReadFailed:  // not reported; the whole records stay
    case RecordLoad::kComplete:
      break;
  }
}

bool SaveExternals() { return ReplaceFile(ExternalsPath(), JoinRecords(List())) == 0; }

std::string ExternalPickText(int item) {
  // This text is 25 characters wide, like the padded titles below; longer titles are not cut.
  if (List().empty()) return std::string(8, ' ') + "* NONE *" + std::string(9, ' ');
  if (item >= 1) {
    int n = 1;
    for (const ExternalEntry& e : List()) {
      if (n++ != item) continue;
      std::string title = e.Title();
      if (title.size() < 25) title.resize(25, ' ');
      return title;
    }
  }
  return {};
}

}  // namespace kv
