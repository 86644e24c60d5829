#include "passes/transfers.h"

#include <algorithm>
#include <string>

#include "datafiles/forum_database.h"
#include "passes/body_line.h"
#include "passes/libraries.h"
#include "passes/request_lines.h"
#include "passes/request_step.h"
#include "passes/step.h"
#include "passes/work_files.h"
#include "session/online_ui.h"
#include "session/session_window.h"
#include "shared/formats/text.h"

namespace kv {

namespace {

constexpr int32_t kLibraryEntryTimeout = 30;  // seconds

enum class DownloadEntry : uint8_t { Entered = 1, ForumPrompt = 2, Stayed = 3 };
enum class DownloadCommand : uint8_t { NameAsked = 1, Refused = 2 };
enum class DownloadEnd : uint8_t { LibraryPrompt = 1, Error = 2 };
enum class UploadEntry : uint8_t { Entered = 1, ForumPrompt = 2, Stayed = 3 };
enum class UploadCommand : uint8_t { NameAsked = 1, Question = 2, Refused = 3 };
enum class UploadEnd : uint8_t { Finished = 1, Error = 2, Bang = 3, LibraryPrompt = 4 };

void Status(SessionWindow& w, std::string_view text) { TheOnlineUi().ShowStatus(w, text); }

// No time-out and no inactivity timer while the host transfers: a big file
// takes what it takes.
void TransferWaits(SessionWindow& w, bool transferring) {
  w.SetWaitTimeout(transferring ? 0 : kStepWaitTimeout);
  w.SetInactivityTimer(!transferring);
}

// From a library prompt back to the forum prompt.
void CloseLibrary(SessionWindow& w) {
  w.SendLine("");
  WaitServicePrompt(w);
}

// Back at the forum prompt, and no transfer the host starts later is taken.
void LeaveLibrary(SessionWindow& w, const std::string& library) {
  if (!library.empty()) CloseLibrary(w);
  AllowHostTransfers(w, false);
}

// The start of the DL and UL steps: the host may transfer while the file
// is carried out; false, with that taken back, when it cannot be opened.
bool OpenTransferRequests(SessionWindow& w, RequestFileStep& step, std::string_view ext) {
  AllowHostTransfers(w, true);
  if (step.Open(ext) == 0) return true;
  AllowHostTransfers(w, false);
  return false;
}

// The end of the DL and UL steps: the file keeps what was not carried out,
// the pending bit goes, and the library is left.
void EndTransfers(SessionWindow& w, RequestFileStep& step, const KeptRequests& kept, const std::string& library,
                  uint16_t pendingBit) {
  const bool readFailed = step.Lines().Error() != 0;
  step.Finish(false, pendingBit);
  kept.Apply(step.Path(), readFailed);
  LeaveLibrary(w, library);
}

bool DownloadParsed(SessionWindow& w, const DownloadRequest& request, std::string& library) {
  if (request.serviceFile.empty() || !AllDigits(request.library)) return false;
  const std::string libraryPrompt = LibraryPromptText(request.library);

  w.SetWaitTimeout(kLibraryEntryTimeout);
  w.AddPrompt(libraryPrompt, DownloadEntry::Entered);
  w.AddPrompt(std::string("Forum !") + kPromptChar, DownloadEntry::ForumPrompt);
  if (!library.empty() && library != request.library) w.AddPrompt(LibraryPromptText(library), DownloadEntry::Stayed);
  w.SendLineEcho("LIB " + request.library);
  const DownloadEntry entry = w.WaitForPrompt<DownloadEntry>();
  if (entry != DownloadEntry::Entered) {
    if (entry == DownloadEntry::ForumPrompt) library.clear();
    w.SetWaitTimeout(kStepWaitTimeout);
    return false;
  }
  library = request.library;

  Status(w, "Downloading " + request.serviceFile);
  AllowHostTransfers(w, true);
  w.AddPrompt("omputer", DownloadCommand::NameAsked);
  w.AddPrompt(libraryPrompt, DownloadCommand::Refused);
  w.SendLine("DOW " + request.serviceFile + " /PROTO:B");
  if (w.WaitForPrompt<DownloadCommand>() != DownloadCommand::NameAsked) {
    w.SetWaitTimeout(kStepWaitTimeout);
    return false;
  }

  TransferWaits(w, true);
  HostTransfer& transfer = w.Transfer();
  transfer.OfferTransfer('D', request.localFile);
  const uint64_t before = transfer.LastTransfer().number;
  w.AddPrompt("? ", DownloadEnd::Error);
  w.AddPrompt("LIB ", DownloadEnd::LibraryPrompt);
  w.SendLine(request.localFile);
  const DownloadEnd end = w.WaitForPrompt<DownloadEnd>();
  const HostTransfer::Report report = transfer.LastTransfer();
  transfer.WithdrawOffer();
  TransferWaits(w, false);
  // The rest of the prompt that follows (the library's, after an error
  // text too), so the next wait starts on what comes next.
  WaitServicePrompt(w);
  return end == DownloadEnd::LibraryPrompt && report.number != before && report.direction == 'D' &&
         report.offered && report.ok;
}

}  // namespace

bool DownloadLibraryFile(SessionWindow& w, std::string_view text, std::string& library) {
  DownloadRequest request;
  ParseDownloadRequest(text, request);
  return DownloadParsed(w, request, library);
}

void DownloadOne(SessionWindow& w, std::string_view request) {
  std::string library;
  DownloadLibraryFile(w, request, library);
  LeaveLibrary(w, library);
}

void DownloadRequests(SessionWindow& w) {
  RequestFileStep step;
  if (!OpenTransferRequests(w, step, work_ext::kDownloads)) return;
  KeptRequests kept;
  std::string library;
  TextLine line;
  while (step.Next(line)) {
    DownloadRequest request;
    std::string reason;
    const LineUse use = ParseDownloadLine(line, request, reason);
    if (use == LineUse::Skip) continue;
    if (use == LineUse::Bad) {
      step.Refuse(reason);
      kept.KeepRest(line.start);
      break;
    }
    if (!DownloadParsed(w, request, library)) kept.Keep(line.start, line.next);
  }
  EndTransfers(w, step, kept, library, kPendingDownloads);
}

namespace {

// The description, the two answers and the confirmation, after the service
// took the file.
void DescribeUpload(SessionWindow& w, const UploadRecord& record) {
  BodyRule rule;
  for (const std::string& line : record.description) {
    SendBodyLine(w, rule.Apply(line));
    ReadWhatWaits(w);
  }
  w.SendLineEcho("/EXIT");
  for (const std::string& answer : record.answers) {
    w.WaitForText(":");
    w.SendLineEcho(answer);
  }
  w.WaitForText("(Y or N)");
  w.SendLine("Y");
}

// One upload record; true when the service took the file.
// `library` as for the downloads.
bool UploadOne(SessionWindow& w, const UploadRecord& record, std::string& library) {
  const UploadHeader& h = record.header;
  const std::string libraryPrompt = "LIB " + h.library + " !";
  w.SendLine("LIB " + h.library);
  w.AddPrompt(libraryPrompt, UploadEntry::Entered);
  w.AddPrompt("Forum !", UploadEntry::ForumPrompt);
  if (!library.empty() && library != h.library) w.AddPrompt("LIB " + library + " !", UploadEntry::Stayed);
  const UploadEntry entry = w.WaitForPrompt<UploadEntry>();
  if (entry != UploadEntry::Entered) {
    if (entry == UploadEntry::ForumPrompt) library.clear();
    return false;
  }
  library = h.library;

  Status(w, "Uploading " + h.serviceName);
  w.SendLine("UPL " + h.serviceName + " /PROTO:B/TYPE:" + h.type);
  w.AddPrompt("omputer:", UploadCommand::NameAsked);
  w.AddPrompt("(Y or N)", UploadCommand::Question);
  w.AddPrompt(libraryPrompt, UploadCommand::Refused);
  const UploadCommand c = w.WaitForPrompt<UploadCommand>();
  if (c == UploadCommand::Refused) return false;
  if (c == UploadCommand::Question) {
    w.SendLine("Y");
    w.WaitForText("omputer");
  }

  TransferWaits(w, true);
  HostTransfer& transfer = w.Transfer();
  transfer.OfferTransfer('U', h.localFile);
  w.SendLine(h.localFile);
  w.AddPrompt(" finished:", UploadEnd::Finished);
  w.AddPrompt("? ", UploadEnd::Error);
  w.AddPrompt("\n! ", UploadEnd::Bang);
  w.AddPrompt(libraryPrompt, UploadEnd::LibraryPrompt);
  const UploadEnd end = w.WaitForPrompt<UploadEnd>();
  transfer.WithdrawOffer();
  TransferWaits(w, false);

  if (end == UploadEnd::Finished) DescribeUpload(w, record);
  // The library prompt itself ended the wait: it is not waited for again.
  if (end != UploadEnd::LibraryPrompt) w.WaitForText(libraryPrompt);
  return end == UploadEnd::Finished;
}

}  // namespace

void UploadRequests(SessionWindow& w) {
  RequestFileStep step;
  if (!OpenTransferRequests(w, step, work_ext::kUploads)) return;
  KeptRequests kept;
  std::string library;
  for (;;) {
    UploadRecord record;
    std::string reason;
    const RecordRead r = NextUploadRecord(step.Lines(), record, reason);
    if (r == RecordRead::End || r == RecordRead::Error) break;
    if (r == RecordRead::Bad) {
      step.Refuse("of an upload record " + reason);
      kept.KeepRest(record.start);
      break;
    }
    // A record without its marker and both answers cannot be answered for:
    // it is not sent, and stays.
    if (!record.Complete() || !UploadOne(w, record, library)) kept.Keep(record.start, record.end);
  }
  EndTransfers(w, step, kept, library, kPendingUploads);
}

}  // namespace kv
