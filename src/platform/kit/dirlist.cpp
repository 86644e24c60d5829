/*
 * Shows one directory in a pick list and lets the user move through the tree until a file is
 * chosen or the list is left. Choose splits the mask into directory and pattern, and Load fills
 * the entries from them; choosing a directory changes dir_ and loads again under the same pattern.
 */
#include "platform/kit/dirlist.h"

#include "platform/dos/files.h"
#include "platform/kit/commands.h"

namespace kv {

namespace {

bool IsDirEntry(const std::string& e) { return !e.empty() && e.back() == '/'; }

// The parent of a directory as the list names it ("" is the current one).
std::string ParentOf(const std::string& dir) {
  if (dir.empty()) return "..";
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (d == "/") return d;
  size_t slash = d.find_last_of('/');
  std::string last = slash == std::string::npos ? d : d.substr(slash + 1);
  // Cutting off a last ".." would lead down instead of up, so another is added: ".." becomes
  // "../..", while "a/b" becomes "a" and "/a" becomes "/".
  if (last == "..") return d + "/..";
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : d.substr(0, slash);
}

bool IsRoot(const std::string& dir) { return dir == "/" || (dir.empty() && CurrentDirectory() == "/"); }

}  // namespace

DirList::DirList(const Rect& interior, const ColourPairs& colours, uint32_t options, CommandProcessor* processor)
    : list_(interior, colours, options, interior.Width(), 0, [this](int item) {
        // Items count from 1, entries_ from 0; a number outside the list shows as empty text.
        return item >= 1 && item <= static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(item - 1)]
                                                                       : std::string();
      }, processor) {}

void DirList::Load() {
  entries_.clear();
  std::string base = dir_.empty() ? std::string() : AddDirSep(dir_);
  if (!IsRoot(dir_)) entries_.push_back("../");
  FileFinder find;
  // Subdirectories are looked up apart from the files, so a pattern like "*.txt" does not hide
  // them.
  for (int rc = find.First(base + "*.*", true); rc == 0; rc = find.Next()) {
    if (find.Found().directory) entries_.push_back(find.Found().name + "/");
  }
  for (int rc = find.First(base + pattern_, false); rc == 0; rc = find.Next()) entries_.push_back(find.Found().name);
  list_.SetItemCount(static_cast<int>(entries_.size()));
  list_.SetChoice(1);
  std::string title = " " + (dir_.empty() ? CurrentDirectory() : dir_) + " ";
  int room = list_.Width();
  // A long path keeps its end: with room for 20, the three characters put in front and the last 17
  // fill it exactly.
  if (static_cast<int>(title.size()) > room) title = " .." + title.substr(title.size() - static_cast<size_t>(room - 3));
  list_.SetTitle(title);
}

int DirList::Choose(std::string& mask) {
  if (list_.Status()) return list_.Status();
  size_t slash = mask.find_last_of('/');
  dir_ = slash == std::string::npos ? std::string() : (slash == 0 ? "/" : mask.substr(0, slash));
  pattern_ = slash == std::string::npos ? mask : mask.substr(slash + 1);
  if (pattern_.empty()) pattern_ = "*.*";
  Load();
  for (;;) {
    list_.Process();
    uint16_t cmd = list_.LastCommand();
    if (cmd != kCmdSelect) {
      list_.Erase();
      return cmd == kCmdError ? (list_.Status() ? list_.Status() : kCmdError) : cmd;
    }
    int item = list_.Choice();
    if (item < 1 || item > static_cast<int>(entries_.size())) continue;  // an empty directory
    const std::string& e = entries_[static_cast<size_t>(item - 1)];
    if (IsDirEntry(e)) {
      // Has to be a copy, because e refers into entries_, which Load clears.
      std::string name = e.substr(0, e.size() - 1);
      dir_ = name == ".." ? ParentOf(dir_) : AddDirSep(dir_) + name;
      Load();
      continue;
    }
    mask = dir_.empty() ? e : AddDirSep(dir_) + e;
    list_.Erase();
    return 0;
  }
}

}  // namespace kv
