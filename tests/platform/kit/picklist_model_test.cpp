/*
 * Checks the list's arithmetic without a window: moves keep the choice in the list and the first
 * shown item follows it, while a letter search moves the choice by a growing prefix.
 */
#include "platform/kit/picklist_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

TEST(PickListModel, ChoiceStaysInsideAndScrollsIntoView) {
  PickListModel m(10, 4);
  EXPECT_EQ(m.Choice(), 1);
  m.Up();
  EXPECT_EQ(m.Choice(), 1);
  for (int i = 0; i < 5; ++i) m.Down();
  EXPECT_EQ(m.Choice(), 6);
  // Four rows ending at item 6 start at 6 - 4 + 1 = 3.
  EXPECT_EQ(m.Top(), 3);
  m.End();
  EXPECT_EQ(m.Choice(), 10);
  EXPECT_EQ(m.Top(), 7);
  EXPECT_FALSE(m.MoreBelow());
  EXPECT_TRUE(m.MoreAbove());
  m.PageUp();
  EXPECT_EQ(m.Choice(), 6);
  EXPECT_EQ(m.Top(), 3);
  m.PageDown();
  m.PageDown();
  EXPECT_EQ(m.Choice(), 10);
  EXPECT_EQ(m.Top(), 7);
  m.SetCount(3);  // a shorter list keeps the choice inside it
  EXPECT_EQ(m.Choice(), 3);
  EXPECT_EQ(m.Top(), 1);
}

TEST(PickListModel, ClickRowsMapToShownItemsOnly) {
  PickListModel m(5, 8);
  int item = 0;
  EXPECT_TRUE(m.ItemAtRow(4, item));
  EXPECT_EQ(item, 5);
  // Rows count from 0 and five items fill rows 0 to 4, so row 5 is empty although the window has
  // eight.
  EXPECT_FALSE(m.ItemAtRow(5, item));
  EXPECT_FALSE(m.ItemAtRow(-1, item));
}

TEST(PickListModel, LetterSearchFollowsTypedPrefix) {
  std::vector<std::string> names = {"Adams", " Baker", "Barnes", "carter"};
  auto text = [&](int i) { return names[static_cast<size_t>(i - 1)]; };
  PickListModel m(4, 2);
  EXPECT_TRUE(m.SearchChar('b', text));
  EXPECT_EQ(m.Choice(), 2);  // leading blanks are skipped
  EXPECT_TRUE(m.SearchChar('A', text));
  EXPECT_TRUE(m.SearchChar('R', text));
  EXPECT_EQ(m.Choice(), 3);
  EXPECT_EQ(m.SearchText(), "bAR");
  // A letter that matches no item is refused and the prefix stays as it was.
  EXPECT_FALSE(m.SearchChar('z', text));
  EXPECT_EQ(m.SearchText(), "bAR");
  m.SearchBackspace(text);
  m.SearchBackspace(text);
  EXPECT_EQ(m.Choice(), 2);
  m.ClearSearch();
  EXPECT_TRUE(m.SearchChar('C', text));
  EXPECT_EQ(m.Choice(), 4);
}

TEST(PickListModel, EmptyListHasNoRowsToPick) {
  PickListModel m(0, 5);
  int item = 0;
  EXPECT_FALSE(m.ItemAtRow(0, item));
  m.Down();
  // The choice is 1 even with no items, so it does not prove that an item exists.
  EXPECT_EQ(m.Choice(), 1);
}

}  // namespace
}  // namespace kv
