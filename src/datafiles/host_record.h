/*
 * Gives typed access to the bytes of one host record, from modem settings and log-on data to
 * directories and eight service slots. Plain fields have a fixed offset, while slot accessors
 * compute theirs from the slot number. Changes stay in memory until SaveHosts writes the list. The
 * offsets, the text limits in the accessors and the table behind HostFields must agree with each
 * other.
 */
#pragma once
// HostRecord: one 511-byte record of HOSTS.DB, one service account.

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/config/record_layout.h"

namespace kv {

namespace host_offset {
// Positions in the stored format, so they cannot move without making existing files unreadable. A
// string[n] field takes n + 1 bytes: kHostName is 7 + 41 = 48, where kPhoneNumber begins.
inline constexpr size_t kIsDefault = 0;
inline constexpr size_t kNetworkKind = 1;
inline constexpr size_t kComPort = 2;
// Four bytes at an odd offset, 3 to 6, so the value is read through Int32 and not through a
// pointer to an integer.
inline constexpr size_t kLineSpeed = 3;         // signed 32 bits
inline constexpr size_t kHostName = 7;          // string[40]
inline constexpr size_t kPhoneNumber = 48;      // string[40]
inline constexpr size_t kUserId = 89;           // string[15]
inline constexpr size_t kPassword = 105;        // string[20], scrambled
inline constexpr size_t kUserName = 126;        // string[31]
inline constexpr size_t kResetModem = 158;
inline constexpr size_t kToneDial = 159;
inline constexpr size_t kHardwareFlow = 160;
inline constexpr size_t kPrePassScript = 161;   // string[12]
inline constexpr size_t kPostPassScript = 174;  // string[12]
inline constexpr size_t kMailFirst = 187;
inline constexpr size_t kAppendMail = 188;
// Byte 189 before this one is reserved.
inline constexpr size_t kComAddressOption = 190;
inline constexpr size_t kDialWait = 191;
inline constexpr size_t kSettleDelay = 192;
inline constexpr size_t kSoftwareFlow = 193;
inline constexpr size_t kDialPrefix = 194;      // string[40]
inline constexpr size_t kHostDir = 235;         // string[78]
inline constexpr size_t kSaveSentMail = 314;
// Eight slots of 14 bytes cover 315 to 426, so the next field starts at 427.
inline constexpr size_t kServiceSlots = 315;    // 8 x 14 bytes
inline constexpr size_t kServiceSlotSize = 14;
inline constexpr size_t kAskBinaryMail = 427;
inline constexpr size_t kDownloadDir = 428;     // string[79]
inline constexpr size_t kAlwaysSaveSentMail = 508;
// Byte 509 is reserved, and this flag is the last of the 511 bytes.
inline constexpr size_t kGetWhatsNew = 510;
}  // namespace host_offset

// How the connection reaches the service.
enum NetworkKind : uint8_t {
  // The numbers are stored in the record and must stay as they are. The accessor hands out the raw
  // byte, so code that switches on it can also meet values outside these four.
  kNetworkService = 0,   // the service's own network
  kNetworkSecond = 1,    // the second data network
  kNetworkScript = 2,    // the host's LOGON.SCR
  kNetworkDirect = 3,    // a direct line with LOGON.SCR, no dialling
};

// The service slots, in their order in the record.
enum ServiceSlot : int {
  // The names number the slots by position in the record; inserting or reordering one would attach
  // stored requests and scripts to a different service. The closing kServiceSlotCount comes out as
  // 8 and has to match the space reserved at kServiceSlots.
  kSlotWea1 = 0,
  kSlotAwm,
  kSlotQuotes,
  kSlotTrend,
  kSlotEns,
  kSlotIbmff,
  kSlotGraphff,
  kSlotUserService,
  kServiceSlotCount
};

// The size must equal the offset of the last field plus its one byte, 510 + 1.
class HostRecord : public FixedRecord<511> {
 public:
  using FixedRecord::FixedRecord;

  // Text setters store nothing and return false when the text does not fit.
  bool IsDefault() const { return Flag(host_offset::kIsDefault); }
  // Does not change CurrentHost or the flag of other hosts. At the next LoadHosts the last record
  // with the flag becomes current.
  void SetIsDefault(bool v) { SetFlag(host_offset::kIsDefault, v); }
  // Inside the class this method hides the enum of the same name, which is why the plain byte type
  // is used here.
  uint8_t NetworkKind() const { return Byte(host_offset::kNetworkKind); }
  void SetNetworkKind(uint8_t v) { SetByte(host_offset::kNetworkKind, v); }
  uint8_t ComPort() const { return Byte(host_offset::kComPort); }
  void SetComPort(uint8_t v) { SetByte(host_offset::kComPort, v); }
  int32_t LineSpeed() const { return Int32(host_offset::kLineSpeed); }
  void SetLineSpeed(int32_t v) { SetInt32(host_offset::kLineSpeed, v); }
  std::string HostName() const { return Text(host_offset::kHostName, 40); }
  bool SetHostName(std::string_view v) { return SetText(host_offset::kHostName, 40, v); }
  std::string PhoneNumber() const { return Text(host_offset::kPhoneNumber, 40); }
  bool SetPhoneNumber(std::string_view v) { return SetText(host_offset::kPhoneNumber, 40, v); }
  std::string UserId() const { return Text(host_offset::kUserId, 15); }
  bool SetUserId(std::string_view v) { return SetText(host_offset::kUserId, 15, v); }
  // The password as stored (scrambled) and in the clear. Empty: the user is
  // asked at log-on.
  std::string ScrambledPassword() const { return Text(host_offset::kPassword, 20); }
  // Expects text that is already scrambled; plain text stored here would come out garbled from
  // Password(). Use SetPassword for what the user typed.
  bool SetScrambledPassword(std::string_view v) { return SetText(host_offset::kPassword, 20, v); }
  std::string Password() const;
  // The length limit of 20 applies to the scrambled text; on false the old password remains.
  bool SetPassword(std::string_view plain);
  std::string UserName() const { return Text(host_offset::kUserName, 31); }
  bool SetUserName(std::string_view v) { return SetText(host_offset::kUserName, 31, v); }
  bool ResetModem() const { return Flag(host_offset::kResetModem); }
  void SetResetModem(bool v) { SetFlag(host_offset::kResetModem, v); }
  bool ToneDial() const { return Flag(host_offset::kToneDial); }
  void SetToneDial(bool v) { SetFlag(host_offset::kToneDial, v); }
  bool HardwareFlow() const { return Flag(host_offset::kHardwareFlow); }
  void SetHardwareFlow(bool v) { SetFlag(host_offset::kHardwareFlow, v); }
  std::string PrePassScript() const { return Text(host_offset::kPrePassScript, 12); }
  bool SetPrePassScript(std::string_view v) { return SetText(host_offset::kPrePassScript, 12, v); }
  std::string PostPassScript() const { return Text(host_offset::kPostPassScript, 12); }
  bool SetPostPassScript(std::string_view v) { return SetText(host_offset::kPostPassScript, 12, v); }
  bool MailFirst() const { return Flag(host_offset::kMailFirst); }
  void SetMailFirst(bool v) { SetFlag(host_offset::kMailFirst, v); }
  bool AppendMail() const { return Flag(host_offset::kAppendMail); }
  void SetAppendMail(bool v) { SetFlag(host_offset::kAppendMail, v); }
  uint8_t ComAddressOption() const { return Byte(host_offset::kComAddressOption); }
  void SetComAddressOption(uint8_t v) { SetByte(host_offset::kComAddressOption, v); }
  uint8_t DialWait() const { return Byte(host_offset::kDialWait); }
  // The parameter is one byte wide, so a larger number is cut before it gets here: 300 would be
  // stored as 44. Check the range in the caller; the same goes for the other byte setters.
  void SetDialWait(uint8_t v) { SetByte(host_offset::kDialWait, v); }
  uint8_t SettleDelay() const { return Byte(host_offset::kSettleDelay); }
  void SetSettleDelay(uint8_t v) { SetByte(host_offset::kSettleDelay, v); }
  bool SoftwareFlow() const { return Flag(host_offset::kSoftwareFlow); }
  void SetSoftwareFlow(bool v) { SetFlag(host_offset::kSoftwareFlow, v); }
  std::string DialPrefix() const { return Text(host_offset::kDialPrefix, 40); }
  bool SetDialPrefix(std::string_view v) { return SetText(host_offset::kDialPrefix, 40, v); }
  std::string HostDir() const { return Text(host_offset::kHostDir, 78); }
  // One character shorter than the limit for DownloadDir: a path of 79 characters fits there and
  // is refused here. FORUMS.DB is looked for in this directory, so a change also changes which
  // forums are loaded.
  bool SetHostDir(std::string_view v) { return SetText(host_offset::kHostDir, 78, v); }
  bool SaveSentMail() const { return Flag(host_offset::kSaveSentMail); }
  // A separate field from AlwaysSaveSentMail; neither setter touches the other.
  void SetSaveSentMail(bool v) { SetFlag(host_offset::kSaveSentMail, v); }
  bool AskBinaryMail() const { return Flag(host_offset::kAskBinaryMail); }
  void SetAskBinaryMail(bool v) { SetFlag(host_offset::kAskBinaryMail, v); }
  std::string DownloadDir() const { return Text(host_offset::kDownloadDir, 79); }
  bool SetDownloadDir(std::string_view v) { return SetText(host_offset::kDownloadDir, 79, v); }
  // A byte, not a flag: only the value 1 means "every time".
  uint8_t AlwaysSaveSentMail() const { return Byte(host_offset::kAlwaysSaveSentMail); }
  void SetAlwaysSaveSentMail(uint8_t v) { SetByte(host_offset::kAlwaysSaveSentMail, v); }
  bool GetWhatsNew() const { return Flag(host_offset::kGetWhatsNew); }
  void SetGetWhatsNew(bool v) { SetFlag(host_offset::kGetWhatsNew, v); }

  // Service slot k (0..7, ServiceSlot): the queued request and the script
  // that runs in place of the built-in step when not empty.
  bool SlotPending(int slot) const { return Flag(SlotOffset(slot)); }
  // The first byte of the slot. For slot 2 that is 315 + 14 * 2 = 343.
  void SetSlotPending(int slot, bool v) { SetFlag(SlotOffset(slot), v); }
  std::string SlotScript(int slot) const { return Text(SlotOffset(slot) + 1, 12); }
  // The script name follows the flag byte, so slot 2 keeps it at 344 to 356. Storing a script does
  // not mark the slot as pending.
  bool SetSlotScript(int slot, std::string_view v) { return SetText(SlotOffset(slot) + 1, 12, v); }

 private:
  static size_t SlotOffset(int slot) {
    // The slot must be 0 to 7. The assert disappears in builds with NDEBUG, and a wrong number
    // would then address other fields, for example slot 8 the byte at 427, which is
    // kAskBinaryMail.
    assert(slot >= 0 && slot < kServiceSlotCount);
    return host_offset::kServiceSlots + host_offset::kServiceSlotSize * static_cast<size_t>(slot);
  }
};

// Every byte of the record by name, reserved bytes included, in offset order.
FieldTable HostFields();

}  // namespace kv
