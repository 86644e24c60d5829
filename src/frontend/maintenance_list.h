#pragma once
// The one list screen behind every maintenance list, and what each list
// puts into it.

#include <functional>
#include <string>
#include <string_view>

namespace kv {

struct ListScreen {
  std::string title;  // on the frame, " Hosts " and so on
  // The entries, counted from 1.
  std::function<int()> count;
  std::function<std::string(int item)> text;
  // Each returns the entry to show chosen afterwards (0: leave the choice).
  std::function<int()> add;
  std::function<int(int item)> edit;
  // The question before a delete ("Delete the host Sim?"), and the delete.
  std::function<std::string(int item)> deleteQuestion;
  std::function<void(int item)> remove;
  // Hosts and forums: the entry becomes the default one.
  std::function<void(int item)> makeDefault;
};

void RunListScreen(const ListScreen& screen);

ListScreen HostListScreen();
// False (and a message) when there is no current host to keep forums for.
bool ForumListScreen(ListScreen& screen);
// False (and a message) when the address book could not be read.
bool AddressListScreen(ListScreen& screen);
// False (and a message) when EXTRN.DB is there but cannot be read whole.
bool ExternalListScreen(ListScreen& screen);

// The n-th element of a list, from 1; nullptr beyond it.
template <class List>
auto* NthOf(List& list, int n) {
  int k = 1;
  for (auto& e : list) {
    if (k++ == n) return &e;
  }
  return static_cast<decltype(&*list.begin())>(nullptr);
}

// The chosen host or forum becomes the only one marked default.
template <class List, class Node>
void MakeOnlyDefault(List& list, const Node* chosen) {
  for (auto& e : list) {
    const bool mine = &e == chosen;
    if (e.IsDefault() != mine) e.SetIsDefault(mine);
  }
}

// A text cut or padded to a width.
std::string Column(std::string_view text, size_t width);

}  // namespace kv
