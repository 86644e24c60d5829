/*
 * Holds the program's one configuration record, its path and the home and start directories, and
 * moves the record between memory and disk. The directories must be set before LocateConfig picks
 * the path that ReadConfig, WriteConfig and DeleteConfig then use. Colour sets 1 and 2 exist both
 * in the record and as live sets: ReadConfig copies them out and WriteConfig copies them back, so
 * the live sets decide what is saved. ReadConfigFile and WriteConfigFile take a path and record of
 * their own and leave the shared state alone.
 */
#include "shared/config/config.h"

#include "platform/dos/files.h"
#include "shared/config/report.h"

namespace kv {
namespace {

using namespace config_offset;

// Each row gives a name, byte offset, size and kind. Offset and size must match the record's
// layout: Unassigned232 takes 156 bytes from 232, so it ends at 387.
constexpr FieldSpec kConfigFields[] = {
    {"DataDir", kDataDir, 81, FieldKind::Text},
    {"PrinterPort", kPrinterPort, 1, FieldKind::Byte},
    {"PrinterSetup", kPrinterSetup, 21, FieldKind::Text},
    {"FormFeedAfter", kFormFeedAfter, 1, FieldKind::Flag},
    {"PrinterCheck", kPrinterCheck, 1, FieldKind::Byte},
    {"VideoAdapter", kVideoAdapter, 1, FieldKind::Byte},
    {"GifDisplayOption", kGifDisplayOption, 1, FieldKind::Byte},
    {"MonoDisplay", kMonoDisplay, 1, FieldKind::Flag},
    {"ExtendedLines", kExtendedLines, 1, FieldKind::Flag},
    {"Unassigned109", 109, 1, FieldKind::Raw},
    {"PrinterReset", kPrinterReset, 21, FieldKind::Text},
    {"Unassigned131", 131, 3, FieldKind::Raw},
    {"CreationMark", kCreationMark, 1, FieldKind::Char},
    {"CreationByte", kCreationByte, 1, FieldKind::Byte},
    {"MailWaiting", kMailWaiting, 1, FieldKind::Flag},
    {"Unassigned137", 137, 4, FieldKind::Raw},
    {"MailReceived", kMailReceived, 1, FieldKind::Flag},
    {"FirstPassMade", kFirstPassMade, 1, FieldKind::Flag},
    {"GifDir", kGifDir, 81, FieldKind::Text},
    {"BlockMouseCursor", kBlockMouseCursor, 1, FieldKind::Flag},
    {"NewSessionLog", kNewSessionLog, 1, FieldKind::Flag},
    {"SoundOn", kSoundOn, 1, FieldKind::Flag},
    {"ConfirmExit", kConfirmExit, 1, FieldKind::Flag},
    {"ScrollbackOn", kScrollbackOn, 1, FieldKind::Flag},
    {"BriefLogOn", kBriefLogOn, 1, FieldKind::Flag},
    {"EditBufferSize", kEditBufferSize, 2, FieldKind::Word},
    {"Unassigned232", 232, 156, FieldKind::Raw},
    {"ColourSet1", kColourSet1, ColourSet::kSize, FieldKind::Raw},
    {"ColourSet2", kColourSet2, ColourSet::kSize, FieldKind::Raw},
};

struct ConfigState {
  ConfigRecord record;
  std::string configPath{kConfigFileName};
  std::string homeDir;
  std::string startDir;
};

ConfigState& State() {
  // Built on the first call, so the accessors also work while other static objects are still being
  // initialised.
  static ConfigState state;
  return state;
}

// Only sets 1 and 2 have a stored place. Any value but 2 lands on set 1, so 3 must not be passed.
size_t StoredSetOffset(int set) { return set == 2 ? kColourSet2 : kColourSet1; }

std::string ConfigFileIn(std::string_view dir) { return AddDirSep(dir) + std::string(kConfigFileName); }

}  // namespace

ColourSet ConfigRecord::StoredColourSet(int set) const {
  return ColourSet(Span().subspan(StoredSetOffset(set)).first<ColourSet::kSize>());
}

void ConfigRecord::SetStoredColourSet(int set, const ColourSet& colours) {
  std::copy(colours.Data(), colours.Data() + ColourSet::kSize, Data() + StoredSetOffset(set));
}

FieldTable ConfigFields() { return kConfigFields; }

ConfigRecord& Config() { return State().record; }

const std::string& ConfigPath() { return State().configPath; }
void SetConfigPath(std::string path) { State().configPath = std::move(path); }
const std::string& HomeDir() { return State().homeDir; }
void SetHomeDir(std::string dir) { State().homeDir = std::move(dir); }
const std::string& StartDir() { return State().startDir; }
void SetStartDir(std::string dir) { State().startDir = std::move(dir); }

std::string HomeDirFromEnvironment() {
  std::string home = GetEnv("KVCPATH");
  if (!home.empty()) return home;
  std::string exe = ProgramPath();
  size_t slash = exe.rfind('/');
  // "/opt/kv/prog" gives "/opt/kv". A program directly in the root has its slash at 0, and keeping
  // one character gives "/" instead of an empty name.
  return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

void LocateConfig() {
  // A user's own lower-case kivra.cfg counts as the file, and is the one
  // read and rewritten.
  for (const std::string* dir : {&StartDir(), &HomeDir()}) {
    // The start directory is tried first, so a file there hides one in the home directory.
    std::string found = ResolveDosName(ConfigFileIn(*dir));
    if (FileExists(found)) {
      SetConfigPath(found);
      return;
    }
  }
  // Neither place has the file: the path now names the one in the start directory, but nothing is
  // created here.
  SetConfigPath(ConfigFileIn(StartDir()));
}

int ReadConfigFile(std::string_view path, ConfigRecord& record) {
  ByteFile file;
  if (int err = file.Open(path, false)) return err;
  ConfigRecord scratch;
  size_t have = 0;
  int err = 0;
  // A read may deliver less than asked, so it repeats until the record is full, the file ends or
  // an error comes. Bytes beyond the record's size are not read.
  while (have < ConfigRecord::kSize) {
    size_t got = 0;
    err = file.Read(scratch.Data() + have, ConfigRecord::kSize - have, got);
    if (err || got == 0) break;
    have += got;
  }
  file.Close();
  if (err) return err;
  if (have != ConfigRecord::kSize) return kDosShortRead;
  // The caller's record changes only here, so an error or a short file leaves it as it was.
  record = scratch;
  return 0;
}

int WriteConfigFile(std::string_view path, const ConfigRecord& record) {
  Bytes data(record.Data(), record.Data() + ConfigRecord::kSize);
  return ReplaceFile(path, data);
}

bool ReadConfig() {
  ConfigRecord scratch;
  if (ReadConfigFile(ConfigPath(), scratch) != 0) return false;
  Config() = scratch;
  // A failed read has already returned, so the record and live sets change together or not at all.
  // Set 3 is not stored and keeps its values.
  LiveColourSet(1) = scratch.StoredColourSet(1);
  LiveColourSet(2) = scratch.StoredColourSet(2);
  return true;
}

void WriteConfig() {
  // Colours put only into the record are lost here; a change must go into the live sets to be
  // saved.
  Config().SetStoredColourSet(1, LiveColourSet(1));
  Config().SetStoredColourSet(2, LiveColourSet(2));
  if (int err = WriteConfigFile(ConfigPath(), Config())) {
    ReportMessage("Error " + std::to_string(err) + " saving configuration file");
  }
}

// The record in memory and the live sets stay, so a later WriteConfig would write the file again.
void DeleteConfig() { RemoveFile(ConfigPath()); }

ConfigRecord DefaultConfigRecord(std::string_view dataDir, bool* fits) {
  ConfigRecord rec;
  bool ok = rec.SetDataDir(dataDir);
  if (fits) *fits = ok;
  rec.SetFormFeedAfter(true);
  rec.SetPrinterCheck(2);
  rec.SetVideoAdapter(kDetectVideoAdapter);
  rec.Data()[kCreationMark] = 'L';
  rec.Data()[kCreationByte] = 1;
  rec.SetEditBufferSize(kMinEditBufferSize);
  rec.SetStoredColourSet(1, BuiltinColourSet(1));
  rec.SetStoredColourSet(2, BuiltinColourSet(2));
  return rec;
}

void CreateConfig() {
  bool fits = true;
  Config() = DefaultConfigRecord(StartDir(), &fits);
  // A name that does not fit is reported, and the record is still written.
  if (!fits) {
    ReportMessage("Directory name too long for the configuration file: " + StartDir());
  }
  // This replaces the built-in colours of the default record with the live sets before saving.
  WriteConfig();
}

// Belongs after ReadConfig: it ends by saving, and would otherwise put the record in memory over
// the stored settings.
void PrepareConfigAtFrontEndStart() {
  ConfigRecord& rec = Config();
  rec.SetNewSessionLog(true);
  if (rec.EditBufferSize() < kMinEditBufferSize) rec.SetEditBufferSize(kMinEditBufferSize);
  if (rec.EditBufferSize() > kMaxEditBufferSize) rec.SetEditBufferSize(kMaxEditBufferSize);
  WriteConfig();
}

}  // namespace kv
