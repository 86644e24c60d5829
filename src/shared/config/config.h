#pragma once
// KIVRA.CFG: one 512-byte configuration record shared by both programs, the
// rule that finds the file, and reading, writing and creating it.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/config/colour_sets.h"
#include "shared/config/record_layout.h"

namespace kv {

inline constexpr std::string_view kConfigFileName = "KIVRA.CFG";
inline constexpr uint16_t kMinEditBufferSize = 2000;
inline constexpr uint16_t kMaxEditBufferSize = 16000;
inline constexpr uint8_t kDetectVideoAdapter = 0xFF;

namespace config_offset {
inline constexpr size_t kDataDir = 0;            // string[80]
inline constexpr size_t kPrinterPort = 81;
inline constexpr size_t kPrinterSetup = 82;      // string[20]
inline constexpr size_t kFormFeedAfter = 103;
inline constexpr size_t kPrinterCheck = 104;
inline constexpr size_t kVideoAdapter = 105;
inline constexpr size_t kGifDisplayOption = 106;
inline constexpr size_t kMonoDisplay = 107;
inline constexpr size_t kExtendedLines = 108;
inline constexpr size_t kPrinterReset = 110;     // string[20]
inline constexpr size_t kCreationMark = 134;     // "L" at creation, read by nobody
inline constexpr size_t kCreationByte = 135;     // 1 at creation, read by nobody
inline constexpr size_t kMailWaiting = 136;
inline constexpr size_t kMailReceived = 141;
inline constexpr size_t kFirstPassMade = 142;
inline constexpr size_t kGifDir = 143;           // string[80]
inline constexpr size_t kBlockMouseCursor = 224;
inline constexpr size_t kNewSessionLog = 225;
inline constexpr size_t kSoundOn = 226;
inline constexpr size_t kConfirmExit = 227;
inline constexpr size_t kScrollbackOn = 228;
inline constexpr size_t kBriefLogOn = 229;
inline constexpr size_t kEditBufferSize = 230;   // word
inline constexpr size_t kColourSet1 = 388;
inline constexpr size_t kColourSet2 = 450;
}  // namespace config_offset

class ConfigRecord : public FixedRecord<512> {
 public:
  using FixedRecord::FixedRecord;

  // Text setters store nothing and return false when the text does not fit.
  std::string DataDir() const { return Text(config_offset::kDataDir, 80); }
  bool SetDataDir(std::string_view v) { return SetText(config_offset::kDataDir, 80, v); }
  uint8_t PrinterPort() const { return Byte(config_offset::kPrinterPort); }
  void SetPrinterPort(uint8_t v) { SetByte(config_offset::kPrinterPort, v); }
  std::string PrinterSetup() const { return Text(config_offset::kPrinterSetup, 20); }
  bool SetPrinterSetup(std::string_view v) { return SetText(config_offset::kPrinterSetup, 20, v); }
  bool FormFeedAfter() const { return Flag(config_offset::kFormFeedAfter); }
  void SetFormFeedAfter(bool v) { SetFlag(config_offset::kFormFeedAfter, v); }
  uint8_t PrinterCheck() const { return Byte(config_offset::kPrinterCheck); }
  void SetPrinterCheck(uint8_t v) { SetByte(config_offset::kPrinterCheck, v); }
  uint8_t VideoAdapter() const { return Byte(config_offset::kVideoAdapter); }
  void SetVideoAdapter(uint8_t v) { SetByte(config_offset::kVideoAdapter, v); }
  uint8_t GifDisplayOption() const { return Byte(config_offset::kGifDisplayOption); }
  void SetGifDisplayOption(uint8_t v) { SetByte(config_offset::kGifDisplayOption, v); }
  bool MonoDisplay() const { return Flag(config_offset::kMonoDisplay); }
  void SetMonoDisplay(bool v) { SetFlag(config_offset::kMonoDisplay, v); }
  bool ExtendedLines() const { return Flag(config_offset::kExtendedLines); }
  void SetExtendedLines(bool v) { SetFlag(config_offset::kExtendedLines, v); }
  std::string PrinterReset() const { return Text(config_offset::kPrinterReset, 20); }
  bool SetPrinterReset(std::string_view v) { return SetText(config_offset::kPrinterReset, 20, v); }
  bool MailWaiting() const { return Flag(config_offset::kMailWaiting); }
  void SetMailWaiting(bool v) { SetFlag(config_offset::kMailWaiting, v); }
  bool MailReceived() const { return Flag(config_offset::kMailReceived); }
  void SetMailReceived(bool v) { SetFlag(config_offset::kMailReceived, v); }
  bool FirstPassMade() const { return Flag(config_offset::kFirstPassMade); }
  void SetFirstPassMade(bool v) { SetFlag(config_offset::kFirstPassMade, v); }
  std::string GifDir() const { return Text(config_offset::kGifDir, 80); }
  bool SetGifDir(std::string_view v) { return SetText(config_offset::kGifDir, 80, v); }
  bool BlockMouseCursor() const { return Flag(config_offset::kBlockMouseCursor); }
  void SetBlockMouseCursor(bool v) { SetFlag(config_offset::kBlockMouseCursor, v); }
  bool NewSessionLog() const { return Flag(config_offset::kNewSessionLog); }
  void SetNewSessionLog(bool v) { SetFlag(config_offset::kNewSessionLog, v); }
  bool SoundOn() const { return Flag(config_offset::kSoundOn); }
  void SetSoundOn(bool v) { SetFlag(config_offset::kSoundOn, v); }
  bool ConfirmExit() const { return Flag(config_offset::kConfirmExit); }
  void SetConfirmExit(bool v) { SetFlag(config_offset::kConfirmExit, v); }
  bool ScrollbackOn() const { return Flag(config_offset::kScrollbackOn); }
  void SetScrollbackOn(bool v) { SetFlag(config_offset::kScrollbackOn, v); }
  bool BriefLogOn() const { return Flag(config_offset::kBriefLogOn); }
  void SetBriefLogOn(bool v) { SetFlag(config_offset::kBriefLogOn, v); }
  uint16_t EditBufferSize() const { return Word(config_offset::kEditBufferSize); }
  void SetEditBufferSize(uint16_t v) { SetWord(config_offset::kEditBufferSize, v); }

  // The stored colour sets 1 and 2.
  ColourSet StoredColourSet(int set) const;
  void SetStoredColourSet(int set, const ColourSet& colours);
};

// Every byte of the record by name, unassigned ranges included, in offset order.
FieldTable ConfigFields();

// The record of this program, valid after the start-up's ReadConfig.
ConfigRecord& Config();

// The name under which ReadConfig and WriteConfig open the file: the bare
// name until LocateConfig sets the full path.
const std::string& ConfigPath();
void SetConfigPath(std::string path);
// The home directory and the directory current at start, set by each
// program's start-up before LocateConfig.
const std::string& HomeDir();
void SetHomeDir(std::string dir);
const std::string& StartDir();
void SetStartDir(std::string dir);

// KVCPATH when set and not empty, else the directory of the running program.
std::string HomeDirFromEnvironment();

// ConfigPath := KIVRA.CFG in StartDir when it is there, else in HomeDir when
// it is there, else in StartDir (where it will be created).
void LocateConfig();

// Reads ConfigPath into Config() and the live colour sets 1 and 2. Only a
// whole 512-byte record is taken: on failure nothing in memory changes.
bool ReadConfig();
// Stores the live colour sets 1 and 2 into Config() and replaces the file at
// ConfigPath atomically. A failure is reported ("Error n saving configuration
// file") and the program goes on with the record in memory.
void WriteConfig();
// Deletes the file at ConfigPath (the first configuration the user gave up);
// failures are ignored.
void DeleteConfig();
// Config() := the creation defaults with DataDir := StartDir, then WriteConfig.
// A StartDir too long for DataDir is reported and DataDir left empty (the
// data directory then falls back to the current directory).
void CreateConfig();
// What every start of the front end does to the record: NewSessionLog on,
// EditBufferSize clamped into 2000..16000, then WriteConfig.
void PrepareConfigAtFrontEndStart();

// The defaults at creation, colour sets 1 and 2 built in. False in fits when
// dataDir does not fit DataDir (which is then left empty).
ConfigRecord DefaultConfigRecord(std::string_view dataDir, bool* fits = nullptr);
// File level: 0 or the DOS error (100 for a file shorter than one record).
// The record is changed only on success.
int ReadConfigFile(std::string_view path, ConfigRecord& record);
int WriteConfigFile(std::string_view path, const ConfigRecord& record);

}  // namespace kv
