#pragma once
// The screens with which the user tells the next pass what to fetch and
// send for the current forum or host: downloads typed by hand, the What's
// New items, the custom pass scripts and the one-shot library scans. They
// write through the request writers, which set the pending bits.

#include <string>

namespace kv {

// Library, file on the service and local name in a form; each accepted
// form is appended to the forum's DL file and the form comes again for the
// next file of the library, until Esc (or a form left empty). The given
// texts fill the fields at first.
void EnterDownloadRequests(std::string lib, std::string file, std::string local, std::string extra);
// The item numbers to fetch, from the WHATSNEW text the services pass left
// in the host's directory, into WHATSNEW.GET.
void WhatsNewThisWeek();
// The script the user wants to edit: the forum's CLS file, or for a SysOp
// the SO file too (chosen, its pending bit is set). Empty for none.
std::string OnlineProcessFileName(bool isSysOp);
// The one-shot short and long scans of the forum's libraries.
void CustomLibraryScans();

}  // namespace kv

namespace kv {

// A GIF file picked in the file dialogue, starting in the configuration's
// GifDir, shown by the viewer.
void ViewGif();

}  // namespace kv
