#pragma once
// The names of a forum's work files and of the few files the steps use
// outside the forum's directory. Both programs name them through these
// functions, so the front end writes a request where the online program
// looks for it and reads a result where it was written.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "datafiles/forum_record.h"
#include "shared/file_helpers.h"

namespace kv {

// A name longer than kMaxPathLength (shared/file_helpers.h) is not composed
// at all: its step fails as if the file could not be opened, with this
// error.
inline constexpr int kNameTooLong = 3;  // DOS "path not found"

// Extensions of the work files.
namespace work_ext {
// Requests, written by the front end.
inline constexpr std::string_view kGet = "GET", kCms = "CMS", kAbstracts = "SLR", kDownloads = "DL",
                                  kUploads = "UL", kDeletes = "DLT", kSysOpScript = "SO", kClosingScript = "CLS",
                                  kReplies = "REP";
// Results, written by the online program.
inline constexpr std::string_view kMessages = "MES", kWaitingHeaders = "MHD", kQuickScan = "QS",
                                  kSections = "SEC";
// The reply upload's resume mark and the saved copies.
inline constexpr std::string_view kResumeMark = "FLG", kSavedCopies = "OBS";
}  // namespace work_ext

// The forum's directory with "/" added when needed, then the base name of
// its work files (ForumFileBase of the id). Not cut to any length.
std::string WorkFileBase(std::string_view forumDir, std::string_view forumId);
std::string WorkFileBase(const ForumRecord& forum);

// base + "." + ext; when the forum-id part of the base holds a "." (its last
// "." has no "/" after it), the text from that "." on becomes "." + ext.
// The extension is never cut, so library 1234 and 123, or announcements 100
// and 10, never share a file. Nothing when the name would pass 79
// characters, or when the extension holds "/" or a control character.
std::optional<std::string> ForumWorkFile(std::string_view base, std::string_view ext);

// Library results carry the library number, leading zeros removed: "S7",
// "L7", "U7"; announcements "AN" + the number as given.
std::string LibraryResultExt(char kind, std::string_view library);
std::string AnnouncementExt(std::string_view number);

// The file base of a work file as its first lines name it: the name without
// directory and extension.
std::string WorkFileStem(std::string_view path);

// The first lines the steps write into two result files (CR LF follows):
// "QS in " stem ", " time " " date, and ";Announcement " n ", " stem " - "
// date " " time.
std::string QuickScanFirstLine(std::string_view stem, std::string_view date, std::string_view time);
std::string AnnouncementFirstLine(std::string_view number, std::string_view stem, std::string_view date,
                                  std::string_view time);

// dir with "/" added when needed, then name; nothing past 79 characters.
std::optional<std::string> PathIn(std::string_view dir, std::string_view name);

// Outside the forum's directory: the What's New request in the host's
// directory, the forum index in the data directory, and the mail files by
// their bare names in the current directory (the host's).
inline constexpr std::string_view kWhatsNewFile = "WHATSNEW.GET";
inline constexpr std::string_view kForumIndexFile = "KIVRA.FN";
inline constexpr std::string_view kMailMessagesFile = "CISMAIL.MES";
inline constexpr std::string_view kMailRepliesFile = "CISMAIL.REP";
// Where the sending of CISMAIL.REP got to, for a run that resumes it.
inline constexpr std::string_view kOutboxMarkFile = "CISMAIL.FLG";

// Leading zeros of a number removed down to one digit ("007" gives "7",
// "00" gives "0").
std::string WithoutLeadingZeros(std::string_view number);

}  // namespace kv
