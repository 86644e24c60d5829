#pragma once
// The forums of the simulated world, from forums.txt in the fixture folder
// (see README.md): each forum's id and title, whether the user is a member
// and how a visitor gets in, whether the user is its SysOp, the user's
// prompt character and prompt mode, the entry texts, the sections and
// libraries with their names, the announcements, and the counts the SysOp's
// message selection lists.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/hostsim/message_fixture.h"

namespace kv::hostsim {

struct ForumSection {
  int number = 0;
  std::string name;
};

// One count line of the SysOp's message selection: the section, which
// listing (the last day, or the last seven days), the text between the
// parentheses ("12/34"), and the name the line shows when it is not the
// section's own.
struct ForumCounts {
  int section = 0;
  bool day = false;
  std::string counts;
  std::string name;
  bool ownName = false;
};

struct ForumAnnouncement {
  int number = 0;
  std::vector<std::string> lines;
};

struct ForumSpec {
  std::string id;  // upper case, as GO names it
  std::string title;
  std::string version = "1A(1)";  // after ", V. " in the welcome line

  // A member enters straight into the forum; a visitor's way in:
  //   press:  the welcome, then "Press <CR>" before the forum prompt;
  //   pages:  pages ending " <CR> for more :" before the welcome;
  //   prompt: the forum prompt at once, no welcome;
  //   manual: the non-member's menu, where joining is done by hand.
  bool member = true;
  enum class Join { Press, Pages, Prompt, Manual } join = Join::Press;
  int pages = 1;

  bool sysop = false;     // the welcome greets the SysOp
  bool menuMode = false;  // the forum prompt is the menu's "Enter choice !"
  std::string promptChar = "\a";  // what follows "!" in the user's forum prompts
  std::string name;               // the user's name in the forum
  bool nameChange = true;         // false: the SysOp has disabled name changes

  bool showsSelection = false;  // the entry shows the "Section(s): " line
  std::vector<int> selected;    // the sections it names
  int waiting = 0;              // messages waiting ("You have N ...")
  std::vector<std::string> notice;   // lines on arrival, before the welcome
  std::vector<std::string> welcome;  // lines after the welcome line
  std::string news;                  // a News Flash line, when not empty
  // Shown after the entry text and before the forum prompt (a submenu the
  // forum greets with); an empty line there leads on to the forum prompt.
  std::string entryPrompt;

  // What GO answers.
  enum class Go { Ok, Unavailable, Unrecognized, Empty, Error } go = Go::Ok;
  std::string goError = "Access to this forum is restricted";
  int goBusy = 0;       // "% LOGCBU" notices before the forum is reached
  int goPages = 0;      // "MORE !" pages before "One moment please..."
  int arrivalBusy = 0;  // "% LOGCBU" lines after "One moment please..."
  std::string arrivalError;  // an error line instead of the arrival

  // The forum editor: the message numbers the forum holds at the start (a
  // REPLY may answer them; new messages are numbered after the last), and
  // the most text one message may hold (0: no limit).
  int64_t firstNumber = 0;
  int64_t lastNumber = 0;
  int64_t sizeLimit = 0;
  bool compose = true;  // false: COMP is refused (replies are still taken)

  std::vector<ForumSection> sections;
  std::vector<ForumSection> libraries;
  std::vector<ForumCounts> counts;
  std::vector<ForumAnnouncement> announcements;

  // The message store (messages.txt): the messages, and the user's high
  // message pointer at the first visit.
  std::vector<MessageSpec> messages;
  int highMessage = 0;
};

// The forum with this id, letter case not counting; nullptr when none.
const ForumSpec* FindForumSpec(const std::vector<ForumSpec>& forums, const std::string& id);

// What the service sends must be 7-bit text of one line: the navigator
// reads 7 bits and the service ends its lines itself.
bool FixtureOneLine(const std::string& text);

// Reads forums.txt (a missing file leaves the list as it is). False with a
// message naming file and line on the first malformed line. Warnings
// collect entry texts that a navigator would take for a prompt.
bool LoadForumFixture(const std::string& path, std::vector<ForumSpec>& forums, std::string& error,
                      std::vector<std::string>* warnings = nullptr);

// A fixture line split into words; a word in double quotes keeps its blanks
// and takes the escapes of ParseValue; "#" outside quotes ends the line.
// False on a quote left open or a bad escape.
bool SplitQuotedWords(const std::string& line, std::vector<std::string>& out);

}  // namespace kv::hostsim
