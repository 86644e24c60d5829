/*
 * Drives the service's menus outside the request files: a step sends a line, waits for a prompt
 * and, where several may come, branches on the one that did. Captures are opened just before the
 * wanted text and closed at the prompt that ends it, with the wait time-out at 0 meanwhile and
 * back at kStepWaitTimeout afterwards. The prompt tables tie texts to answers, and the order of
 * their rows matters where two can match together.
 */
#include "passes/service_steps.h"

#include <string>

#include "passes/navigation.h"
#include "passes/step.h"
#include "passes/step_waits.h"
#include "passes/work_files.h"
#include "session/capture.h"
#include "session/online_ui.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "shared/config/config.h"
#include "shared/dates.h"
#include "shared/formats/text.h"

namespace kv {

namespace {

constexpr size_t kAnnouncementItemLength = 10;

enum class MenuAnswer : uint8_t { NoBlank = 1, Blank = 2 };

enum class GoAnswer : uint8_t { Prompt = 1, ContinueBlank = 2, Continue = 3, Invalid = 5, InvalidPercent = 6 };

// The rows cover spellings that differ in a blank, the leading character or the case. GoService
// treats both continue answers alike, and both invalid ones.
constexpr PromptRow<GoAnswer> kGoPrompts[] = {
    {"!", GoAnswer::Prompt},         {"ontinue :", GoAnswer::ContinueBlank}, {"ontinue:", GoAnswer::Continue},
    {"? Invalid", GoAnswer::Invalid}, {"% Invalid", GoAnswer::InvalidPercent}, {"? invalid", GoAnswer::Invalid},
    {"% invalid", GoAnswer::InvalidPercent},
};

// The answers after the map number. "MORE !" ends in "!" as the region
// question does, so it is registered before "!": the first registered wins
// when both match at the same character.
enum class MapAnswer : uint8_t { AccuWeather = 1, Region = 2, Continue = 3, More = 4 };
constexpr PromptRow<MapAnswer> kMapPrompts[] = {
    {"Accu-Weather", MapAnswer::AccuWeather},
    {"MORE !", MapAnswer::More},
    {"Acu-Weather", MapAnswer::More},
    {"!", MapAnswer::Region},
    {"<CR> to continue", MapAnswer::Continue},
};
enum class RegionAnswer : uint8_t { More = 1, Prompt = 2, Continue = 3 };
// "MORE !" stands before "!" for the same reason as in kMapPrompts; kPagePrompts follows the same
// order.
constexpr PromptRow<RegionAnswer> kRegionPrompts[] = {
    {"MORE !", RegionAnswer::More},
    {"!", RegionAnswer::Prompt},
    {"<CR> to continue", RegionAnswer::Continue},
};
enum class PageAnswer : uint8_t { More = 1, Prompt = 2 };
constexpr PromptRow<PageAnswer> kPagePrompts[] = {
    {"MORE !", PageAnswer::More},
    {"!", PageAnswer::Prompt},
};

// "1, 2 ,3" becomes "1,2,3".
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

void FetchForumIndex(SessionWindow& w) {
  TheOnlineUi().ShowStatus(w, "Getting all forum names");
  std::optional<std::string> target = PathIn(Config().DataDir(), kForumIndexFile);
  if (!target) {
    // The data directory's path leaves no room for the name: nothing to
    // write the index to, so nothing is asked for.
    TheOnlineUi().ShowStatus(w, "The forum index's path is too long");
    return;
  }
  SendGo(w, "CIS:INDEX");
  w.WaitForText("!");
  w.SendLine("1");
  w.WaitForText(":");
  w.SendLineEcho("FORUMS");
  w.SetWaitTimeout(0);
  // Opened only after the topic has been sent, so the menu dialogue before it stays out of the
  // index file.
  OpenCapture(*target, true, true);
  w.WaitForText("PAGE!");
  OpenCapture("", false, false);
  w.SetWaitTimeout(kStepWaitTimeout);
}

int WaitMenuChoice(SessionWindow& w) {
  w.AddPrompt("oice!", MenuAnswer::NoBlank);
  w.AddPrompt("oice !", MenuAnswer::Blank);
  return static_cast<int>(w.WaitForPrompt<MenuAnswer>());
}

void GetAnnouncements(SessionWindow& w, std::string_view numbers) {
  std::string list = WithoutBlanks(numbers);
  if (list.empty()) return;
  w.SendLine("ANN");
  WaitServicePrompt(w);
  const std::string& base = TheForumVisit().workFileBase;
  size_t from = 0;
  for (;;) {
    size_t comma = list.find(',', from);
    // "3,,12" gives "3", an empty item and "12". The last item has no comma and runs to the end of
    // the list; after a trailing comma from equals the list's size, which yields an empty item.
    std::string item = TrimText(std::string_view(list).substr(from, comma == std::string::npos ? comma : comma - from))
                           .substr(0, kAnnouncementItemLength);
    from = comma == std::string::npos ? list.size() : comma + 1;
    // An empty item ("1,,3") would send a bare line at the menu and capture
    // into a file without a number.
    std::optional<std::string> file = item.empty() ? std::nullopt : ForumWorkFile(base, AnnouncementExt(item));
    if (file) {
      w.SendLineEcho(item);
      w.SetWaitTimeout(0);
      OpenCapture(*file, true, true);
      // Written straight after the capture opens, so that it stands ahead of the service's text.
      CaptureLine(AnnouncementFirstLine(item, WorkFileStem(base), DateString(), TimeString()) + "\r\n");
      WaitServicePrompt(w);
      OpenCapture("", false, false);
      w.SetWaitTimeout(kStepWaitTimeout);
      // The empty line brings another prompt, which has to be consumed here, or the next item's
      // wait would end on it.
      w.SendLine("");
      WaitServicePrompt(w);
    }
    if (comma == std::string::npos) break;
  }
  w.SendLine("");
  WaitServicePrompt(w);
}

bool GoService(SessionWindow& w, std::string_view target) {
  bool first = true;
  int refusals = 0;
  for (;;) {
    // Each wait gets its own registration, so this is repeated on every turn of the loop.
    AddPrompts<GoAnswer>(w, kGoPrompts);
    if (first) {
      SendGo(w, target);
      first = false;
    }
    switch (w.WaitForPrompt<GoAnswer>()) {
      case GoAnswer::Prompt:
        return true;
      case GoAnswer::ContinueBlank:
      case GoAnswer::Continue:
        w.SendLine("");
        break;
      case GoAnswer::Invalid:
      case GoAnswer::InvalidPercent:
        // The refusal goes on up to the service's prompt: wait for it, or
        // its "!" would end the next wait as if the service had been reached.
        w.WaitForText("!");
        // With kGoServiceRetries at 3, the fourth refusal gives up, after GO has been sent four
        // times.
        if (++refusals > kGoServiceRetries) {
          TheOnlineUi().ShowStatus(w, "GO " + std::string(target) + ": the service does not know this name");
          return false;
        }
        SendGo(w, target);
        break;
    }
  }
}

void GetWeatherMap(SessionWindow& w, int16_t map, int16_t region) {
  // The name is set before the number goes out, because the picture may arrive during any of the
  // waits below.
  TheSession().gifSaveName = "MAP" + std::to_string(map) + ".GIF";
  w.SetWaitTimeout(kWeatherWaitTimeout);
  w.SendLineEcho(std::to_string(map));
  // Text from before the map's answer is dropped, so it cannot be matched as one of the map
  // prompts.
  w.WaitBuffer().clear();
  w.PassBuffer().clear();
  AddPrompts<MapAnswer>(w, kMapPrompts);
  // True when the service still has a page that needs an empty line before the dialogue reaches
  // "MORE !".
  bool continuePage = false;
  switch (w.WaitForPrompt<MapAnswer>()) {
    case MapAnswer::AccuWeather:
      w.WaitForText("MORE !");
      break;
    case MapAnswer::More:
      break;
    case MapAnswer::Region: {
      // Region 4 is sent as 4, while 0 or 9 becomes 6.
      int16_t answer = region >= 1 && region <= 6 ? region : 6;
      w.SendLineEcho(std::to_string(answer));
      AddPrompts<RegionAnswer>(w, kRegionPrompts);
      continuePage = w.WaitForPrompt<RegionAnswer>() != RegionAnswer::More;
      break;
    }
    case MapAnswer::Continue:
      continuePage = true;
      break;
  }
  if (continuePage) {
    w.SetWaitTimeout(kStepWaitTimeout);
    AddPrompts<PageAnswer>(w, kPagePrompts);
    w.SendLine("");
    // A plain "!" takes one more empty line, after which only "MORE !" will do.
    if (w.WaitForPrompt<PageAnswer>() != PageAnswer::More) {
      w.SendLine("");
      w.WaitForText("MORE !");
    }
  }
  // Needed on the paths without a continue page, which still have the long weather time-out set.
  w.SetWaitTimeout(kStepWaitTimeout);
}

}  // namespace kv
