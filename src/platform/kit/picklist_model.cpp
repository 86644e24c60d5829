/*
 * Keeps a 1-based choice and the first shown item in step, so that the choice stays inside the
 * window. Every change of choice, count or row count ends in SetChoice, which restores both
 * bounds. The letter search reads item texts through the callback, lands through SetChoice as
 * well, and lets its typed text grow only on a match.
 */
#include "platform/kit/picklist_model.h"

#include <algorithm>
#include <cctype>

namespace kv {

PickListModel::PickListModel(int count, int rows) : count_(std::max(0, count)), rows_(std::max(1, rows)) {
  SetChoice(1);
}

void PickListModel::SetCount(int count) {
  count_ = std::max(0, count);
  SetChoice(choice_);
}

void PickListModel::SetRows(int rows) {
  rows_ = std::max(1, rows);
  SetChoice(choice_);
}

void PickListModel::SetChoice(int item) {
  // An empty list still reports choice 1, so test Count() before using Choice() as an item.
  if (count_ == 0) {
    choice_ = 1;
    top_ = 1;
    return;
  }
  choice_ = std::clamp(item, 1, count_);
  if (choice_ < top_) top_ = choice_;
  // With 5 rows and top 1, choosing item 12 gives top 8, which puts it on the last row.
  if (choice_ > top_ + rows_ - 1) top_ = choice_ - rows_ + 1;
  // Keep the window full when the list allows it.
  int maxTop = std::max(1, count_ - rows_ + 1);
  if (top_ > maxTop) top_ = maxTop;
  if (top_ < 1) top_ = 1;
}

// A page moves the choice and the shown rows together.
void PickListModel::PageUp() {
  top_ = std::max(1, top_ - rows_);
  SetChoice(std::max(1, choice_ - rows_));
}

void PickListModel::PageDown() {
  // This may run past the end of the list; SetChoice pulls it back.
  top_ += rows_;
  SetChoice(std::min(count_, choice_ + rows_));
}

bool PickListModel::ItemAtRow(int row, int& item) const {
  if (row < 0 || row >= rows_) return false;
  int n = top_ + row;
  if (n < 1 || n > count_) return false;
  item = n;
  return true;
}

bool PickListModel::FindPrefix(const std::string& prefix, const ItemText& text) {
  for (int i = 1; i <= count_; ++i) {
    std::string t = text(i);
    size_t p = t.find_first_not_of(' ');
    if (p == std::string::npos) continue;
    if (t.size() - p < prefix.size()) continue;
    bool same = true;
    for (size_t k = 0; k < prefix.size() && same; ++k) {
      same = std::toupper(static_cast<unsigned char>(t[p + k])) == std::toupper(static_cast<unsigned char>(prefix[k]));
    }
    if (same) {
      SetChoice(i);
      return true;
    }
  }
  return false;
}

bool PickListModel::SearchChar(char c, const ItemText& text) {
  std::string next = search_ + c;
  if (!FindPrefix(next, text)) return false;
  search_ = next;
  return true;
}

void PickListModel::SearchBackspace(const ItemText& text) {
  if (search_.empty()) return;
  search_.pop_back();
  // The search starts at item 1 again, so the choice can jump back; an emptied text leaves it
  // alone.
  if (!search_.empty()) FindPrefix(search_, text);
}

}  // namespace kv
