/*
 * Runs one or several form pages as a single dialog on a record the caller has bound to their
 * fields. Pages are added first, then Run shows one at a time and acts on the command that ended
 * its processing: turn, pick, accept or cancel. A page's fields are committed to the bound record
 * before another page is shown or the pick hook is called, so the record is up to date by then.
 * The path helpers at the end serve the checks made on accepting.
 */
#include "frontend/form_pages.h"

#include <algorithm>

#include "frontend/help.h"
#include "frontend/modules.h"
#include "platform/dos/files.h"
#include "platform/kit/commands.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"
#include "shared/file_helpers.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

FormPage::FormPage(const Rect& interior, const ColourPairs& colours, CommandProcessor* processor)
    : EntryForm(interior, colours, kDefaultWindowOptions | kWinFramed | kWinShadow, processor) {}

void FormPage::AddLabel(int row, int col, std::string text) { labels_.push_back({row, col, std::move(text)}); }

bool FormPage::Draw() {
  // Asked before the base class draws, which makes the form shown. The labels are written once for
  // each appearance, and again when a page turned away from comes back.
  const bool fresh = !IsShown();
  if (!EntryForm::Draw()) return false;
  if (fresh) {
    for (const Label& l : labels_) WriteText(l.row, l.col, l.text, Attr(kEmphasisPair));
  }
  return true;
}

// A value beyond the names gets an entry at the end: with six names, 9 adds "Other (9)" at index
// 6.
std::vector<std::string> ByteChoices(const std::vector<std::string>& names, uint8_t value) {
  std::vector<std::string> out = names;
  if (value >= names.size()) out.push_back("Other (" + std::to_string(value) + ")");
  return out;
}

CommandProcessor& RecordFormCommands() {
  static CommandProcessor processor = [] {
    // A copy, so the extra keys do not reach other forms that use FormCommands. It is built on the
    // first call and then shared by the pages.
    CommandProcessor p = FormCommands();
    p.Bind(kKeyPgDn, static_cast<uint8_t>(kCmdNextPage));
    p.Bind(kKeyPgUp, static_cast<uint8_t>(kCmdPrevPage));
    p.Bind(ScanKey(0x3D), static_cast<uint8_t>(kCmdFormPick));  // F3
    // Few terminals tell Ctrl-Enter from Enter.
    p.Bind(kKeyF10, static_cast<uint8_t>(kCmdAccept));
    return p;
  }();
  return processor;
}

FormPages::FormPages(std::string title, int width, int height) : title_(std::move(title)) {
  const Screen& s = TheScreen();
  // On 80 by 25 a form of 70 by 15 keeps its size and covers columns 6 to 75 and rows 6 to 20. A
  // smaller screen shrinks it.
  width = std::min(width, s.Cols() - 4);
  height = std::min(height, s.Rows() - 6);
  const int left = (s.Cols() - width) / 2 + 1;
  // Below the menu bar, and above the bottom line.
  const int top = std::max(4, (s.Rows() - height) / 2 + 1);
  interior_ = {left, top, left + width - 1, top + height - 1};
}

FormPage& FormPages::AddPage() {
  auto page = std::make_unique<FormPage>(interior_, SetColours(2), &RecordFormCommands());
  UseDialogFrame(*page);
  page->SetErrorProc([](uint16_t, const std::string& text) { PopupError(text); });
  page->SetHelpHook([] {
    if (Modules().showHelp) Modules().showHelp(kHelpRecordFormKeys);
  });
  pages_.push_back(std::move(page));
  // The reference stays good when more pages are added, because the vector moves only the pointers
  // to them.
  return *pages_.back();
}

void FormPages::SetPickHook(std::function<void(FormPage& page)> hook, std::string hint) {
  pick_ = std::move(hook);
  pickHint_ = std::move(hint);
}

std::string FormPages::TitleOf(int page) const {
  if (PageCount() < 2) return title_;
  // The blanks at the end are cut before the number is added: " Hosts " becomes " Hosts (1 of 2)
  // ".
  return title_.substr(0, title_.find_last_not_of(' ') + 1) + " (" + std::to_string(page + 1) + " of " +
         std::to_string(PageCount()) + ") ";
}

void FormPages::Turn(int to) {
  // There is no wrapping round: turning past the first or last page does nothing.
  if (to < 0 || to >= PageCount() || to == current_) return;
  FormPage& from = Page(current_);
  // The page left is written to the copy; one that cannot be stays.
  if (!from.Model().Commit()) {
    PopupError(from.Model().Error());
    return;
  }
  from.Erase();
  current_ = to;
}

bool FormPages::Run(const std::function<bool()>& check) {
  if (pages_.empty()) return false;
  // Done here and not in AddPage, since the titles need the final number of pages and the footers
  // the pick hint.
  for (int i = 0; i < PageCount(); ++i) {
    FormPage& p = Page(i);
    p.SetTitle(TitleOf(i));
    std::string footer = PageCount() > 1 ? " PgDn/PgUp Page" : "";
    if (pick_) footer += (footer.empty() ? " " : "  ") + pickHint_;
    footer += (footer.empty() ? " " : "  ") + std::string("F10 Accept  Esc Cancel ");
    p.SetFooter(footer);
  }
  current_ = 0;
  bool accepted = false;
  for (;;) {
    FormPage& page = Page(current_);
    page.Process();
    const uint16_t cmd = page.LastCommand();
    if (cmd == kCmdQuit || cmd == kCmdError) break;
    if (cmd == kCmdNextPage) {
      Turn(current_ + 1);
    } else if (cmd == kCmdPrevPage) {
      Turn(current_ - 1);
    } else if (cmd == kCmdFormPick && pick_) {
      // Committed first so that the hook sees what was typed. Loading afterwards brings what the
      // hook changed in the record back into the fields.
      if (page.Model().Commit()) {
        pick_(page);
        page.Model().Load();
        page.Redraw();
      } else {
        PopupError(page.Model().Error());
      }
    } else if (cmd == kCmdSelect) {
      // Every other page has been written to the copy when it was left.
      if (!check || check()) {
        accepted = true;
        break;
      }
    }
  }
  for (auto& p : pages_) p->Erase();
  return accepted;
}

bool PathFits(std::string_view what, const std::string& path, size_t capacity) {
  if (path.size() <= capacity) return true;
  PopupError(std::string(what) + " " + path + " is longer than its field holds (" + std::to_string(capacity) +
             " characters)");
  return false;
}

// Makes the missing parents first and stops at the first error, which it returns; 0 is success.
int MakeDirectories(const std::string& dir) {
  if (dir.empty() || IsDirectory(dir)) return 0;
  // The search starts before the last character, so a closing slash does not count: "/a/b/" has
  // the parent "/a". A slash at position 0 is the root and is not made.
  const size_t slash = dir.find_last_of('/', dir.size() > 1 ? dir.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0) {
    if (int err = MakeDirectories(dir.substr(0, slash))) return err;
  }
  return IsDirectory(dir) ? 0 : MakeDirectory(dir);
}

bool OfferDirectory(const std::string& dir) {
  if (dir.empty() || DirExists(dir)) return true;
  // Declining counts as success, so a directory that does not exist yet can be accepted.
  if (PopupYesNo("Create the directory " + dir + "?", 1, 0) != 1) return true;
  if (const int err = MakeDirectories(dir)) {
    PopupError("Error " + std::to_string(err) + " creating the directory " + dir);
    return false;
  }
  return true;
}

}  // namespace kv
