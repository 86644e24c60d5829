#pragma once
// The form of one upload request: its header fields and its two answers.
// Apart from the list because the kit's form and the record layouts both
// name a FieldKind.

#include "passes/request_lines.h"

namespace kv {

// False after Esc (the record unchanged).
bool EditHeader(UploadRecord& r);

}  // namespace kv
