/*
 * Loads the current forum's upload records into a vector, lets a pick list change that vector, and
 * writes it back as a whole on leaving. A new or chosen record passes through the header form
 * first, and its description editor opens only when the form was accepted. The list's text
 * callback reads the vector by reference, so the item count and the redraw have to follow every
 * change to it. A failed write leaves the records in memory, and the user may go back to the list.
 */
#include "frontend/upload_list.h"

#include <memory>
#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "frontend/listing_screens.h"
#include "frontend/modules.h"
#include "frontend/request_forms.h"
#include "frontend/requests/request_writers.h"
#include "platform/kit/commands.h"
#include "platform/kit/picklist.h"
#include "platform/kit/texteditor.h"
#include "platform/kit/textview.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"
#include "shared/formats/text.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

constexpr uint8_t kCmdAddItem = 203;
constexpr uint8_t kCmdDropItem = 202;
constexpr uint8_t kCmdDoneText = 210;
// The service takes description lines of this width.
constexpr int kDescriptionWidth = 72;

// The lines are joined by CR into one text for the editor and split at CR again afterwards. Both
// closing commands take the text over, so this step has no cancel; the description stays untouched
// only when the window could not be opened.
void EditDescription(UploadRecord& r) {
  std::string text;
  for (size_t i = 0; i < r.description.size(); ++i) text += (i ? "\r" : "") + r.description[i];
  CommandProcessor processor(TextKeyTable());
  processor.Bind(kKeyF2, kCmdDoneText);
  TextEditor editor({4, 4, TheScreen().Cols() - 3, TheScreen().Rows() - 4}, SetColours(1), 16000,
                    kDescriptionWidth, kDefaultWindowOptions | kWinFramed, &processor);
  if (editor.Status() != 0) return;
  UseDialogFrame(editor);
  editor.SetTitle(" Description (F2 or Esc: done) ", 0);
  editor.SetText(text);
  do editor.Process();
  while (editor.LastCommand() != kCmdQuit && editor.LastCommand() != kCmdDoneText);
  std::vector<std::string> lines;
  const std::string wrapped = editor.Model().WrappedText();
  size_t start = 0;
  // "a\rb" gives "a" (start 0, CR at 1), then "b" from start 2, where no CR is found and the loop
  // ends. A text ending in CR adds one empty last line, which the trimming below removes; blank
  // lines between others stay. An empty text gives no lines at all.
  while (!wrapped.empty()) {
    const size_t cr = wrapped.find('\r', start);
    lines.push_back(wrapped.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
    if (cr == std::string::npos) break;
    start = cr + 1;
  }
  while (!lines.empty() && TrimText(lines.back()).empty()) lines.pop_back();
  r.description = std::move(lines);
}

}  // namespace

void EditUploadList() {
  ForumNode* forum = CurrentForum();
  if (!forum) {
    PopupError("No forum is selected");
    return;
  }
  const std::string id = forum->ForumId();
  std::vector<UploadRecord> records;
  std::string message;
  if (!LoadUploadRequests(*forum, records, message)) {
    PopupError(message);
    return;
  }
  // Shown as written: the defaults the reader filled in are written empty.
  for (UploadRecord& r : records) {
    if (r.header.type == "BIN") r.header.type.clear();
    // A service name typed by hand that equals the default is cleared too, which loses nothing
    // because the reader fills in the same one.
    if (r.header.serviceName == ShortenUploadName(BareName(r.header.localFile))) r.header.serviceName.clear();
  }
  bool changed = false;
  CommandProcessor processor;
  processor.Bind(kKeyIns, kCmdAddItem);
  processor.Bind(kKeyDel, kCmdDropItem);
  // Items count from 1, records from 0. With no records the list still has item 1, the hint, so
  // the vector must not be indexed then. The library is padded or cut to 6 columns and the name
  // ends at column 20, which leaves it 14.
  auto itemText = [&](int item) {
    if (records.empty()) return std::string("  (none: Ins adds one)");
    const UploadHeader& h = records[item - 1].header;
    std::string t = h.library;
    t.resize(6, ' ');
    t += h.serviceName.empty() ? std::string(BareName(h.localFile)) : h.serviceName;
    t.resize(20, ' ');
    return t + h.localFile;
  };
  auto list = MakeRequestList(std::max<int>(1, static_cast<int>(records.size())), itemText, processor,
                              " Upload requests ", " Enter: change  Ins: add  Del: drop  Esc: save ");
  if (!list) return;
  auto refresh = [&] {
    list->SetItemCount(std::max<int>(1, static_cast<int>(records.size())));
    list->Redraw();
  };
  for (;;) {
    list->Process();
    const uint16_t command = list->LastCommand();
    const int at = list->Choice() - 1;
    // On the hint row `at` is 0 and the size is 0, so this is false: Enter then adds a record as
    // Ins does, and Del does nothing.
    const bool onRecord = at >= 0 && at < static_cast<int>(records.size());
    if (command == kCmdAddItem || (command == kCmdSelect && !onRecord)) {
      UploadRecord r;
      if (EditHeader(r)) {
        EditDescription(r);
        records.push_back(std::move(r));
        changed = true;
        // The count has to grow first, since the new record's number lies beyond the old count.
        list->SetItemCount(static_cast<int>(records.size()));
        list->SetChoice(static_cast<int>(records.size()));
      }
      refresh();
    } else if (command == kCmdSelect) {
      if (EditHeader(records[at])) {
        EditDescription(records[at]);
        // An accepted form counts as a change even when every field stayed the same.
        changed = true;
      }
      refresh();
    } else if (command == kCmdDropItem && onRecord) {
      records.erase(records.begin() + at);
      changed = true;
      refresh();
    } else if (command == kCmdQuit) {
      if (!changed) return;
      forum = FindForum(id);
      if (!forum) return;
      const RequestWrite w = WriteUploadRequests(*forum, records);
      if (w.ok) return;
      PopupError(w.message);
      if (PopupYesNo("Leave without saving the upload requests?", 0, 0) == 1) return;
    }
  }
}

}  // namespace kv
