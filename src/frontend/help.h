#pragma once
// The front end's help: topics of text shipped inside the program, shown in
// a help window over the screen. Topics are found by number (ShowHelp) or,
// for the main menu, by the highlighted item's key (F1 in the menu, through
// AttachMenuHelp). In a topic, F1 opens the contents, the list of every
// topic, where Enter shows the chosen one; Esc goes back to the contents
// when the topic was opened from there, and otherwise closes the help.
//
// The help text (help_text.cpp) is a series of topics, each opened by a
// header line:
//   @topic N Title      a topic with its number, for ShowHelp(N)
//   @item K,K... Title  the topic of the main-menu items with those keys
// followed by its lines of text (at most 63 columns). Lines that begin with
// "#" are comments.

#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/command_processor.h"
#include "platform/kit/menu.h"

namespace kv {

// Topic numbers the program's screens use.
inline constexpr int kHelpUsingHelp = 1;
inline constexpr int kHelpMainMenu = 2;   // the menu as a whole (AttachMenuHelp's topic)
inline constexpr int kHelpContents = 3;   // the contents list itself
inline constexpr int kHelpEditorKeys = 4;
inline constexpr int kHelpFormKeys = 5;
inline constexpr int kHelpViewerKeys = 6;
inline constexpr int kHelpReaderKeys = 7;     // the message reader
inline constexpr int kHelpQuickScanKeys = 8;  // the QuickScan tagger

// The widest line a topic may have.
inline constexpr int kHelpTextWidth = 63;

struct HelpTopic {
  int number = 0;          // 0 for a menu item's topic
  std::vector<int> items;  // the menu item keys it is the topic of
  std::string title;
  std::vector<std::string> lines;
};

// Parses help text; on a fault, the topics before it and the fault (with
// its line number) in error.
std::vector<HelpTopic> ParseHelpText(std::string_view text, std::string& error);
// The program's own help text and its topics.
std::string_view HelpText();
const std::vector<HelpTopic>& HelpTopics();
const HelpTopic* FindHelpTopic(int number);
const HelpTopic* FindItemHelp(int itemKey);

// True when help can be shown: the program's help text has its topics.
bool HelpAvailable();
// The command processor of the help window and its contents list (the
// caller gives it the program's mouse cursor).
CommandProcessor& HelpCommands();
// F1 in the menu shows the highlighted item's topic, or topic menuTopic
// when the item has none.
void AttachMenuHelp(Menu& menu, int menuTopic);
// Shows topic number topic (kHelpContents, or a number without a topic:
// the contents) until the user closes the help.
void ShowHelp(int topic);
// Shows the topic of a menu item's key, or topic fallback when it has none.
void ShowItemHelp(int itemKey, int fallback);

}  // namespace kv
