#include "passes/libraries.h"

#include <algorithm>

#include "datafiles/forum_database.h"
#include "datafiles/section_lists.h"
#include "passes/capture_step.h"
#include "passes/request_lines.h"
#include "passes/request_step.h"
#include "passes/step.h"
#include "passes/work_files.h"
#include "session/file_names.h"
#include "session/online_ui.h"
#include "session/session_window.h"
#include "shared/formats/text.h"
#include "shared/helpers.h"

namespace kv {

namespace {

constexpr size_t kLibraryTextLimit = 79;
constexpr size_t kLibraryItemLimit = 5;
constexpr size_t kCommandLimit = 80;
constexpr uint32_t kPadPauseTicks = 18;  // about a second
constexpr int32_t kPadPromptTimeout = 15;
// A new-files listing asks for the files of the last 1 to 179 days; a
// listing older than that gets them all.
constexpr int32_t kMaxAgeDays = 180;

enum class EntryAnswer : uint8_t { Entered = 1, ForumPrompt = 2, PadError = 3, Elsewhere = 4 };

void Status(SessionWindow& w, std::string_view text) { TheOnlineUi().ShowStatus(w, text); }

std::string WithPromptChar(std::string text) {
  text += kPromptChar;
  return text;
}

}  // namespace

std::string LibraryPromptText(std::string_view library) {
  return WithPromptChar("LIB " + std::string(library) + " !");
}

std::string AllLibrariesList() {
  std::optional<std::string> sec = VisitWorkFile(work_ext::kSections);
  if (!sec || !LoadSectionLists(*sec) || LibraryList().empty()) return std::string(kDefaultLibraryList);
  std::string acc;
  for (const std::string& entry : LibraryList()) {
    std::string text = TrimText(entry);
    std::string number = text.substr(0, text.find(' '));
    // A SEC line that only begins with a digit ("3rd party files") names no
    // library.
    if (!AllDigits(number)) continue;
    // Whole numbers only: one that does not fit ends the list.
    if (acc.size() + number.size() > kLibraryTextLimit) break;
    acc += number + ",";
  }
  if (!acc.empty()) acc.pop_back();
  return acc.empty() ? std::string(kDefaultLibraryList) : acc;
}

LibraryScanText ParseLibraryText(std::string_view text) {
  LibraryScanText out;
  std::string t = UpperAscii(TrimText(text)).substr(0, kLibraryTextLimit);
  if (t.empty()) t = "ALL";
  std::string list = t;
  if (size_t blank = t.find(' '); blank != std::string::npos) {
    out.dirArguments = TrimText(std::string_view(t).substr(blank + 1));
    list = t.substr(0, blank);
  }
  if (list.empty() || list[0] < '0' || list[0] > '9') list = AllLibrariesList();
  size_t from = 0;
  for (;;) {
    size_t comma = list.find(',', from);
    std::string item = TrimText(std::string_view(list).substr(from, comma == std::string::npos ? comma : comma - from));
    item = WithoutLeadingZeros(item.substr(0, kLibraryItemLimit));
    // The number names the result files too: anything else is no library.
    if (AllDigits(item)) out.libraries.push_back(item);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return out;
}

LibraryAnswer EnterLibrary(SessionWindow& w, std::string_view library, std::string_view previous) {
  const std::string lib(library);
  for (int padErrors = 0;;) {
    w.SendLineEcho("LIB " + lib);
    w.AddPrompt(LibraryPromptText(lib), EntryAnswer::Entered);
    w.AddPrompt(WithPromptChar("Forum !"), EntryAnswer::ForumPrompt);
    w.AddPrompt("pad command err", EntryAnswer::PadError);
    w.AddPrompt(WithPromptChar("Enter choice !"), EntryAnswer::Elsewhere);
    if (!previous.empty()) w.AddPrompt(LibraryPromptText(previous), EntryAnswer::Elsewhere);
    const EntryAnswer a = w.WaitForPrompt<EntryAnswer>();
    if (a != EntryAnswer::PadError) return static_cast<LibraryAnswer>(a);
    // A CR brings the prompt the network's error hid.
    w.PauseTicks(kPadPauseTicks);
    w.SendLine("");
    w.SetWaitTimeout(kPadPromptTimeout);
    w.WaitForText("!");
    w.SetWaitTimeout(kStepWaitTimeout);
    if (++padErrors > kPadErrorRetries) return LibraryAnswer::ForumPrompt;
  }
}

namespace {

std::string LongScanCommand(const LibraryScanText& text, bool newOnly, const std::string& lib) {
  std::string command = "DIR " + (text.dirArguments.empty() ? std::string("*.* /DES /USER") : text.dirArguments);
  if (newOnly && command.find("/AGE") == std::string::npos) {
    std::optional<std::string> listing = VisitWorkFile(LibraryResultExt('L', lib));
    const int32_t age = listing ? FileAgeDays(*listing) : 0;
    if (age > 0 && age < kMaxAgeDays) command += " /AGE:" + std::to_string(age);
  }
  command += " /LIB:" + lib;
  return command.substr(0, kCommandLimit);
}

// The listing of one library, captured up to its prompt at the start of a
// line; the prompt's last characters are read after the capture closed.
void CaptureListing(SessionWindow& w, std::string_view status, const std::string& command,
                    const std::optional<std::string>& target, bool append, const std::string& lib) {
  CaptureStep step(w);
  if (!step.Begin(status, command, target, append)) {
    // No name for the result: the listing still comes and is read past.
    w.SendLineEcho(command);
    w.SetWaitTimeout(0);
  }
  w.WaitForText("\nLIB " + lib + " ");
  step.End(true, EmptyCapture::KeepFile);
  w.SetWaitTimeout(kStepWaitTimeout);
  WaitServicePrompt(w);
}

// Back to the forum prompt from a library (T there).
void LeaveLibraries(SessionWindow& w) {
  w.SendLineEcho("T");
  WaitServicePrompt(w);
}

}  // namespace

void ScanLibraries(SessionWindow& w, bool longScan, bool newOnly, std::string_view text) {
  const LibraryScanText parsed = ParseLibraryText(text);
  if (parsed.libraries.empty()) return;
  AllowHostTransfers(w, false);
  Status(w, "Scanning library(s)");
  std::string previous;
  for (const std::string& lib : parsed.libraries) {
    const LibraryAnswer a = EnterLibrary(w, lib, previous);
    if (a == LibraryAnswer::ForumPrompt) return;
    if (a == LibraryAnswer::Elsewhere) break;
    previous = lib;
    if (longScan) {
      CaptureListing(w, "Lib " + lib + " Long scan", LongScanCommand(parsed, newOnly, lib),
                     VisitWorkFile(LibraryResultExt(newOnly ? 'U' : 'L', lib)), newOnly, lib);
    } else {
      CaptureListing(w, "Lib " + lib + " Short scan", "DIR *.* /SHORT LIB:" + lib,
                     VisitWorkFile(LibraryResultExt('S', lib)), false, lib);
    }
  }
  Status(w, "Scan(s) completed");
  LeaveLibraries(w);
}

int GetAbstracts(SessionWindow& w) {
  RequestFileStep step;
  if (int rc = step.Open(work_ext::kAbstracts); rc != 0) return rc;
  AllowHostTransfers(w, false);
  Status(w, "Getting requested abstracts");
  TextLine line;
  bool atEnd = true;
  while (step.Next(line)) {
    AbstractRequest request;
    std::string reason;
    const LineUse use = ParseAbstractLine(line, request, reason);
    if (use == LineUse::Skip) continue;
    if (use == LineUse::Bad || !AllDigits(request.library)) {
      step.Refuse(use == LineUse::Bad ? reason : "names no library");
      break;
    }
    const LibraryAnswer a = EnterLibrary(w, request.library, "");
    if (a == LibraryAnswer::ForumPrompt) {
      atEnd = false;
      break;
    }
    if (a == LibraryAnswer::Elsewhere) {
      w.SendLine("T");
      WaitServicePrompt(w);
      atEnd = false;
      break;
    }
    CaptureListing(w, "Getting requested abstracts",
                   "DIR " + request.file + " /DES /USER /LIB:" + request.library,
                   VisitWorkFile(LibraryResultExt('U', request.library)), true, request.library);
  }
  if (atEnd) LeaveLibraries(w);
  // The requests not reached are dropped with the file, as the front end
  // expects of an abstract request; a file the step could not read stays.
  step.Finish(true, kPendingAbstracts);
  return 0;
}

}  // namespace kv
