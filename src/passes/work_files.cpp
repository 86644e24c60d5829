/*
 * Composes work-file names and the first lines of result files from a forum's directory, id,
 * numbers and dates. It works on text alone and opens no file. The functions that return an
 * optional give nothing when a path is too long, so callers must test the result.
 */
#include "passes/work_files.h"

#include "platform/dos/files.h"
#include "shared/formats/text.h"
#include "shared/helpers.h"

namespace kv {

std::string WorkFileBase(std::string_view forumDir, std::string_view forumId) {
  return AddDirSep(forumDir) + ForumFileBase(forumId);
}

std::string WorkFileBase(const ForumRecord& forum) { return WorkFileBase(forum.ForumDir(), forum.ForumId()); }

std::optional<std::string> ForumWorkFile(std::string_view base, std::string_view ext) {
  // A "/" in the extension would point the name into another directory.
  if (ext.find('/') != std::string_view::npos || HasControlChar(ext)) return std::nullopt;
  std::string name = WorkFileName(base, ext);
  // Measured on the finished name, since an id with a "." loses its tail when the extension is put
  // in.
  if (name.size() > kMaxPathLength) return std::nullopt;
  return name;
}

// Stops at one character, so "000" keeps a "0"; empty text stays empty.
std::string WithoutLeadingZeros(std::string_view number) {
  while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
  return std::string(number);
}

std::string LibraryResultExt(char kind, std::string_view library) {
  return std::string(1, kind) + WithoutLeadingZeros(library);
}

// Zeros are kept, unlike in LibraryResultExt: "07" and "7" give different files.
std::string AnnouncementExt(std::string_view number) { return "AN" + std::string(number); }

std::string WorkFileStem(std::string_view path) { return std::string(StemOf(path)); }

// The time stands before the date here, the reverse of AnnouncementFirstLine.
std::string QuickScanFirstLine(std::string_view stem, std::string_view date, std::string_view time) {
  return "QS in " + std::string(stem) + ", " + std::string(time) + " " + std::string(date);
}

std::string AnnouncementFirstLine(std::string_view number, std::string_view stem, std::string_view date,
                                  std::string_view time) {
  return ";Announcement " + std::string(number) + ", " + std::string(stem) + " - " + std::string(date) + " " +
         std::string(time);
}

std::optional<std::string> PathIn(std::string_view dir, std::string_view name) {
  std::string path = AddDirSep(dir) + std::string(name);
  if (path.size() > kMaxPathLength) return std::nullopt;
  return path;
}

}  // namespace kv
