#pragma once
// The library listings of the current forum, browsed and tagged: Enter tags
// the file of a line for download, F2 for its abstract; leaving a listing
// adds the tagged files to the forum's DL and SLR requests. The download
// list editor shows the DL requests: Enter changes one, Del drops one, Esc
// saves.

namespace kv {

void ShortListings();
void LongListings();
void EditDownloadList();

}  // namespace kv
