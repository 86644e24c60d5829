/*
 * Builds a screen with a matching backend and key source, either headless or on the terminal, and
 * installs both in the program's globals. The backend is attached first, so a terminal that fails
 * to open returns before any global is set up for the new screen.
 */
#include "platform/screen/open_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/files.h"
#include "platform/dos/handoff.h"
#include "platform/screen/headless.h"
#include "platform/screen/key_script.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/terminal.h"

namespace kv {

namespace {

std::string& Error() {
  static std::string error;
  return error;
}

// Looks the screen up at exit instead of keeping a pointer, since the one that was open at
// registration may be gone by then.
void CloseAtExit() { TheScreen().Close(); }

// A screen that leaves the program's globals as it found them.
class OpenedScreen : public Screen {
 public:
  using Screen::Screen;
  // Closing comes first, while the backend is still attached. The hand-off is then cleared because
  // its callbacks hold a plain pointer to this object.
  ~OpenedScreen() {
    Close();
    SetTerminalHandoff({});
    TheKeyboard().SetSource(nullptr);
    TheKeyboard().Reset();
  }
};

std::unique_ptr<KeySource> ScriptFromEnv() {
  const char* path = std::getenv("KV_KEYS");
  if (!path || !*path) return std::make_unique<NoKeySource>();
  // Only a file of keys: a device or a pipe might never end.
  if (std::string why = InputFileProblem(path, kMaxKeyScriptBytes); !why.empty()) {
    std::fprintf(stderr, "KV_KEYS: %s %s; no keys are played\n", path, why.c_str());
    return std::make_unique<NoKeySource>();
  }
  Bytes text;
  if (ReadWholeFile(path, text, kMaxKeyScriptBytes) != 0) {
    std::fprintf(stderr, "KV_KEYS: cannot read %s\n", path);
    return std::make_unique<NoKeySource>();
  }
  KeyScript script = ParseKeyScript(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  if (!script.error.empty()) std::fprintf(stderr, "KV_KEYS: %s: %s\n", path, script.error.c_str());
  // After a parse error the steps before it are still played; the message goes to standard error.
  return std::make_unique<ScriptKeySource>(std::move(script.steps));
}

}  // namespace

const std::string& OpenScreenError() { return Error(); }

std::unique_ptr<Screen> OpenScreen(int rows) {
  if (rows != 43 && rows != 50) rows = 25;
  Error().clear();
  const char* mode = std::getenv("KV_SCREEN");
  auto screen = std::make_unique<OpenedScreen>(rows);
  std::unique_ptr<KeySource> keys;
  if (mode && std::strcmp(mode, "headless") == 0) {
    const char* dump = std::getenv("KV_SCREEN_DUMP");
    screen->SetBackend(std::make_unique<HeadlessBackend>(dump ? dump : ""));
    keys = ScriptFromEnv();
  } else {
    auto backend = OpenTerminalBackend(Error());
    if (!backend) return nullptr;
    screen->SetBackend(std::move(backend));
    keys = OpenTerminalKeys();
    Screen* s = screen.get();
    // The callbacks let other code suspend and resume this screen without owning it.
    SetTerminalHandoff({[s] { s->Suspend(); }, [s] { s->Resume(); }});
  }
  TheKeyboard().SetSource(std::move(keys));
  TheKeyboard().Reset();
  SetScreen(screen.get());
  // atexit handlers add up, so one registration serves however many screens are opened in a run.
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(CloseAtExit);
  }
  return screen;
}

}  // namespace kv
