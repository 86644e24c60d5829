/*
 * Edits a text file in a full-screen editor and hands the result to a saver chosen by the caller.
 * The file's lines are joined with CR for the editor and split again at each save, and the two
 * conversions must agree on how a trailing empty line is kept. A plain file is rewritten or
 * deleted directly, while custom commands go through the request writer, which also keeps the
 * forum's pending bit. Both savers look the forum up again by its id at each save and hold no
 * pointer to it while the editor runs.
 */
#include "frontend/text_file_editor.h"

#include <functional>
#include <vector>

#include "datafiles/forum_database.h"
#include "frontend/modules.h"
#include "frontend/requests/request_writers.h"
#include "passes/work_files.h"
#include "platform/dos/files.h"
#include "platform/kit/commands.h"
#include "platform/kit/texteditor.h"
#include "platform/kit/textview.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/text.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

constexpr uint8_t kCmdSaveText = 210;
constexpr uint8_t kCmdSaveAndLeave = 211;
constexpr size_t kEditLimit = 60000;

using Saver = std::function<RequestWrite(const std::vector<std::string>& lines)>;

// The editor's text as lines (CR ends each but the last; a last empty line
// is the end of the text, not a line of its own).
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  for (;;) {
    const size_t cr = text.find('\r', start);
    lines.push_back(text.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
    if (cr == std::string::npos) break;
    start = cr + 1;
  }
  // "a\r" splits into "a" and an empty piece, which is dropped. A lone CR gives two empty pieces
  // and so stays one blank line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Reads the file for editing; a missing file is a new, empty one.
bool ReadForEditing(const std::string& path, std::string& text) {
  text.clear();
  const std::string found = ResolveDosName(path);
  // Nothing is created here; the file first appears when a save writes it.
  if (!FileExists(found)) return true;
  LineReader reader;
  if (const int error = reader.Open(found); error != 0) {
    PopupError("Error " + std::to_string(error) + " reading " + std::string(BareName(path)));
    return false;
  }
  TextLine line;
  bool cut = false;
  bool first = true, lastEmpty = false;
  while (reader.Next(line)) {
    if (!first) text += '\r';
    text += line.text;
    first = false;
    // Lines "a" and "" join to "a\r", which LinesOf would take for "a" alone. The extra CR added
    // after the loop makes it "a\r\r", and both lines come back.
    lastEmpty = line.text.empty();
    cut = cut || line.cut;
  }
  // The loop also ends on a read error, so this test keeps a partly read file out of the editor,
  // where a save would replace the whole file with it.
  if (reader.Error() != 0) {
    PopupError("Error " + std::to_string(reader.Error()) + " reading " + std::string(BareName(path)));
    return false;
  }
  // A last empty line would read as the end of the text: keep it a line.
  if (lastEmpty) text += '\r';
  if (cut) PopupMessage("Lines longer than 255 characters were cut");
  return true;
}

// Each line is written with CR LF, the last one too. No lines at all means no file.
RequestWrite SavePlainFile(const std::string& path, const std::vector<std::string>& lines) {
  if (lines.empty()) return DeleteIfThere(path);
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return ReplaceText(path, bytes);
}

void EditWith(const std::string& path, const Saver& save) {
  std::string text;
  if (!ReadForEditing(path, text)) return;
  const int rows = TheScreen().Rows();
  const int cols = TheScreen().Cols();
  // The editor is given this object's address, so it is declared first and outlives the editor.
  CommandProcessor processor(TextKeyTable());
  processor.Bind(kKeyF2, kCmdSaveText);
  processor.Bind(kKeyF10, kCmdSaveAndLeave);
  TextEditor editor({2, 2, cols - 1, rows - 2}, SetColours(1), kEditLimit, 0,
                    kDefaultWindowOptions | kWinFramed, &processor);
  if (editor.Status() != 0) {
    PopupError("Not enough memory for the editor");
    return;
  }
  UseDialogFrame(editor);
  editor.SetTitle(" " + std::string(BareName(path)) + " ", 0);
  editor.SetFooter(" F2: save  F10: save and leave  Esc: done ", 0);
  editor.SetText(text);
  auto saveNow = [&] {
    const RequestWrite w = save(LinesOf(editor.Model().Text()));
    // Only a successful save clears the mark, so after a failed one Esc still asks about the
    // changes.
    if (w.ok) editor.Model().ClearChanged();
    else PopupError(w.message);
    return w.ok;
  };
  for (;;) {
    editor.Process();
    const uint16_t command = editor.LastCommand();
    if (command == kCmdSaveText) {
      saveNow();
      continue;
    }
    if (command == kCmdSaveAndLeave) {
      // A failed save keeps the editor open with the text intact.
      if (saveNow()) return;
      continue;
    }
    if (command != kCmdQuit) continue;
    if (!editor.Model().Changed()) return;
    // Any answer but 1 leaves without saving. After a 1, a save that fails returns to the editor.
    if (PopupYesNo("Save the changes to " + std::string(BareName(path)) + "?", 1, 0) != 1) return;
    if (saveNow()) return;
  }
}

}  // namespace

void EditTextFile(const std::string& name, int /*a*/, int /*b*/) {
  std::string path = name;
  if (path.empty() && !PopupFileSelect("File to edit:", "SCR", path)) return;
  const ForumNode* forum = CurrentForum();
  const std::string so = forum ? RequestFilePath(*forum, work_ext::kSysOpScript) : "";
  const std::string id = forum ? forum->ForumId() : "";
  EditWith(path, [&](const std::vector<std::string>& lines) {
    RequestWrite w = SavePlainFile(path, lines);
    // An emptied SysOp script is no longer work for the pass.
    if (w.ok && lines.empty() && !so.empty() && path == so) {
      // The bit is tested first, so the record is saved only when there is something to clear.
      if (ForumNode* f = FindForum(id); f && (f->PendingFlags() & kPendingSysOpScript)) {
        ClearForumPending(f, kPendingSysOpScript);
        // The file is already gone by now. Reporting failure shows the message and leaves the text
        // marked as changed.
        if (!SaveForumRecord(f)) w = {false, "The forum's record could not be saved"};
      }
    }
    return w;
  });
}

void CustomMessageProcessing() {
  ForumNode* forum = CurrentForum();
  if (!forum) {
    PopupError("No forum is selected");
    return;
  }
  const std::string path = RequestFilePath(*forum, work_ext::kCms);
  if (path.empty()) {
    PopupError("The forum's file name is too long");
    return;
  }
  const std::string id = forum->ForumId();
  EditWith(path, [&](const std::vector<std::string>& lines) -> RequestWrite {
    ForumNode* f = FindForum(id);
    if (!f) return {false, "The forum is gone"};
    return WriteCustomCommands(*f, lines);
  });
}

}  // namespace kv
