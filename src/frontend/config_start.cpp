/*
 * Reads, creates and saves the configuration, and keeps display options given for one run out of
 * the file. ApplyDisplayOptions notes the three display fields before and after the options go in,
 * and SaveConfig compares the live record with those two notes to decide what to write.
 * LoadConfigAtStart records in the front end's state whether this run created the file, which
 * CancelFirstConfiguration needs before it deletes anything.
 */
#include "frontend/config_start.h"

#include "frontend/startup.h"
#include "platform/dos/files.h"
#include "shared/config/config.h"
#include "shared/ui/messages.h"

namespace kv {

namespace {
constexpr int kAsideTries = 99;

// The three fields the display options change.
struct DisplayFields {
  bool mono = false;
  bool extended = false;
  uint8_t video = 0;
};

DisplayFields Current() { return {Config().MonoDisplay(), Config().ExtendedLines(), Config().VideoAdapter()}; }

void Put(const DisplayFields& d) {
  Config().SetMonoDisplay(d.mono);
  Config().SetExtendedLines(d.extended);
  Config().SetVideoAdapter(d.video);
}

// As read from the file, and as the options left them in memory.
DisplayFields& FromFile() {
  static DisplayFields d;
  return d;
}
DisplayFields& Applied() {
  static DisplayFields d;
  return d;
}

std::string BareNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

// Tries ".BAD", then ".BAD2" up to ".BAD99", and takes the first free name. A rename that fails
// ends the search, and so does having no name left; both give an empty string.
std::string KeepConfigAside(const std::string& path) {
  for (int n = 1; n <= kAsideTries; ++n) {
    std::string aside = path + ".BAD" + (n == 1 ? std::string() : std::to_string(n));
    // RenameFile never replaces an existing file, so an older copy stays too.
    if (FileExists(aside) || IsDirectory(aside)) continue;
    return RenameFile(path, aside) == 0 ? aside : std::string();
  }
  return {};
}

bool LoadConfigAtStart() {
  FrontEndState& fe = FrontEnd();
  Config() = ConfigRecord();
  if (!ReadConfig()) {
    if (FileExists(ConfigPath())) {
      // The user's settings are not replaced without a trace.
      std::string aside = KeepConfigAside(ConfigPath());
      if (aside.empty()) {
        ShowMessage(kFatalBadConfig);
        return false;
      }
      fe.keptConfig = aside;
      ShowMessage(std::string(kConfigFileName) + " could not be read; it was kept as " + BareNameOf(aside));
    }
    fe.firstRun = true;
    CreateConfig();
    if (!ReadConfig()) {
      ShowMessage(kFatalBadConfig);
      return false;
    }
    // Set only once the new file has been read back, and never for a file that was there before.
    fe.createdConfig = ConfigPath();
  }
  PrepareConfigAtFrontEndStart();
  return true;
}

void ApplyDisplayOptions() {
  FromFile() = Current();
  const FrontEndOptions& o = FrontEnd().options;
  if (o.monoDisplay) Config().SetMonoDisplay(true);
  if (o.extendedLines) Config().SetExtendedLines(true);
  if (o.videoAdapter) Config().SetVideoAdapter(*o.videoAdapter);
  Applied() = Current();
}

void SaveConfig() {
  const DisplayFields now = Current();
  DisplayFields& file = FromFile();
  DisplayFields& applied = Applied();
  // With mono off in the file and switched on by an option, an untouched field is on in both the
  // record and the note, so off is written. Once the user switches it off, the two differ and the
  // new value goes into both notes.
  if (now.mono != applied.mono) file.mono = applied.mono = now.mono;
  if (now.extended != applied.extended) file.extended = applied.extended = now.extended;
  if (now.video != applied.video) file.video = applied.video = now.video;
  // The record holds the file's values just for the writing; the live ones are put back right
  // after it.
  Put(file);
  WriteConfig();
  Put(now);
}

bool RereadConfig() {
  if (!ReadConfig()) return false;
  // The reading has replaced the display fields, so both notes are taken afresh from the new file.
  ApplyDisplayOptions();
  return true;
}

void CancelFirstConfiguration() {
  FrontEndState& fe = FrontEnd();
  if (!fe.firstRun || fe.createdConfig.empty()) return;
  RemoveFile(fe.createdConfig);
  // Cleared so that a second call deletes nothing.
  fe.createdConfig.clear();
}

}  // namespace kv
