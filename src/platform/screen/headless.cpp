#include "platform/screen/headless.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/screen/cp437.h"

namespace kv {

std::string ScreenSnapshot(const Screen& screen) { return screen.DumpText() + "\f\n"; }

void HeadlessBackend::Present(const Screen& screen) {
  if (dumpPath_.empty()) return;
  if (dumpedAny_ && screen.Generation() == dumpedGeneration_) return;
  if (std::FILE* f = std::fopen(dumpPath_.c_str(), "ab")) {
    std::string snap = ScreenSnapshot(screen);
    std::fwrite(snap.data(), 1, snap.size(), f);
    std::fclose(f);
    ++snapshots_;
  }
  // A dump file that cannot be written is not retried at every key wait.
  dumpedAny_ = true;
  dumpedGeneration_ = screen.Generation();
}

namespace {
std::optional<std::string>& LogPath() {
  static std::optional<std::string> path;
  return path;
}
}  // namespace

void SetScreenLogPath(std::string path) { LogPath() = std::move(path); }

void ScreenLog(std::string_view text) {
  auto& path = LogPath();
  if (!path) {
    const char* env = std::getenv("KV_SCREEN_LOG");
    path = env ? env : "";
  }
  if (path->empty()) return;
  if (std::FILE* f = std::fopen(path->c_str(), "ab")) {
    // The attribute switches of the switching write are not shown.
    std::string shown;
    for (char c : text)
      if (c < 1 || c > 3) shown += c;
    std::string line = Cp437ToUtf8(shown);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

}  // namespace kv
