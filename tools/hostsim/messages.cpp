/*
 * Simulates reading, scanning and deleting forum messages as command handlers tied to prompts,
 * called areas here. A handler finds the current user's ForumStore through Store, changes it,
 * records an event and then answers, prompts or asks a further question whose callback carries on.
 * MessageSession carries what one command leaves for the next: the selection chosen by SEL or REA
 * WAI and used by SCR, the message at the read-action prompt, and the area to go back to. Messages
 * are marked as deleted, not removed, so pointers into a store stay valid.
 */
#include "tools/hostsim/messages.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/dos/clock.h"
#include "tools/hostsim/core.h"
#include "tools/hostsim/fixture.h"
#include "tools/hostsim/forums.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

constexpr const char* kSelectSectionsArea = "FORUM SELECT SECTIONS";  // SEL's first question
constexpr const char* kSelectRangeArea = "FORUM SELECT RANGE";        // SEL's second question
constexpr const char* kReadModeArea = "FORUM READ MODE";              // how a selection is shown
constexpr const char* kReadActionArea = "FORUM READ ACTION";          // after a message read by number
constexpr const char* kHighArea = "FORUM HIGH";                       // HIGH's question

// A copy of the fixture's message, so holding, moving or reading it changes this user's store and
// not the fixture.
struct StoredMessage {
  MessageSpec m;
  std::string date;  // as the header shows it, fixed when the store is made
  bool deleted = false;
};

// One user's view of one forum's messages: the messages themselves (the
// world's, made from the fixture on the first visit), the high message
// pointer and the read pause.
struct ForumStore {
  std::vector<StoredMessage> messages;
  int high = 0;
  bool pause = false;
};

// A map keeps its elements in place when others are added, so a ForumStore reference stays good
// while further stores are made.
struct MessageWorld {
  std::map<std::string, ForumStore> stores;  // by user id and forum id
};

// What a session is in the middle of.
struct MessageSession {
  // Set by the command that chooses a selection and put back to None when the selection is shown
  // or stopped at the pause.
  enum class Read { None, Waiting, New } read = Read::None;
  int readNumber = 0;       // the message of the read-action prompt
  std::string returnArea;   // where REA NUM or HIGH was typed
};

// Dereferenced without a check: the session must be in a forum whenever a function below is
// called.
const ForumSpec& Forum(Session& s) { return *CurrentForumSpec(s); }

// "dd-Mmm-yy  09:30:00": the day the message's age before now, at a fixed
// time of day, so a listing reads alike whenever it is made.
std::string MessageDate(const MessageSpec& m) {
  DosDate date;
  DosTime time;
  // The multiplication is done in 64 bits because a day is 86400000 ms, and 25 days (2160000000)
  // would already overflow a 32-bit int.
  MsToCivil(NowMs() - static_cast<int64_t>(m.ageDays) * 86400000, date, time);
  return ServiceDate(date) + "  09:30:00";
}

// Makes the store on the first visit and returns the same one afterwards, also to a later session
// of the same user. Sessions without an account share the key with an empty user id.
ForumStore& Store(Session& s) {
  const ForumSpec& f = Forum(s);
  std::map<std::string, ForumStore>& stores = s.world().state.Get<MessageWorld>().stores;
  std::string key = (s.account() ? s.account()->userId : std::string()) + " " + f.id;
  auto it = stores.find(key);
  if (it == stores.end()) {
    ForumStore store;
    for (const MessageSpec& m : f.messages) store.messages.push_back(StoredMessage{m, MessageDate(m)});
    // Ascending numbers are relied on below: selections and QuickScan list the oldest number
    // first, and the scrub scan reverses the order to begin with the newest.
    std::sort(store.messages.begin(), store.messages.end(),
              [](const StoredMessage& a, const StoredMessage& b) { return a.m.number < b.m.number; });
    store.high = f.highMessage;
    it = stores.emplace(key, std::move(store)).first;
  }
  return it->second;
}

MessageSession& Reading(Session& s) { return s.state().Get<MessageSession>(); }

void Event(Session& s, const std::string& what) { s.Event("forum " + Forum(s).id + ": " + what); }

// Deleted messages are passed over, so null means unknown or deleted. Callbacks keep the number
// and call this again after each question, because another session of the same user may have
// deleted the message in between.
StoredMessage* Find(Session& s, int number) {
  for (StoredMessage& sm : Store(s).messages)
    if (sm.m.number == number && !sm.deleted) return &sm;
  return nullptr;
}

// One to seven digits: a longer text is refused even when its leading
// zeros keep the value small.
bool ParseNumber(const std::string& text, int& n) { return text.size() <= 7 && ParseDecimal(text, 9999999, n); }

// An empty result also serves ChangeSection as the test for a section the forum does not have.
std::string SectionName(Session& s, int section) {
  for (const ForumSection& sec : Forum(s).sections)
    if (sec.number == section) return sec.name;
  return "";
}

// New-message selections and the scrub scan are limited by this; waiting messages and QuickScan
// are not.
bool InUserSections(Session& s, const MessageSpec& m) {
  const ForumUser& u = UserOf(s, Forum(s));
  return u.allSelected || std::find(u.selected.begin(), u.selected.end(), m.section) != u.selected.end();
}

// The header block; with marks, the scrub scan's "(H)" (held) or "(X)"
// (received) after the section.
std::string Header(Session& s, const StoredMessage& sm, bool marks) {
  const MessageSpec& m = sm.m;
  std::string text = "#: " + std::to_string(m.number) + " S" + std::to_string(m.section) + "/" +
                     SectionName(s, m.section);
  // Held wins when both marks are set, so message 12 in section 3, held and received, begins "#:
  // 12 S3/", then the section's name and " (H)".
  if (marks && m.held) text += " (H)";
  else if (marks && m.received) text += " (X)";
  return text + "\r\n    " + sm.date + "\r\nSb: " + m.subject + "\r\nFr: " + m.from + "\r\nTo: " + m.to +
         "\r\n";
}

std::string Whole(Session& s, const StoredMessage& sm) {
  std::string text = "\r\n" + Header(s, sm, false) + "\r\n";
  for (const std::string& line : sm.m.body) text += line + "\r\n";
  return text;
}

// Sets the flag and leaves the element where it is, so callers may still read sm for their
// confirmation.
void Delete(Session& s, StoredMessage& sm) {
  sm.deleted = true;
  Event(s, "message " + std::to_string(sm.m.number) + " deleted");
}

// Returns to the area saved by ReadByNumber or HIGH. The two share one field without clashing, as
// neither command is registered at the other's prompt.
void Back(Session& s) {
  s.SetArea(Reading(s).returnArea.empty() ? kForumArea : Reading(s).returnArea);
  s.Prompt();
}

// ---- Reading by number and the read actions.

void ReadByNumber(Session& s, int number) {
  StoredMessage* sm = Find(s, number);
  if (!sm) {
    s.Answer("\r\n% Message " + std::to_string(number) + " not found\r\n");
    s.Prompt();
    return;
  }
  s.Answer(Whole(s, *sm));
  // Reading takes the message off the waiting list and makes it received, so a later scrub scan
  // marks it (X). The high pointer does not move here.
  if (sm->m.waiting) {
    sm->m.waiting = false;
    sm->m.received = true;
  }
  Event(s, "message " + std::to_string(number) + " read");
  if (!Store(s).pause) {
    s.Prompt();
    return;
  }
  Reading(s).readNumber = number;
  // Saved before SetArea, which would otherwise overwrite the area Back needs.
  Reading(s).returnArea = s.area();
  s.SetArea(kReadActionArea);
  s.Prompt();
}

// The message of the read-action prompt; an error when it went meanwhile.
StoredMessage* Current(Session& s) {
  StoredMessage* sm = Find(s, Reading(s).readNumber);
  if (!sm)
    s.world().transcript.Error("read action on message " + std::to_string(Reading(s).readNumber) + ", which is gone");
  return sm;
}

std::string Numbered(Session& s) { return "message " + std::to_string(Reading(s).readNumber); }

// Asks for the section until the forum has it, then for the subject. The section is captured by
// value because this call has ended by the time the second answer comes, and both changes are made
// together after that answer.
void ChangeSection(Session& s) {
  s.Ask("\r\nSection # : ", [](Session& s2, const std::string& line) {
    int section = 0;
    if (!ParseNumber(Trim(line), section) || SectionName(s2, section).empty()) {
      s2.world().transcript.Error("CHA: \"" + line + "\" is no section of " + Forum(s2).id);
      s2.Answer("% No such section\r\n");
      ChangeSection(s2);
      return;
    }
    s2.Ask("\r\nNew subject: ", [section](Session& s3, const std::string& subject) {
      if (StoredMessage* sm = Current(s3)) {
        sm->m.section = section;
        sm->m.subject = Trim(subject);
        Event(s3, Numbered(s3) + " moved to section " + std::to_string(section) + ", subject \"" + Trim(subject) +
                      "\"");
      }
      s3.Prompt();
    });
  });
}

// Three questions in a row, each callback copying the earlier answers along. The forward exists as
// an event in the transcript alone: no message is stored, and the answers are recorded without
// being checked.
void ForwardFmb(Session& s) {
  s.Ask("\r\nTo: ", [](Session& s2, const std::string& to) {
    s2.Ask("\r\nInclude the original message? ", [to](Session& s3, const std::string& first) {
      s3.Ask("\r\nSend a copy of the message? ", [to, first](Session& s4, const std::string& second) {
        Event(s4, Numbered(s4) + " forwarded (FMB) to \"" + Trim(to) + "\", answers \"" + Trim(first) + "\" and \"" +
                      Trim(second) + "\"");
        s4.Prompt();
      });
    });
  });
}

void RegisterReadActions(CommandRegistry& r) {
  r.SetAreaPrompt(kReadActionArea, ReadActionPrompt);
  // The argument goes into the event as typed; the message itself just becomes held, whatever the
  // argument says. The session stays at the read-action prompt, as after CHA, FMA and FMB.
  r.Register("HOLD", [](Session& s, const std::string& args) {
    if (StoredMessage* sm = Current(s)) {
      sm->m.held = true;
      Event(s, Numbered(s) + " held (" + args + ")");
    }
    s.Prompt();
  }, kReadActionArea);
  r.Register("CHA", [](Session& s, const std::string&) { ChangeSection(s); }, kReadActionArea);
  r.Register("FMA", [](Session& s, const std::string&) {
    s.Ask("\r\nForward to (<CR> for the same): ", [](Session& s2, const std::string& to) {
      Event(s2, Numbered(s2) + " forwarded (FMA) to \"" + Trim(to) + "\"");
      s2.Prompt();
    });
  }, kReadActionArea);
  r.Register("FMB", [](Session& s, const std::string&) { ForwardFmb(s); }, kReadActionArea);
  r.Register("DEL", [](Session& s, const std::string&) {
    if (StoredMessage* sm = Current(s)) {
      Delete(s, *sm);
      s.Answer("\r\nMessage " + std::to_string(sm->m.number) + " deleted\r\n");
    }
    Back(s);
  }, kReadActionArea);
  r.Register("M", [](Session& s, const std::string&) { Back(s); }, kReadActionArea);
  // The empty command is a bare <CR>, which leaves the prompt just as M does.
  r.Register("", [](Session& s, const std::string&) { Back(s); }, kReadActionArea);
}

// ---- Selections read in full.

std::vector<StoredMessage*> Selected(Session& s, MessageSession::Read read) {
  std::vector<StoredMessage*> out;
  ForumStore& store = Store(s);
  for (StoredMessage& sm : store.messages) {
    if (sm.deleted) continue;
    // Waiting messages are taken whatever their number or section. New ones must lie above the
    // high pointer and in the user's sections: with high at 100 and 99, 101 and 105 stored, 105 in
    // a section not selected, the result is 101.
    if (read == MessageSession::Read::Waiting ? sm.m.waiting : sm.m.number > store.high && InUserSections(s, sm.m))
      out.push_back(&sm);
  }
  return out;
}

void ShowSelection(Session& s) {
  MessageSession::Read read = Reading(s).read;
  Reading(s).read = MessageSession::Read::None;
  // The list is complete before the loop moves the high pointer or clears waiting marks, both of
  // which decide what Selected returns.
  std::vector<StoredMessage*> list = Selected(s, read);
  const bool waiting = read == MessageSession::Read::Waiting;
  std::string text;
  for (StoredMessage* sm : list) {
    text += Whole(s, *sm);
    if (waiting) {
      sm->m.waiting = false;
      sm->m.received = true;
    } else {
      // The pointer ends at the highest number shown. After 101 and 104 it is 104, so an unread
      // 103 in a section the user has not selected no longer counts as new either.
      Store(s).high = std::max(Store(s).high, sm->m.number);
    }
  }
  if (list.empty()) text = waiting ? "\r\nNo waiting messages.\r\n" : "\r\nNo new messages.\r\n";
  Event(s, std::to_string(list.size()) + (waiting ? " waiting" : " new") + " message(s) read" +
               (waiting ? "" : ", high message " + std::to_string(Store(s).high)));
  s.SetArea(kForumMessagesArea);
  s.Answer(text);
  s.Prompt();
}

// With the read pause, a selection of new messages stops before it starts.
void PauseBeforeNew(Session& s, size_t count) {
  // The count is for display and is repeated unchanged when the question is asked again;
  // ShowSelection makes its own list after <CR>.
  const std::string prompt = "\r\n" + std::to_string(count) + " new message(s)" + PausePrompt(s);
  s.Ask(prompt, [count](Session& s2, const std::string& line) {
    std::string a = Upper(Trim(line));
    if (a.empty()) return ShowSelection(s2);
    // Stopping leaves the high pointer where it was, so the same messages are new again at the
    // next selection.
    if (a == "T") {
      Reading(s2).read = MessageSession::Read::None;
      Event(s2, "reading of new messages stopped at the pause");
      return ToForum(s2);
    }
    s2.world().transcript.Error("\"" + line + "\" at the read pause, where <CR> or T was asked");
    PauseBeforeNew(s2, count);
  });
}

void RegisterSelections(CommandRegistry& r) {
  r.SetAreaPrompt(kSelectSectionsArea, [](Session& s) { return "\r\nSections (ALL for yours) !" + PromptChar(s); });
  r.SetAreaPrompt(kSelectRangeArea, [](Session& s) { return "\r\nMessages (ALL new ones) !" + PromptChar(s); });
  r.SetAreaPrompt(kReadModeArea, [](Session& s) { return "\r\nDisplay (SCR to scroll) !" + PromptChar(s); });
  // SEL alone selects to read; SEL DAYS:n (the SysOp's counts) stays the forums'.
  const CommandHandler* counts = r.Find(kForumMessagesArea, "SEL");
  // The handler is copied before SEL is registered again for the same area, since the pointer from
  // Find may not outlast that. The forum commands must already be registered, or SEL with
  // arguments would start a selection like SEL alone.
  CommandHandler byDays = counts ? *counts : CommandHandler();
  r.Register("SEL", [byDays](Session& s, const std::string& args) {
    if (!args.empty() && byDays) return byDays(s, args);
    s.SetArea(kSelectSectionsArea);
    s.Prompt();
  }, kForumMessagesArea);
  // ALL is registered in two areas and means the next step in each: here it accepts the sections,
  // at the range prompt it chooses the new messages.
  r.Register("ALL", [](Session& s, const std::string&) {
    s.SetArea(kSelectRangeArea);
    s.Prompt();
  }, kSelectSectionsArea);
  r.Register("ALL", [](Session& s, const std::string&) {
    Reading(s).read = MessageSession::Read::New;
    s.SetArea(kReadModeArea);
    s.Prompt();
  }, kSelectRangeArea);
  // The pause applies to new messages only; waiting ones are shown at once. With nothing new the
  // pause still comes, with a count of 0.
  r.Register("SCR", [](Session& s, const std::string&) {
    if (Reading(s).read == MessageSession::Read::New && Store(s).pause)
      return PauseBeforeNew(s, Selected(s, MessageSession::Read::New).size());
    ShowSelection(s);
  }, kReadModeArea);
}

// ---- Scans.

std::vector<int> ParseSections(const std::string& list, bool& ok) {
  std::vector<int> out;
  ok = true;
  std::string item;
  // Runs one step past the end so that the last item is closed like one before a comma: "1,5"
  // gives 1 at the comma and 5 at the end. A bad item still adds an entry, so the list is to be
  // used only when ok is true.
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] != ',') {
      item += list[i];
      continue;
    }
    int n = 0;
    if (!ParseNumber(Trim(item), n)) ok = false;
    out.push_back(n);
    item.clear();
  }
  return out;
}

// Lists headers above the high pointer without moving it, so the messages stay new. ALL means the
// whole forum here, not just the user's sections; sectionList must come in upper case, as Scan
// passes it.
void QuickScan(Session& s, const std::string& sectionList) {
  bool all = sectionList == "ALL", ok = true;
  std::vector<int> sections = all ? std::vector<int>() : ParseSections(sectionList, ok);
  if (!ok) {
    s.Refuse("SCA QUI NEW SEC:" + sectionList + ": not a list of sections", "% Invalid section list\r\n");
    return;
  }
  std::string text = "\r\nQuickScan of new messages\r\n\r\n";
  int count = 0;
  ForumStore& store = Store(s);
  for (const StoredMessage& sm : store.messages) {
    if (sm.deleted || sm.m.number <= store.high) continue;
    if (!all && std::find(sections.begin(), sections.end(), sm.m.section) == sections.end()) continue;
    text += std::to_string(sm.m.number) + ":  S" + std::to_string(sm.m.section) + "  " + sm.m.subject + "  (" +
            sm.m.from + ")\r\n";
    ++count;
  }
  if (count == 0) text += "No new messages.\r\n";
  Event(s, "QuickScan of sections " + sectionList + ": " + std::to_string(count) + " header(s)");
  s.Answer(text);
  s.Prompt();
}

// Declared ahead because ScrubDelete goes on to the next message through ScrubAsk, which calls
// ScrubDelete in turn.
void ScrubAsk(Session& s, std::vector<int> numbers, size_t at);

void ScrubDelete(Session& s, StoredMessage& sm, std::vector<int> numbers, size_t at) {
  Delete(s, sm);
  s.Answer("\r\nMessage " + std::to_string(sm.m.number) + " Deleted\r\n");
  ScrubAsk(s, std::move(numbers), at + 1);
}

// One message of the scrub scan, its header marked, then its question.
void ScrubAsk(Session& s, std::vector<int> numbers, size_t at) {
  // Numbers whose message has gone are skipped: with 9, 7 and 5 listed and 7 deleted, at moves
  // from 1 to 2 and 5 is shown. sm stays null when the list runs out or was empty, which ends the
  // scan.
  StoredMessage* sm = nullptr;
  while (at < numbers.size() && !(sm = Find(s, numbers[at]))) ++at;
  if (!sm) {
    s.Answer("\r\nEnd of scan.\r\n");
    s.Prompt();
    return;
  }
  // The callback holds its own copy of the list and position, since this call returns before the
  // answer arrives.
  s.Ask("\r\n" + Header(s, *sm, true) + "\r\nDEL or <SK>ip: ", [numbers, at](Session& s2, const std::string& line) {
    StoredMessage* m = Find(s2, numbers[at]);
    std::string a = Upper(Trim(line));
    // <CR> counts as a skip. If the message went while the question was open, the scan moves on
    // whatever was answered.
    if (!m || a.empty() || a == "SK") return ScrubAsk(s2, numbers, at + 1);
    if (a != "DEL") {
      s2.world().transcript.Error("scan: \"" + line + "\" where DEL, SK or <CR> was asked");
      s2.Answer("% Invalid choice\r\n");
      return ScrubAsk(s2, numbers, at);
    }
    // A message without replies is deleted straight away; one with replies needs a second answer.
    if (m->m.replies == 0) return ScrubDelete(s2, *m, numbers, at);
    s2.Ask("\r\nThis message has " + std::to_string(m->m.replies) + " replies. Do you want to delete? ",
           [numbers, at](Session& s3, const std::string& answer) {
             StoredMessage* m3 = Find(s3, numbers[at]);
             std::string y = Upper(Trim(answer));
             if (y == "Y" && m3) return ScrubDelete(s3, *m3, numbers, at);
             // Unlike the first question this one is not repeated: an answer that is neither Y nor
             // N is recorded as an error, and the scan goes on with the message kept.
             if (y != "N") s3.world().transcript.Error("scan: \"" + answer + "\" where Y or N was asked");
             ScrubAsk(s3, numbers, at + 1);
           });
  });
}

// Fixes the list of numbers at the start. With days at 30, messages aged 30 and 45 are taken and
// one aged 10 is not. Held messages are included: the (H) in the header informs the user and does
// not stop a DEL.
void ScrubScan(Session& s, int days) {
  std::vector<int> numbers;
  for (const StoredMessage& sm : Store(s).messages)
    if (!sm.deleted && sm.m.ageDays >= days && InUserSections(s, sm.m)) numbers.push_back(sm.m.number);
  std::reverse(numbers.begin(), numbers.end());
  Event(s, "scan of messages " + std::to_string(days) + " days old or older: " + std::to_string(numbers.size()));
  ScrubAsk(s, numbers, 0);
}

// Matches the three simulated forms after trimming and upper-casing, and refuses the rest with an
// entry that names them.
void Scan(Session& s, const std::string& args) {
  std::string a = Upper(Trim(args));
  if (a == "WAI") {
    std::string text;
    // Headers alone do not count as reading, so these messages stay waiting.
    for (StoredMessage* sm : Selected(s, MessageSession::Read::Waiting)) text += "\r\n" + Header(s, *sm, false);
    if (text.empty()) text = "\r\nNo waiting messages.\r\n";
    Event(s, "waiting messages scanned");
    s.Answer(text);
    s.Prompt();
    return;
  }
  // 12 is the length of "QUI NEW SEC:", so the rest is the section list.
  if (a.rfind("QUI NEW SEC:", 0) == 0) return QuickScan(s, a.substr(12));
  int days = 0;
  // The prefix takes 9 characters and " PRO" 4, so more than 13 leaves at least one for the
  // number. "REV DAYS:30 PRO" has 15, and substr(9, 2) gives "30".
  if (a.rfind("REV DAYS:", 0) == 0 && a.size() > 13 && a.compare(a.size() - 4, 4, " PRO") == 0 &&
      ParseNumber(a.substr(9, a.size() - 13), days))
    return ScrubScan(s, days);
  s.Refuse("SCA \"" + args + "\": only SCA WAI, SCA QUI NEW SEC:list and SCA REV DAYS:n PRO are simulated",
           "% Invalid scan\r\n");
}

// ---- Deletes and the high message pointer.

void DeleteAsked(Session& s, int number) {
  // A bare <CR> is not taken as N, in contrast to the scrub scan: it is recorded as an error and
  // the question comes again.
  s.Ask("\r\nDelete message " + std::to_string(number) + " (Y or N)? ", [number](Session& s2, const std::string& line) {
    std::string a = Upper(Trim(line));
    StoredMessage* sm = Find(s2, number);
    if (a == "Y" && sm) {
      Delete(s2, *sm);
      s2.Answer("\r\nMessage " + std::to_string(number) + " deleted\r\n");
    } else if (a != "N") {
      s2.world().transcript.Error("DEL: \"" + line + "\" where Y or N was asked");
      return DeleteAsked(s2, number);
    }
    s2.Prompt();
  });
}

void DeleteCommand(Session& s, const std::string& args) {
  int number = 0;
  if (!ParseNumber(Trim(args), number)) {
    s.Refuse("DEL \"" + args + "\": not a message number", "% Invalid message number\r\n");
    return;
  }
  // Checked before asking, so an unknown or already deleted number gets an answer and no question.
  if (!Find(s, number)) {
    s.Answer("\r\n% Message " + std::to_string(number) + " not found\r\n");
    s.Prompt();
    return;
  }
  DeleteAsked(s, number);
}

// Takes the number as it is, even one below the current pointer, which makes older messages new
// again; ShowSelection only moves the pointer up.
void SetHigh(Session& s, int number) {
  Store(s).high = number;
  Event(s, "high message " + std::to_string(number));
}

void RegisterPointers(CommandRegistry& r) {
  r.SetAreaPrompt(kHighArea, [](Session& s) { return "\r\nHigh message (L for the latest) !" + PromptChar(s); });
  for (const char* area : {kForumArea, kForumMessagesArea}) {
    r.Register("DEL", DeleteCommand, area);
    r.Register("HI", [](Session& s, const std::string& args) {
      int number = 0;
      if (!ParseNumber(Trim(args), number)) {
        s.Refuse("HI \"" + args + "\": not a message number", "% Invalid message number\r\n");
        return;
      }
      SetHigh(s, number);
      s.Prompt();
    }, area);
    r.Register("HIGH", [](Session& s, const std::string& args) {
      if (!args.empty()) {
        s.Refuse("HIGH \"" + args + "\": HIGH takes its choice at its prompt (HIGH;L)", "% Invalid command\r\n");
        return;
      }
      // HIGH can be typed at two prompts, so the one in use is remembered for L to return to.
      Reading(s).returnArea = s.area();
      s.SetArea(kHighArea);
      s.Prompt();
    }, area);
  }
  r.Register("L", [](Session& s, const std::string&) {
    // The newest number the forum has given, deleted or not.
    int latest = 0;
    // With 101 present and 104 deleted this gives 104; a forum without messages gives 0.
    for (const StoredMessage& sm : Store(s).messages) latest = std::max(latest, sm.m.number);
    SetHigh(s, latest);
    Back(s);
  }, kHighArea);
}

}  // namespace

// Has to run after the forum's own commands are registered, because SEL, SS, OPT and PAU are
// looked up here and wrapped. If they are absent, SS and OPT are left out, and PAU sets the pause
// and prompts by itself.
void RegisterMessages(CommandRegistry& r) {
  for (const char* area : {kForumArea, kForumMessagesArea}) {
    r.Register("REA", [](Session& s, const std::string& args) {
      std::string a = Upper(Trim(args));
      int number = 0;
      if (a.rfind("NUM:", 0) == 0 && ParseNumber(Trim(a.substr(4)), number)) return ReadByNumber(s, number);
      // The handler is shared by both prompts, so the area is tested here; at the forum prompt REA
      // WAI is refused.
      if (a == "WAI" && s.area() == kForumMessagesArea) {
        Reading(s).read = MessageSession::Read::Waiting;
        s.SetArea(kReadModeArea);
        s.Prompt();
        return;
      }
      s.Refuse("REA \"" + args + "\": only REA NUM:n, and REA WAI at the messages prompt, are simulated",
               "% Invalid command\r\n");
    }, area);
  }
  r.Register("SCA", Scan, kForumMessagesArea);
  // At the messages prompt MESS stays there and M goes back to the forum.
  r.Register("MESS", [](Session& s, const std::string&) { s.Prompt(); }, kForumMessagesArea);
  r.Register("M", [](Session& s, const std::string&) { ToForum(s); }, kForumMessagesArea);
  // The forum's own SS and OPT work at the messages prompt too, from the
  // forum prompt.
  for (const char* verb : {"SS", "OPT"}) {
    const CommandHandler* h = r.Find(kForumArea, verb);
    if (!h) continue;
    // Captures a copy of the handler rather than the pointer, which belongs to a registry that is
    // still being added to.
    r.Register(verb, [forum = *h](Session& s, const std::string& args) {
      // The area changes first, so the forum's handler starts from the prompt it was registered
      // for.
      s.SetArea(kForumArea);
      forum(s, args);
    }, kForumMessagesArea);
  }
  // The read pause is the user's, as the options set it.
  const CommandHandler* pause = r.Find(kForumOptionsArea, "PAU");
  CommandHandler setPause = pause ? *pause : CommandHandler();
  // Adds to the options' own PAU instead of replacing its effect: A turns the pause on, N turns it
  // off, and another value leaves it as it is. The argument then goes to the earlier handler
  // unchanged. The flag lies in the ForumStore, so it holds for this user in this forum.
  r.Register("PAU", [setPause](Session& s, const std::string& args) {
    std::string v = Upper(Trim(args));
    if (v == "A" || v == "N") Store(s).pause = v == "A";
    if (setPause) setPause(s, args);
    else s.Prompt();
  }, kForumOptionsArea);
  RegisterReadActions(r);
  RegisterSelections(r);
  RegisterPointers(r);
}

}  // namespace kv::hostsim
