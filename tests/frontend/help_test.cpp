#include "frontend/help.h"

#include <gtest/gtest.h>

#include "platform/kit/commands.h"
#include "testutil/ui_rig.h"
#include "wait_snapshots.h"

namespace kv {
namespace {

using testutil::UiRig;
using testutil::WaitSnapshots;

// Every item key of the main menu: the bar, the pull-downs and the submenus.
constexpr int kMenuKeys[] = {0,  1,  2,  50, 3,  4,  41, 5,  6,  7,  8,  9,  10, 14, 64, 65, 66, 67, 11,
                             34, 12, 13, 15, 32, 16, 33, 17, 60, 61, 62, 63, 18, 19, 42, 44, 72, 43, 20,
                             21, 37, 38, 39, 40, 22, 23, 36, 70, 71, 51, 52, 53, 54, 55, 56, 57, 58, 24,
                             25, 68, 26, 27, 46, 47, 35, 28, 29, 30, 31, 45};

TEST(HelpText, EveryMenuItemAndEveryNumberedTopicHasItsText) {
  std::string error;
  std::vector<HelpTopic> topics = ParseHelpText(HelpText(), error);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(HelpAvailable());
  for (int key : kMenuKeys) {
    const HelpTopic* t = FindItemHelp(key);
    ASSERT_NE(t, nullptr) << "item " << key;
    EXPECT_FALSE(t->lines.empty()) << "item " << key;
  }
  for (int n : {kHelpUsingHelp, kHelpMainMenu, kHelpEditorKeys, kHelpFormKeys, kHelpViewerKeys, kHelpReaderKeys,
                kHelpQuickScanKeys})
    EXPECT_NE(FindHelpTopic(n), nullptr) << "topic " << n;
  EXPECT_EQ(FindHelpTopic(kHelpContents), nullptr);  // the contents is the list itself
  for (const HelpTopic& t : topics) {
    EXPECT_LE(static_cast<int>(t.title.size()), kHelpTextWidth) << t.title;
    for (const std::string& line : t.lines)
      EXPECT_LE(static_cast<int>(line.size()), kHelpTextWidth) << t.title << ": " << line;
  }
}

TEST(HelpText, FaultsAreNamedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
    size_t topics;
  } cases[] = {
      {"@topic 1 One\ntext\n\n\n@item 5,6 Two\nmore\n# a comment\n", "", 2},
      {"stray\n@topic 1 One\n", "line 1: text before the first topic", 0},
      {"@topic 1 One\n@chapter 2 Two\n", "line 2: unknown header @chapter 2 Two", 1},
      {"@topic 1 One\n@topic 1 Again\n", "line 2: topic numbers are single, from 1 and used once", 1},
      {"@item 5 One\n@item 6,5 Two\n", "line 2: item 5 has a topic already", 1},
      {"@topic 7\n", "line 1: a header needs numbers and a title", 0},
      {"@item x Name\n", "line 1: a header needs numbers and a title", 0},
  };
  for (const auto& c : cases) {
    std::string error;
    std::vector<HelpTopic> topics = ParseHelpText(c.text, error);
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(topics.size(), c.topics) << c.text;
  }
  std::string error;
  std::vector<HelpTopic> topics = ParseHelpText("@topic 1 One\n\ntext\n\n\n@item 5,6 Two\nmore\n", error);
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0].lines, (std::vector<std::string>{"text"}));  // blank ends dropped
  EXPECT_EQ(topics[1].items, (std::vector<int>{5, 6}));
  EXPECT_EQ(topics[1].title, "Two");
}

// A bar with the Online menu and its 1st Automated Pass, as the main menu
// has them, with the help attached.
struct OnlineMenu {
  Menu menu{true, {1, 2, 80, 2}, SetColours(2)};
  OnlineMenu() {
    menu.AddItem(0, "Online", 34, 1, 3);
    menu.AddItem(0, "Quit", 75, 1, 5);
    int online = menu.AddPullDown(3, {35, 4, 54, 5});
    menu.AddItem(online, "1st Automated Pass", 1, 1, 24);
    menu.AddItem(online, "Unknown to help", 2, 1, 99);
    AttachMenuHelp(menu, kHelpMainMenu);
  }
};

TEST(Help, F1OnAMenuItemShowsItsTopicAndEscClosesIt) {
  UiRig rig;
  OnlineMenu t;
  rig.Keys("<Enter><F1><Esc><Esc><Esc>");
  WaitSnapshots waits;
  t.menu.Process();
  EXPECT_EQ(t.menu.LastCommand(), kCmdQuit);
  // The menu, its pull-down, the help over them, the menu again, the bar.
  ASSERT_EQ(waits.shots.size(), 5u);
  EXPECT_NE(waits.shots[2].find(" 1st Automated Pass "), std::string::npos);
  EXPECT_NE(waits.shots[2].find("Calls the service and visits every active forum"), std::string::npos);
  EXPECT_NE(waits.shots[2].find(" Esc Close  F1 Contents "), std::string::npos);
  EXPECT_EQ(waits.shots[3], waits.shots[1]);
}

TEST(Help, AnItemWithoutATopicShowsTheMenusTopic) {
  UiRig rig;
  OnlineMenu t;
  rig.Keys("<Enter><Down><F1><Esc><Esc><Esc>");
  WaitSnapshots waits;
  t.menu.Process();
  ASSERT_GE(waits.shots.size(), 4u);
  EXPECT_NE(waits.shots[3].find("The menu bar runs across the second row"), std::string::npos);
}

TEST(Help, TheContentsLeadToATopicAndBack) {
  UiRig rig;
  // From a topic to the contents, up to the second topic, in, back out to
  // the contents, and closed.
  rig.Keys("<F1><Home><Down><Enter><Esc><Esc>");
  WaitSnapshots waits;
  ShowHelp(kHelpEditorKeys);
  // The topic, the contents at it, at the first and the second topic, the
  // second topic, the contents again.
  ASSERT_EQ(waits.shots.size(), 6u);
  EXPECT_NE(waits.shots[0].find("Ctrl-Y            delete the line"), std::string::npos);
  EXPECT_NE(waits.shots[1].find(" Help Contents "), std::string::npos);
  EXPECT_NE(waits.shots[4].find("The menu bar runs across the second row"), std::string::npos);
  EXPECT_NE(waits.shots[5].find(" Help Contents "), std::string::npos);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(rig.Row(row), "") << row;  // all gone
}

TEST(Help, ShowHelpOfTheContentsNumberOpensTheList) {
  UiRig rig;
  rig.Keys("Keys in e<Enter><Esc><Esc>");
  WaitSnapshots waits;
  ShowHelp(kHelpContents);
  ASSERT_GE(waits.shots.size(), 3u);
  EXPECT_NE(waits.shots[0].find(" Using help "), std::string::npos);
  const std::string& topic = waits.shots[waits.shots.size() - 2];
  EXPECT_NE(topic.find("Shift-Tab, Up       the field before"), std::string::npos);
}

}  // namespace
}  // namespace kv
