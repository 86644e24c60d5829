/*
 * Lets the user tag headers of a QuickScan file and turns the tags into read requests in the
 * forum's GET file for the next pass. TagQuickScanList drives it: it reads the headers, finds the
 * forum that owns the file, collects the numbers requested already, runs the list, and after a
 * question appends the new requests. Nothing is written before that question is answered with yes.
 * The pending state of the forum is set last, once the requests are in the file.
 */
#include "frontend/reader/quickscan_tagger.h"

#include <optional>

#include "datafiles/forum_database.h"
#include "datafiles/pending_work.h"
#include "frontend/forum_window.h"
#include "frontend/help.h"
#include "frontend/modules.h"
#include "frontend/reader/reader_screen.h"
#include "frontend/reader/reader_support.h"
#include "passes/request_lines.h"
#include "passes/work_files.h"
#include "platform/dos/files.h"
#include "platform/kit/beep.h"
#include "platform/kit/commands.h"
#include "platform/kit/picklist.h"
#include "platform/screen/key_codes.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/received.h"
#include "shared/formats/text.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

// These values overlap with the reader's commands, which does no harm as the list below has a key
// table of its own.
enum : uint8_t { kTagToggle = 201, kTagAll, kTagNone, kTagHelp };

constexpr std::string_view kTaggerHints =
    " \x01" "F1\x01 Help   \x01" "Space\x01 Tag   \x01" "+\x01 All   \x01" "-\x01 None   \x01" "Esc\x01 Done"
    "      * requested already";
constexpr char kTagMark = static_cast<char>(0xFB);  // a check mark
constexpr char kRequestedMark = '*';

// The forum whose QS file this is: the current one first.
ForumNode* QuickScanForum(std::string_view qsPath) {
  auto owns = [qsPath](const ForumNode& f) {
    const std::optional<std::string> qs = ForumWorkFile(WorkFileBase(f), work_ext::kQuickScan);
    // The plain comparison of the paths comes first and spares the file comparison when they are
    // spelled alike.
    return qs && (*qs == qsPath || SameFile(*qs, qsPath));
  };
  if (ForumNode* current = CurrentForum(); current && owns(*current)) return current;
  for (ForumNode& f : ForumNodeList())
    if (owns(f)) return &f;
  return nullptr;
}

}  // namespace

// Fills headers with the header lines in file order and returns 0 or the error. After an error in
// the middle of the file, headers keeps what was read up to there.
int ReadQuickScanHeaders(std::string_view qsPath, std::vector<QuickScanHeader>& headers) {
  headers.clear();
  LineReader lines;
  if (const int error = lines.Open(qsPath); error != 0) return error;
  TextLine line;
  while (lines.Next(line)) {
    if (!IsQuickScanHeaderLine(line.text)) continue;
    QuickScanHeader h;
    h.line = line.text;
    // The number is what stands before the first colon: " 123: Hello" gives "123". When that part
    // is not all digits, number stays empty and the header is shown but cannot be tagged.
    const std::string number = TrimText(std::string_view(line.text).substr(0, line.text.find(':')));
    if (AllDigits(number)) h.number = number;
    headers.push_back(std::move(h));
  }
  // Fetched before Close, since Next ends the loop in the same way for the end of the file and for
  // a read error.
  const int error = lines.Error();
  lines.Close();
  return error;
}

std::set<std::string> RequestedNumbers(std::string_view getPath) {
  std::set<std::string> numbers;
  LineReader lines;
  // A GET file that cannot be opened counts as one without requests.
  if (lines.Open(getPath) != 0) return numbers;
  TextLine line;
  while (lines.Next(line)) {
    // An empty result stands for a line that requests no message; such lines are skipped.
    if (std::string n = RequestedMessageNumber(line.text); !n.empty()) numbers.insert(std::move(n));
  }
  return numbers;
}

int AppendGetRequests(std::string_view getPath, const std::vector<std::string>& numbers) {
  std::string text;
  // All requests are joined into one text first, so the file is appended to once.
  for (const std::string& n : numbers) text += MessageReadRequest(n) + "\r\n";
  return AppendAtLineStart(getPath, text);
}

void TagQuickScanList(const std::string& qsPath) {
  std::vector<QuickScanHeader> headers;
  if (const int error = ReadQuickScanHeaders(qsPath, headers); error != 0) {
    PopupError("Error " + std::to_string(error) + " reading " + qsPath);
    return;
  }
  const std::string name(BareName(qsPath));
  if (headers.empty()) {
    PopupMessage("No QuickScan headers in " + name);
    return;
  }
  // The forum may be null: the GET path is then made from the QS path, and no forum record is
  // touched at the end.
  ForumNode* forum = QuickScanForum(qsPath);
  const std::optional<std::string> getPath =
      forum ? ForumWorkFile(WorkFileBase(*forum), work_ext::kGet) : WithExtension(qsPath, work_ext::kGet);
  if (!getPath) {
    PopupError("The forum's directory is too long for its work files: " + forum->ForumDir());
    return;
  }
  const std::set<std::string> requested = RequestedNumbers(*getPath);
  std::vector<bool> tagged(headers.size(), false);
  // A header can be tagged when it has a number that the GET file does not request yet.
  auto taggable = [&](size_t i) { return !headers[i].number.empty() && !requested.count(headers[i].number); };

  CommandProcessor keys(StandardKeyTable(256));
  keys.Bind(' ', kTagToggle);
  keys.Bind(kKeyIns, kTagToggle);
  keys.Bind('+', kTagAll);
  keys.Bind('-', kTagNone);
  keys.Bind(kKeyF1, kTagHelp);
  const Rect area = ReaderArea();
  PickList list(area, SetColours(1), kDefaultWindowOptions | kWinFramed, area.Width(),
                static_cast<int>(headers.size()),
                [&](int item) {
                  // Item 0 would wrap to a huge index here, so the one comparison below catches
                  // both ends.
                  const size_t i = static_cast<size_t>(item - 1);
                  if (i >= headers.size()) return std::string();
                  // Read from tagged at each drawing, so a toggle needs no change to the list's
                  // items.
                  const char mark = tagged[i] ? kTagMark : requested.count(headers[i].number) ? kRequestedMark : ' ';
                  return std::string(1, mark) + " " + headers[i].line;
                },
                &keys);
  UseDialogFrame(list);
  list.SetTitle(" QuickScan: " + name + ", " + std::to_string(headers.size()) +
                (headers.size() == 1 ? " header " : " headers "));
  KeyHints hints;
  hints.Show(kTaggerHints);
  for (bool done = false; !done;) {
    list.Process();
    const size_t i = static_cast<size_t>(list.Choice() - 1);
    switch (list.LastCommand()) {
      case kCmdSelect:
      case kTagToggle:
        if (!taggable(i)) {
          KitBeep();
          break;
        }
        tagged[i] = !tagged[i];
        // Tagging runs down the list, so repeated presses of the key tag one header after another.
        list.SetChoice(list.Choice() + 1);
        break;
      case kTagAll:
        // Headers without a number and those requested already stay untagged.
        for (size_t k = 0; k < headers.size(); ++k) tagged[k] = taggable(k);
        break;
      case kTagNone: tagged.assign(headers.size(), false); break;
      case kTagHelp:
        if (Modules().showHelp) Modules().showHelp(kHelpQuickScanKeys);
        break;
      case kCmdQuit:
      // Leaving the list keeps the tags; the question further down is the place to drop them.
      case kCmdError: done = true; break;
      default: break;
    }
  }
  list.Erase();

  // One request per message, in the order of the list.
  std::vector<std::string> numbers;
  // Two headers can carry the same number: tags on 12, 15 and 12 give the requests 12 and 15.
  std::set<std::string> seen;
  for (size_t k = 0; k < headers.size(); ++k)
    if (tagged[k] && seen.insert(headers[k].number).second) numbers.push_back(headers[k].number);
  if (numbers.empty()) return;
  const std::string question = numbers.size() == 1 ? "Request the tagged message in the next pass?"
                                                   : "Request the " + std::to_string(numbers.size()) +
                                                         " tagged messages in the next pass?";
  if (PopupYesNo(question, 0, 0) != 1) return;
  if (const int error = AppendGetRequests(*getPath, numbers); error != 0) {
    PopupError("Error " + std::to_string(error) + " writing " + *getPath);
    return;
  }
  // Reached only after the requests were written, so a failed write leaves the forum's state as it
  // was.
  if (forum) {
    SetForumPending(forum, kPendingGets);
    forum->SetPassPending(ForumHasWork(forum));
    if (!SaveForumRecord(forum)) PopupError("Error saving the forum's record");
  }
}

}  // namespace kv
