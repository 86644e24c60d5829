/*
 * Holds the host accounts in one static state, a list and a pointer to the current host, which the
 * forum code uses to find its own directory. InitHostDatabase sets the data directory first,
 * because the path of HOSTS.DB depends on it, and then loads. LoadHosts builds a new list on the
 * side and swaps it in once the file could be opened, while SaveHosts writes the list back as a
 * whole. Replacing or switching the current host does not reload the forums; ForumsChanged has to
 * be called for that.
 */
#include "datafiles/host_database.h"

#include "datafiles/data_files.h"
#include "platform/dos/files.h"
#include "shared/config/config.h"
#include "shared/scrambler.h"

namespace kv {
namespace {

using namespace host_offset;

// Offsets plus sizes join without a gap and end at 510 + 1 = 511, the record size. The password is
// marked Secret, unlike the other texts, and AlwaysSaveSentMail is a Byte because it is not read
// as a flag. The slots are written out one by one, each a flag byte and 13 bytes of script name.
constexpr FieldSpec kHostFields[] = {
    {"IsDefault", kIsDefault, 1, FieldKind::Flag},
    {"NetworkKind", kNetworkKind, 1, FieldKind::Byte},
    {"ComPort", kComPort, 1, FieldKind::Byte},
    {"LineSpeed", kLineSpeed, 4, FieldKind::Int32},
    {"HostName", kHostName, 41, FieldKind::Text},
    {"PhoneNumber", kPhoneNumber, 41, FieldKind::Text},
    {"UserId", kUserId, 16, FieldKind::Text},
    {"Password", kPassword, 21, FieldKind::Secret},
    {"UserName", kUserName, 32, FieldKind::Text},
    {"ResetModem", kResetModem, 1, FieldKind::Flag},
    {"ToneDial", kToneDial, 1, FieldKind::Flag},
    {"HardwareFlow", kHardwareFlow, 1, FieldKind::Flag},
    {"PrePassScript", kPrePassScript, 13, FieldKind::Text},
    {"PostPassScript", kPostPassScript, 13, FieldKind::Text},
    {"MailFirst", kMailFirst, 1, FieldKind::Flag},
    {"AppendMail", kAppendMail, 1, FieldKind::Flag},
    {"Reserved189", 189, 1, FieldKind::Raw},
    {"ComAddressOption", kComAddressOption, 1, FieldKind::Byte},
    {"DialWait", kDialWait, 1, FieldKind::Byte},
    {"SettleDelay", kSettleDelay, 1, FieldKind::Byte},
    {"SoftwareFlow", kSoftwareFlow, 1, FieldKind::Flag},
    {"DialPrefix", kDialPrefix, 41, FieldKind::Text},
    {"HostDir", kHostDir, 79, FieldKind::Text},
    {"SaveSentMail", kSaveSentMail, 1, FieldKind::Flag},
    {"Slot0Pending", kServiceSlots + 0 * 14, 1, FieldKind::Flag},
    {"Slot0Script", kServiceSlots + 0 * 14 + 1, 13, FieldKind::Text},
    {"Slot1Pending", kServiceSlots + 1 * 14, 1, FieldKind::Flag},
    {"Slot1Script", kServiceSlots + 1 * 14 + 1, 13, FieldKind::Text},
    {"Slot2Pending", kServiceSlots + 2 * 14, 1, FieldKind::Flag},
    {"Slot2Script", kServiceSlots + 2 * 14 + 1, 13, FieldKind::Text},
    {"Slot3Pending", kServiceSlots + 3 * 14, 1, FieldKind::Flag},
    {"Slot3Script", kServiceSlots + 3 * 14 + 1, 13, FieldKind::Text},
    {"Slot4Pending", kServiceSlots + 4 * 14, 1, FieldKind::Flag},
    {"Slot4Script", kServiceSlots + 4 * 14 + 1, 13, FieldKind::Text},
    {"Slot5Pending", kServiceSlots + 5 * 14, 1, FieldKind::Flag},
    {"Slot5Script", kServiceSlots + 5 * 14 + 1, 13, FieldKind::Text},
    {"Slot6Pending", kServiceSlots + 6 * 14, 1, FieldKind::Flag},
    {"Slot6Script", kServiceSlots + 6 * 14 + 1, 13, FieldKind::Text},
    {"Slot7Pending", kServiceSlots + 7 * 14, 1, FieldKind::Flag},
    {"Slot7Script", kServiceSlots + 7 * 14 + 1, 13, FieldKind::Text},
    {"AskBinaryMail", kAskBinaryMail, 1, FieldKind::Flag},
    {"DownloadDir", kDownloadDir, 80, FieldKind::Text},
    {"AlwaysSaveSentMail", kAlwaysSaveSentMail, 1, FieldKind::Byte},
    {"Reserved509", 509, 1, FieldKind::Raw},
    {"GetWhatsNew", kGetWhatsNew, 1, FieldKind::Flag},
};

// The pointer must be null or refer to a node of the list; removing the current host from the list
// requires resetting it.
struct HostState {
  HostNodeList list;
  HostRecord* current = nullptr;
};

HostState& State() {
  static HostState state;
  return state;
}

}  // namespace

FieldTable HostFields() { return kHostFields; }

// Reading and storing run through the same TextScrambler call, so this depends on the
// transformation undoing itself.
std::string HostRecord::Password() const { return TextScrambler(ScrambledPassword()); }

bool HostRecord::SetPassword(std::string_view plain) { return SetScrambledPassword(TextScrambler(plain)); }

HostNodeList& HostList() { return State().list; }
HostRecord* CurrentHost() { return State().current; }
void SetCurrentHost(HostRecord* host) { State().current = host; }

std::string HostsPath() { return DataFilePath(kHostsFileName); }

std::string CurrentDownloadDir() {
  const HostRecord* host = CurrentHost();
  if (!host) return {};
  std::string dir = host->DownloadDir();
  // Both texts come from the record as they are; no separator is added here, whereas ForumsPath
  // adds one itself.
  return dir.empty() ? host->HostDir() : dir;
}

void InitHostDatabase() {
  std::string dir = Config().DataDir();
  if (dir.empty()) dir = CurrentDirectory();  // empty when it cannot be read
  SetDataDirectory(dir);
  // Needed before the load: LoadHosts keeps the old list when the file cannot be opened, and
  // start-up must then end with an empty one.
  ClearHostNodes();
  LoadHosts();
}

void ClearHostNodes() {
  State().list.clear();
  State().current = nullptr;
}

bool LoadHosts() {
  const std::string path = HostsPath();
  // Filling a local list leaves the loaded hosts and CurrentHost usable until it is known that the
  // file opens.
  HostNodeList loaded;
  HostRecord* current = nullptr;
  RecordLoad load = ReadRecordFile(path, HostRecord::kSize, [&](ByteView bytes) {
    HostRecord& node = loaded.emplace_back(bytes);
    // A later default record replaces an earlier one; without any, the current host becomes null.
    if (node.IsDefault()) current = &node;
  });
  ReportRecordLoad(load, "Hosts");
  if (load.stage == RecordLoad::kOpenFailed) return false;
  State().list = std::move(loaded);  // list nodes keep their addresses
  // Assigned together with the list, since the old pointer refers to a node that the assignment
  // has just destroyed.
  State().current = current;
  return load.stage == RecordLoad::kComplete;
}

bool SaveHosts() {
  const std::string path = HostsPath();
  // An empty list goes through RemoveFile, so no empty HOSTS.DB is written.
  if (State().list.empty()) return RemoveFile(path) == 0;
  return ReplaceFile(path, JoinRecords(State().list), 0600) == 0;
}

}  // namespace kv
