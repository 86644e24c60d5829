/*
 * Wraps the platform's file calls in small helpers that turn errors into plain results, and builds
 * work file names from a forum id. ForumFileBase makes the id usable as a name, and WorkFileName
 * puts the extension on a base that may have a directory in front.
 */
#include "shared/file_helpers.h"

#include <cstdint>

#include "platform/dos/files.h"

namespace kv {

namespace {
constexpr uint8_t kCtrlZ = 0x1A;
}  // namespace

std::string ForumFileBase(std::string_view id) {
  // The cut comes before the trim: two blanks and "FORUMNAME" are cut to eight characters, then
  // trimmed to "FORUMN".
  std::string_view head = id.substr(0, 8);
  auto isSpace = [](char c) { return static_cast<uint8_t>(c) <= 0x20; };
  while (!head.empty() && isSpace(head.back())) head.remove_suffix(1);
  while (!head.empty() && isSpace(head.front())) head.remove_prefix(1);
  std::string base(head);
  // The id comes from the service's forum list: it must not name a path.
  for (char& c : base) {
    if (c == '/') c = '_';
  }
  if (base == ".") base = "_";
  if (base == "..") base = "__";
  return base;
}

std::string WorkFileName(std::string_view base, std::string_view ext) {
  size_t dot = base.rfind('.');
  size_t slash = base.rfind('/');
  // A dot before the last slash belongs to a directory: "A.B/IBM" with "GET" gives "A.B/IBM.GET".
  bool idHasDot = dot != std::string_view::npos && (slash == std::string_view::npos || slash < dot);
  std::string name(idHasDot ? base.substr(0, dot) : base);
  name += '.';
  name += ext;
  return name;
}

bool DirExists(std::string_view dir) {
  if (dir.empty()) return true;
  // As with the DOS test, only "path not found" says no.
  PathState state = ProbePath(dir);
  return state == PathState::Directory || state == PathState::Unknown;
}

int StripCtrlZ(std::string_view fileName) {
  ByteFile f;
  if (int rc = f.Open(fileName, true)) return rc;
  int64_t pos = f.Size() - 1;
  int rc = 0;
  auto byteAt = [&f](int64_t at, uint8_t& b) {
    size_t got = 0;
    return f.Seek(at) == 0 && f.Read(&b, 1, got) == 0 && got == 1;
  };
  uint8_t b = 0;
  if (pos > 0 && byteAt(pos, b) && b == kCtrlZ) {
    bool readOk = true;
    // Walks back to the last byte that is not 1Ah: for "A" and two 1Ah bytes, pos goes from 2 to 0
    // and the cut keeps pos + 1 = 1 byte.
    while (pos > 0 && b == kCtrlZ) {
      --pos;
      if (!byteAt(pos, b)) {
        readOk = false;  // a failed read ends the work, unreported
        break;
      }
    }
    if (readOk && b != kCtrlZ) rc = f.Truncate(pos + 1);
  }
  int closeRc = f.Close();
  return rc != 0 ? rc : closeRc;
}

bool IsFileOlder(std::string_view first, std::string_view second) {
  FileFinder a, b;
  // This test comes first, so two missing files give true.
  if (a.First(first, true) != 0) return true;
  if (b.First(second, true) != 0) return false;
  const FoundFile& fa = a.Found();
  const FoundFile& fb = b.Found();
  if (fa.date != fb.date) return fa.date < fb.date;
  return fa.time < fb.time;
}

void EraseFile(std::string_view name) { RemoveFile(name); }

}  // namespace kv
