#pragma once
// The scrolling model of a pick list: a choice among `count` items (1-based)
// shown `rows` at a time, and the search by typed first letters.

#include <cstddef>
#include <functional>
#include <string>

namespace kv {

class PickListModel {
 public:
  using ItemText = std::function<std::string(int item)>;

  PickListModel(int count, int rows);

  void SetCount(int count);  // keeps the choice inside the list
  void SetRows(int rows);
  int Count() const { return count_; }
  int Rows() const { return rows_; }
  int Choice() const { return choice_; }
  int Top() const { return top_; }  // first item shown
  void SetChoice(int item);         // clamped, then scrolled into view

  void Up() { SetChoice(choice_ - 1); }
  void Down() { SetChoice(choice_ + 1); }
  void PageUp();
  void PageDown();
  void Home() { SetChoice(1); }
  void End() { SetChoice(count_); }
  // The row (0-based) of the window that a click on window row r selects;
  // false when the row holds no item.
  bool ItemAtRow(int row, int& item) const;

  bool MoreAbove() const { return top_ > 1; }
  bool MoreBelow() const { return top_ + rows_ - 1 < count_; }

  // Letter search: appends a character to the typed text and moves to the
  // first item whose text (leading blanks skipped) begins with it, ignoring
  // case. A character that matches nothing is dropped; false then.
  bool SearchChar(char c, const ItemText& text);
  void SearchBackspace(const ItemText& text);
  void ClearSearch() { search_.clear(); }
  const std::string& SearchText() const { return search_; }

 private:
  bool FindPrefix(const std::string& prefix, const ItemText& text);

  int count_;
  int rows_;
  int choice_ = 1;
  int top_ = 1;
  std::string search_;
};

}  // namespace kv
