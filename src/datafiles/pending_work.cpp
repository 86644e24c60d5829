/*
 * Decides whether a forum needs a visit. ForumHasWork checks the record's own requests first, and
 * only if there are none does it turn to the disk. HasRequestFile then looks for request files,
 * and a missing SEC file is the last reason left.
 */
#include "datafiles/pending_work.h"

#include <cctype>
#include <string>

#include "platform/dos/files.h"
#include "shared/file_helpers.h"

namespace kv {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// One wildcard search walks the files present and compares each with the nine wanted names. An SO
// file counts only when the record says sysop, and a name whose full path would exceed
// kMaxPathLength is passed over.
bool HasRequestFile(const ForumRecord& forum, const std::string& dir, const std::string& base) {
  FileFinder finder;
  for (int rc = finder.First(dir + WorkFileName(base, "*"), true); rc == 0; rc = finder.Next()) {
    // Names are compared as DOS reports them, in upper case: the base of a
    // forum id typed in lower case never matches.
    const std::string name = Upper(finder.Found().name);
    for (std::string_view ext : kPendingExtensions) {
      const std::string wanted = WorkFileName(base, ext);
      if (name != wanted || dir.size() + wanted.size() > kMaxPathLength) continue;
      if (ext == "SO" && !forum.IsSysOp()) continue;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ForumHasWork(const ForumRecord* forum) {
  if (!forum) return false;
  if (!forum->Announcements().empty() || forum->RefreshSections() || !forum->EndScript().empty() ||
      forum->ShortScanOn() || forum->LongScanOn() || forum->SetOptions()) {
    return true;
  }
  const std::string dir = AddDirSep(forum->ForumDir());
  const std::string base = ForumFileBase(forum->ForumId());
  if (HasRequestFile(*forum, dir, base)) return true;
  FileFinder sec;
  // A nonzero result means no SEC file was found, which itself is work.
  return sec.First(dir + WorkFileName(base, "SEC"), true) != 0;
}

}  // namespace kv
