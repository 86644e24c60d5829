#pragma once
// The entry forms of the request screens: one upload request (its header
// fields and its two answers) and one download request. Apart from the
// screens because the kit's form and the record layouts both name a
// FieldKind.

#include "passes/request_lines.h"

namespace kv {

// False after Esc (the record unchanged).
bool EditHeader(UploadRecord& r);
// Library, file on the service and local name; false after Esc.
bool EditDownloadForm(DownloadRequest& r);

}  // namespace kv
