/*
 * Turns the shipped help text into topics and shows them in windows over the screen. The text is
 * parsed once, at the first request for the topics; every lookup then hands out pointers into that
 * one constant vector, so they stay valid until the program ends. A session alternates between two
 * windows, the contents list and a single topic, and each window reports back how it was left,
 * which decides the next one. Both windows share one command processor, whose key table adds F1 to
 * the usual text keys.
 */
#include "frontend/help.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "platform/kit/commands.h"
#include "platform/kit/picklist.h"
#include "platform/kit/textview.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

// Has to fit in a byte, because HelpCommands casts it to uint8_t when binding F1.
constexpr uint16_t kCmdContents = 221;  // F1 inside the help
constexpr int kHelpSet = 2;
constexpr std::string_view kTopicFooter = " Esc Close  F1 Contents ";
constexpr std::string_view kContentsTitle = " Help Contents ";
constexpr std::string_view kContentsFooter = " Enter Show  Esc Close ";

// Blank means empty or made of spaces; a line with a tab counts as text. Blank lines between
// paragraphs stay. The tail goes first, so a topic of blank lines alone is already empty when the
// lead is counted.
void TrimBlankEnds(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();
  size_t lead = 0;
  while (lead < lines.size() && lines[lead].find_first_not_of(' ') == std::string::npos) ++lead;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lead));
}

// "24,25 Title" into the numbers and the title; false when no number leads.
bool ParseHeader(std::string_view rest, std::vector<int>& numbers, std::string& title) {
  // For "24,25 Title" the first number ends at the comma, p steps over it, 25 is read, and the
  // blank ends the loop; the title starts after the blanks. from_chars skips no blanks, so "24, 25
  // Title" fails at the second number, as does a number too large for int.
  size_t p = 0;
  for (;;) {
    int n = 0;
    auto [end, ec] = std::from_chars(rest.data() + p, rest.data() + rest.size(), n);
    if (ec != std::errc() || n < 0) return false;
    numbers.push_back(n);
    p = static_cast<size_t>(end - rest.data());
    if (p < rest.size() && rest[p] == ',') {
      ++p;
      continue;
    }
    break;
  }
  if (p < rest.size() && rest[p] != ' ') return false;
  const size_t b = rest.find_first_not_of(' ', p);
  title = b == std::string_view::npos ? std::string() : std::string(rest.substr(b));
  // A header without a title is refused, since the contents list shows topics by their titles.
  return !title.empty();
}

// The help window: the middle of the screen with a margin all round, as
// tall as its text needs (at least 5 rows).
Rect HelpArea(int rows = 0) {
  // Both edges count as part of the area. On an 80 by 25 screen it spans columns 8 to 72 and rows
  // 4 to 21; a topic of 3 lines is raised to 5 rows and ends at 4 + 5 - 1 = 8, while one of 30
  // lines is cut to row 21 and scrolls. With rows at 0 the full height is used.
  const Screen& s = TheScreen();
  const int bottom = s.Rows() - 4;
  return {8, 4, s.Cols() - 8, rows > 0 ? std::min(bottom, 4 + std::max(rows, 5) - 1) : bottom};
}

// Shows a topic; true when the user asked for the contents.
bool RunTopic(const HelpTopic& topic) {
  TextViewer viewer(HelpArea(static_cast<int>(topic.lines.size())), SetColours(kHelpSet), kDefaultWindowOptions | kWinShadow, &HelpCommands());
  UseDialogFrame(viewer);
  viewer.SetScrollBar(static_cast<int>(topic.lines.size()) > viewer.Height());
  viewer.SetTitle(" " + topic.title + " ");
  viewer.SetFooter(kTopicFooter);
  std::vector<std::string> lines;
  for (const std::string& l : topic.lines) lines.push_back(" " + l);  // a margin on the left
  viewer.SetLines(std::move(lines));
  // Commands that are neither F1 nor a way to close leave the topic open. A false result does not
  // end the help by itself: RunHelp may go back to the contents.
  for (;;) {
    viewer.Process();
    const uint16_t cmd = viewer.LastCommand();
    if (cmd == kCmdContents) return true;
    if (cmd == kCmdQuit || cmd == kCmdSelect || cmd == kCmdError || cmd == kCmdMousePress ||
        cmd == kCmdMouseSelect)
      return false;
  }
}

// The contents list; the chosen topic, or nullptr when the user closed it.
const HelpTopic* RunContents(const HelpTopic* at) {
  const std::vector<HelpTopic>& topics = HelpTopics();
  // The list numbers its items from 1 and the vector from 0, hence the i - 1 here and the matching
  // steps in SetChoice and Choice below. The text function may refer to topics because the vector
  // is static.
  PickList list(HelpArea(), SetColours(kHelpSet), kDefaultWindowOptions | kWinShadow, HelpArea().Width(),
                static_cast<int>(topics.size()),
                [&](int i) { return " " + topics[static_cast<size_t>(i - 1)].title; }, &HelpCommands());
  UseDialogFrame(list);
  list.SetScrollBar(true);
  list.SetLetterSearch(true);
  list.SetTitle(kContentsTitle);
  list.SetFooter(kContentsFooter);
  // The subtraction needs a pointer into the vector of HelpTopics, which is what the Find
  // functions return. For the third topic it gives 2, so item 3 is lit.
  if (at) list.SetChoice(static_cast<int>(at - topics.data()) + 1);
  for (;;) {
    list.Process();
    const uint16_t cmd = list.LastCommand();
    // Without topics Enter has no item to return, so the select is ignored and the list stays
    // open. F1 arrives here as kCmdContents and is ignored too.
    if (cmd == kCmdSelect && !topics.empty()) return &topics[static_cast<size_t>(list.Choice() - 1)];
    if (cmd == kCmdQuit || cmd == kCmdError || cmd == kCmdMousePress || cmd == kCmdMouseSelect) return nullptr;
  }
}

// A help session from a topic (nullptr: from the contents).
void RunHelp(const HelpTopic* topic) {
  // The mouse cursor as the configuration has it now.
  SetMouseCursor(HelpCommands());
  // Says where closing a topic leads. It starts false for a topic asked for directly, where Esc
  // ends the help, and turns true for the rest of the session once the contents have been used.
  bool fromContents = topic == nullptr;
  const HelpTopic* last = topic;
  for (;;) {
    if (!topic) {
      topic = RunContents(last);
      if (!topic) return;
      fromContents = true;
    }
    // Remembered so that the contents list opens with the topic just read lit.
    last = topic;
    const bool contents = RunTopic(*topic);
    if (!contents && !fromContents) return;
    // A null topic sends the next round to the contents, both after F1 and after closing a topic
    // that was opened from there.
    topic = nullptr;
  }
}

}  // namespace

// Goes through the text line by line; a header opens a topic and later lines are added to the last
// one opened. Parsing stops at the first fault, and the topic whose header is faulty is not among
// those returned.
std::vector<HelpTopic> ParseHelpText(std::string_view text, std::string& error) {
  std::vector<HelpTopic> topics;
  std::set<int> numbers, items;
  error.clear();
  int lineNo = 0;
  size_t from = 0;
  // Returns a copy of the topics so far. The last one is trimmed here because no following header
  // will do it.
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    if (!topics.empty()) TrimBlankEnds(topics.back().lines);
    return topics;
  };
  // The test is <= so that the piece after a final line break is read as well, as an empty line.
  // At the end of the text, end equals size, from becomes size + 1 and the loop stops.
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    from = end + 1;
    // Counted before comments are skipped, so the number in a fault is the true line of the text.
    ++lineNo;
    if (!line.empty() && line[0] == '#') continue;
    if (!line.empty() && line[0] == '@') {
      if (!topics.empty()) TrimBlankEnds(topics.back().lines);
      HelpTopic t;
      std::vector<int> keys;
      const bool isTopic = line.starts_with("@topic ");
      const bool isItem = line.starts_with("@item ");
      if (!isTopic && !isItem) return fail("unknown header " + std::string(line));
      if (!ParseHeader(line.substr(isTopic ? 7 : 6), keys, t.title)) return fail("a header needs numbers and a title");
      if (isTopic) {
        // insert comes last because it records the number as well as testing for a repeat. 0 is
        // refused since it marks the topic of a menu item.
        if (keys.size() != 1 || keys[0] == 0 || !numbers.insert(keys[0]).second)
          return fail("topic numbers are single, from 1 and used once");
        t.number = keys[0];
      } else {
        // Item keys may be 0, unlike topic numbers. A key repeated within one header is a fault
        // too.
        for (int k : keys)
          if (!items.insert(k).second) return fail("item " + std::to_string(k) + " has a topic already");
        t.items = keys;
      }
      topics.push_back(std::move(t));
      continue;
    }
    if (topics.empty()) {
      if (line.find_first_not_of(' ') == std::string_view::npos) continue;
      return fail("text before the first topic");
    }
    topics.back().lines.emplace_back(line);
  }
  if (!topics.empty()) TrimBlankEnds(topics.back().lines);
  return topics;
}

const std::vector<HelpTopic>& HelpTopics() {
  // The fault text is dropped here: after a fault the topics before it are used, and HelpAvailable
  // is false just when there are none.
  static const std::vector<HelpTopic> topics = [] {
    std::string error;
    return ParseHelpText(HelpText(), error);
  }();
  return topics;
}

const HelpTopic* FindHelpTopic(int number) {
  for (const HelpTopic& t : HelpTopics())
    if (t.number == number) return &t;
  return nullptr;
}

const HelpTopic* FindItemHelp(int itemKey) {
  for (const HelpTopic& t : HelpTopics())
    if (std::find(t.items.begin(), t.items.end(), itemKey) != t.items.end()) return &t;
  return nullptr;
}

bool HelpAvailable() { return !HelpTopics().empty(); }

CommandProcessor& HelpCommands() {
  // Built on first use and kept, so RunHelp sets the mouse cursor again at the start of each
  // session.
  static CommandProcessor processor = [] {
    KeyTable t = TextKeyTable();
    t.Bind(kKeyF1, static_cast<uint8_t>(kCmdContents));
    return CommandProcessor(std::move(t));
  }();
  return processor;
}

void AttachMenuHelp(Menu& menu, int menuTopic) {
  // menuTopic is captured by value because the hook runs long after this call has returned.
  menu.SetHelpHook([menuTopic](Menu& m) { ShowItemHelp(m.HighlightedKey(), menuTopic); });
}

// An unknown number also gives nullptr, so it opens the contents just as kHelpContents does.
void ShowHelp(int topic) { RunHelp(topic == kHelpContents ? nullptr : FindHelpTopic(topic)); }

// The item's own topic comes first, then the fallback, and the contents if the fallback has no
// topic either.
void ShowItemHelp(int itemKey, int fallback) {
  if (const HelpTopic* t = FindItemHelp(itemKey)) RunHelp(t);
  else ShowHelp(fallback);
}

}  // namespace kv
