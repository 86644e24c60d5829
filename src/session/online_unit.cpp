#include "session/online_unit.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/dos/files.h"
#include "session/capture.h"
#include "session/seam.h"
#include "session/startup.h"
#include "shared/config/config.h"

namespace kv {

namespace {

int gChipSetting = 0;

// The exit procedure of the start-up: the screen as it was, and the
// directory current at start.
void RestoreVideoMode() {
  if (!StartDir().empty()) ChangeDirectory(StartDir());
}

}  // namespace

void StartOnlineScreen() {
  NoteSeam("the screen and the window kit");  // the screen layer brings them
}

std::string ProcessorStartup(const std::vector<std::string>& args) {
  AddExitProc(RestoreVideoMode);
  std::string fatal = LoadOnlineSettings(args);
  if (!fatal.empty()) return fatal;
  // Standard VGA stands in when detection is asked for: Linux offers no
  // SuperVGA registers to probe.
  uint8_t adapter = Config().VideoAdapter();
  gChipSetting = adapter <= 10 ? adapter : 0;
  Config().SetScrollbackOn(false);
  return {};
}

void ShowFatal(std::string_view text) {
  // Until the message box arrives, the text goes where the screen log and
  // the message box would put it.
  std::string log = GetEnv("KV_SCREEN_LOG");
  if (!log.empty()) {
    if (std::FILE* f = std::fopen(log.c_str(), "a")) {
      std::fprintf(f, "%.*s\n", static_cast<int>(text.size()), text.data());
      std::fclose(f);
    }
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void InitSessionUnit() {
  try {
    TheCapture();
    TheSessionLog();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "FATAL: Insufficient memory (6)\n");
    RunExitProcs();
    std::exit(0);
  }
  NoteSeam("the automatic-mode command processor");  // the window kit brings it
}

int GraphicsChipSetting() { return gChipSetting; }

}  // namespace kv
