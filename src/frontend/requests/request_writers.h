#pragma once
// The front end's writers of the request files that the next pass carries
// out. Each writer takes the whole new content (the editors hand over every
// line they hold), refuses a field the online program would read otherwise
// than written, rewrites the file atomically and sets the request's pending
// bit in the forum's record, saved to FORUMS.DB. A request file left with
// nothing in it is deleted and its bit cleared. The loaders read the files
// with the online program's own line readers, so an editor shows what the
// pass will do.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/forum_database.h"
#include "passes/request_lines.h"

namespace kv {

struct RequestWrite {
  bool ok = false;
  std::string message;  // why not, for the user
};

// The forum's request file of that extension; empty when the name would not
// fit.
std::string RequestFilePath(const ForumRecord& forum, std::string_view ext);

// Rewrites (or, for empty text, deletes) the request file and sets (clears)
// the bit; the record is saved when the bit changed. No bit: pass 0.
RequestWrite SaveRequestFile(ForumNode& forum, std::string_view ext, uint16_t bit, std::string_view text);

// A text file deleted when it is there, or rewritten atomically; what
// failed, for the user.
RequestWrite DeleteIfThere(std::string_view path);
RequestWrite ReplaceText(std::string_view path, std::string_view text);

// Why a field cannot be written; empty when it can.
std::string DownloadProblem(const DownloadRequest& request);
std::string AbstractProblem(const AbstractRequest& request);
std::string UploadProblem(const UploadRecord& record);

// The lines as the readers take them.
std::string DownloadLine(const DownloadRequest& request);  // ";lib;file;local"
std::string AbstractLine(const AbstractRequest& request);  // ";lib;file"
std::string UploadRecordText(const UploadRecord& record);  // with CR LF

// The writers. A refused entry writes nothing.
RequestWrite WriteDownloadRequests(ForumNode& forum, const std::vector<DownloadRequest>& requests);
RequestWrite AppendDownloadRequest(ForumNode& forum, const DownloadRequest& request);
RequestWrite WriteAbstractRequests(ForumNode& forum, const std::vector<AbstractRequest>& requests);
RequestWrite WriteUploadRequests(ForumNode& forum, const std::vector<UploadRecord>& records);
// The CMS file as the user typed it: comments and blank lines kept; a file
// of nothing but blank lines is deleted.
RequestWrite WriteCustomCommands(ForumNode& forum, const std::vector<std::string>& lines);

// The loaders: what the pass would carry out. A missing file gives nothing;
// false when the file cannot be read or holds a line the pass would call bad
// (message says which).
bool LoadDownloadRequests(const ForumRecord& forum, std::vector<DownloadRequest>& out, std::string& message);
bool LoadAbstractRequests(const ForumRecord& forum, std::vector<AbstractRequest>& out, std::string& message);
bool LoadUploadRequests(const ForumRecord& forum, std::vector<UploadRecord>& out, std::string& message);

// WHATSNEW.GET in the host's directory: one item number a line. Items must
// be numbers whose first digit is 1 to 9. No items: the file is deleted.
RequestWrite WriteWhatsNewRequest(std::string_view hostDir, const std::vector<std::string>& items);
bool LoadWhatsNewRequest(std::string_view hostDir, std::vector<std::string>& items);

}  // namespace kv
