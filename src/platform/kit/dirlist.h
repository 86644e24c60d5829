#pragma once
// The kit's directory list: a pick list of the entries of one directory
// that match a mask, the subdirectories (and the parent, "..") first, so
// the user can walk the tree; the directory shown stands in the top edge.

#include <memory>
#include <string>
#include <vector>

#include "platform/kit/picklist.h"

namespace kv {

class DirList {
 public:
  DirList(const Rect& interior, const ColourPairs& colours, uint32_t options = kDefaultWindowOptions | kWinFramed,
          CommandProcessor* processor = nullptr);

  int Status() const { return list_.Status(); }
  PickList& List() { return list_; }

  // Lists the directory of the mask ("dir/pattern", or a pattern in the
  // current directory) under its pattern. Choosing a directory opens it;
  // choosing a file returns 0 with the file's path in place of the mask.
  // Any other end returns the command that ended the list (non-zero) and
  // leaves the mask alone; a window that cannot be made returns its status.
  int Choose(std::string& mask);

  // The entries of the directory shown now, as listed.
  const std::vector<std::string>& Entries() const { return entries_; }
  const std::string& Directory() const { return dir_; }

 private:
  void Load();

  PickList list_;
  std::string dir_;
  std::string pattern_;
  std::vector<std::string> entries_;  // directories end in "/"
};

}  // namespace kv
