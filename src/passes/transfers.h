#pragma once
// Downloads from the forum's libraries and uploads into them: the service
// dialogue around each B+ transfer (the library, the transfer command, the
// local name; the host starts the transfer inside the wait that follows),
// the DL and UL request files, and the single downloads of the scripts.
//
// Each request is carried out once: a request file keeps exactly the
// requests that did not succeed (rewritten atomically) and goes when none
// remain. A download succeeds only when the library prompt came back and the
// transfer object reports the completed download of the file the step
// asked for during that wait.

#include <string>
#include <string_view>

namespace kv {

class SessionWindow;

// One download ("library;file;local name"). `library` is the library the
// service is in (empty: the forum prompt), kept up to date: a library the
// forum lacks leaves the service where it was, and the caller owes the
// closing CR whenever it is not empty. True when the file came.
bool DownloadLibraryFile(SessionWindow& w, std::string_view request, std::string& library);
// One download, back at the forum prompt afterwards (the scripts' DL, DOW
// and VU with an argument).
void DownloadOne(SessionWindow& w, std::string_view request);
// The forum's DL file.
void DownloadRequests(SessionWindow& w);
// The forum's UL file.
void UploadRequests(SessionWindow& w);

}  // namespace kv
