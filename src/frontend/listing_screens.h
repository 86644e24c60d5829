#pragma once
// The library listings of the current forum, browsed and tagged: Enter tags
// the file of a line for download, F2 for its abstract; leaving a listing
// adds the tagged files to the forum's DL and SLR requests. The download
// list editor shows the DL requests: Enter changes one, Del drops one, Esc
// saves.

#include <memory>
#include <string_view>

#include "platform/kit/picklist.h"

namespace kv {

// The framed pick list of these screens over most of the screen; none
// (after saying so) when it cannot be made.
std::unique_ptr<PickList> MakeRequestList(int count, PickList::ItemText text, CommandProcessor& processor,
                                          std::string_view title, std::string_view footer);

void ShortListings();
void LongListings();
void EditDownloadList();

}  // namespace kv
