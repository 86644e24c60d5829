/*
 * Asks for a file, its recipient, subject and type, and queues them as an upload header with an
 * empty body. Leaving any question ends the dialog with nothing written.
 */
#include <filesystem>
#include <system_error>

#include "frontend/messages/message_ui.h"
#include "frontend/writing/drafts.h"
#include "frontend/writing/screens.h"
#include "platform/dos/files.h"

namespace kv {

void UploadFileAsMail(const std::string& repPath) {
  UploadDraft draft;
  for (;;) {
    if (!AskText("File to send:", draft.path) || draft.path.empty()) return;
    // The online program reads the path back from a field of 79.
    if (draft.path.size() > 79) {
      MessageError("The path is longer than 79 characters");
      continue;
    }
    std::error_code ec;
    const std::string found = ResolveDosName(draft.path);
    if (std::filesystem::is_regular_file(found, ec)) {
      draft.path = found;
      // The resolved name can be longer than the typed one, so it is measured again; a longer one
      // would be cut in the header and name another file.
      if (draft.path.size() <= 79) break;
      MessageError("The path is longer than 79 characters");
      continue;
    }
    MessageError("File not found: " + draft.path);
  }
  if (!AskText("To:", draft.recipient) || draft.recipient.empty()) return;
  if (!AskText("Subject:", draft.subject)) return;
  draft.type = std::string(kDefaultUploadType);
  if (!AskText("Type:", draft.type)) return;
  // A type left empty passes here and becomes BIN in UploadHeaderLine.
  if (draft.type.size() > 6) draft.type.resize(6);
  QueueReply(repPath, UploadHeaderLine(draft), std::string());
}

}  // namespace kv
