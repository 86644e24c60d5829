#pragma once
// The current forum's upload requests: a list of the UL records; Enter
// changes one (a form for its header and answers, then the editor for its
// description), Ins adds one, Del drops one, Esc writes the file.

namespace kv {

void EditUploadList();

}  // namespace kv
