#pragma once
// The steps that bring message text from the service into the files the
// front end reads: the marked What's New items into CISMAIL.MES, the
// waiting messages (read into MES, or their headers into MHD), the new
// messages of chosen sections (MES), the QuickScan headers (QS), and the
// free-form commands of the forum's GET and CMS files.
//
// Each leaves the service at its prompt, sets the visit's arrival flags
// with the matching bytes of the current forum's record, and returns the
// wait time-out to 300 seconds (the What's New step excepted: it leaves the
// time-out and the transfer permission alone).

#include <string>
#include <string_view>

#include "passes/pass_steps.h"

namespace kv {

class SessionWindow;

// Sections as the service takes them: trimmed and upper-cased; empty or
// beginning with "D" (a default) is "ALL".
std::string SectionText(std::string_view sections);

// The items listed in the host's WHATSNEW.GET, each under a generated
// header, appended to CISMAIL.MES. The file goes only when the What's New
// menu answered and every line was carried out. The DOS code of the file.
int FetchWhatsNewItems(SessionWindow& w);

// Scan only: the waiting messages' headers into MHD; else the messages
// themselves into MES.
void ScanOrReadWaiting(SessionWindow& w, bool scanOnly);

// The new messages of the sections into MES.
void ReadNewMessages(SessionWindow& w, std::string_view sections);

// The QuickScan headers of the sections into QS (overwritten, under its
// first line), then the check below.
void GetQuickScan(SessionWindow& w, std::string_view sections);

// Keeps QS when it holds a header line, deletes it otherwise, and sets the
// QuickScan arrival to match. The DOS code of reading it (the file stays
// on a read error).
int ValidateQuickScanFile();

// The GET or CMS file: "HI " lines set the high-message pointer, "DEL "
// lines delete, every other line is a message command whose answer is
// captured (into QS when it scans, else into MES). The DOS code of opening
// it, or the fault that kept it.
int RunRequestFile(SessionWindow& w, RequestFileKind kind);

}  // namespace kv
