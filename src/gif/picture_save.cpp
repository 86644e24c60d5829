// The picture command around the display: the save name (preset or asked
// for), the copy saved under it, and what the host gets at the end.

#include <string>

#include "gif/online_viewer.h"
#include "platform/comms/com_port.h"
#include "platform/dos/files.h"
#include "platform/kit/window.h"
#include "session/online_ui.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "shared/config/config.h"
#include "shared/formats/text.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

// The longest save name (a string[79]).
constexpr size_t kMaxGifName = 79;
// The window kit's "not enough memory", as the session's error reports show it.
constexpr uint16_t kDisplayInitError = 10008;

}  // namespace

std::string GifTargetName(std::string_view name, std::string_view gifDir) {
  std::string target(name);
  const size_t slash = target.find_last_of('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  if (target.find('.', base) == std::string::npos) target += ".GIF";
  // A bare name goes to the picture folder; none set means the current
  // directory (AddDirSep leaves an empty folder empty).
  if (slash == std::string::npos) target = AddDirSep(gifDir) + target;
  if (target.size() > kMaxGifName) return {};  // refused: a cut name would be another file
  return target;
}

bool SaveTempGif(const std::string& target) {
  if (!FileExists(target) && RenameFile(kTempGifName, target) == 0) return true;
  // Over an existing file, or where a rename cannot go (another file system):
  // a copy.
  Bytes data;
  if (ReadWholeFile(kTempGifName, data) != 0) return false;
  return ReplaceFile(target, data) == 0;
}

void DeleteTempGif() { RemoveFile(kTempGifName); }

void ShowGifAndSave(SessionWindow& w) {
  OnlineUi& ui = TheOnlineUi();
  SessionContext& session = TheSession();
  Window window(Rect{1, 1, ui.ScreenCols(), ui.ScreenRows()}, SetColours(1), kWinClear);
  if (window.Status() != 0 || !ThePictureDisplay().adapter) {
    w.ReportError(kDisplayInitError, "Error initializing for GIF display");
    return;
  }
  const bool ok = ShowGifOnline(w.Port(), session.gifSaveName.empty(), window);
  if (ok) {
    std::string name = session.gifSaveName;
    if (name.empty()) {
      std::string typed;
      if (ui.InputLine("GIF Name (<CR>=no save)", 64, false, typed)) name = TrimText(typed);
    }
    if (!name.empty()) {
      const std::string target = GifTargetName(name, TrimText(Config().GifDir()));
      if (target.empty() || !SaveTempGif(target)) ui.ShowMessage("Error saving temporary file to GIF image file");
    }
  }
  DeleteTempGif();
  if (window.IsShown()) window.Erase();
  session.gifSaveName.clear();
  w.Port().PutChar('\r');
}

}  // namespace kv
