#pragma once
// Host-started B+ sessions and file transfers on top of the link layer: the
// '+' and 'T' packets that open a session, the upload, the download with its
// file-exists answer and resume by CRC, the failure packets, and the answer
// to the host's terminal-identification request.
//
// A name from the host is trusted only when a step asked for exactly that
// file (OfferTransfer); otherwise a download lands under its bare name in
// the download directory and an upload is refused.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bplus/link.h"
#include "platform/dos/files.h"
#include "session/host_transfer.h"

namespace kv::bplus {

enum class FileExistsAnswer : uint8_t { Resume = 0, Overwrite = 1, Rename = 2, Refuse = 3 };

// The answer to an existing download file, and whether a key chose it (not
// the default or the prompt's time-out).
struct FileExistsChoice {
  FileExistsAnswer answer = FileExistsAnswer::Rename;
  bool byUser = false;
};

enum class Direction : uint8_t { Upload = 0, Download = 1, None = 2 };

// "SSxx" becomes the text window's size when sent.
inline constexpr std::string_view kBPlusTerminalId = "#PC3,Kivra1.0,CC,AC,CA,SSxx,GF,PB,DT";

// The longest file name the transfer keeps (a string[79]).
inline constexpr size_t kMaxTransferName = 79;

class BPlusProtocol : public BPlusLink, public HostTransfer {
 public:
  using FileExistsProc = std::function<FileExistsChoice(BPlusProtocol&)>;
  // `downloadDir`: where a host's bare name lands; the program's gives the
  // current host's download directory, else its host directory.
  using DirProc = std::function<std::string()>;

  BPlusProtocol(ComPort& port, LinkHooks hooks, FileExistsAnswer defaultAnswer, DirProc downloadDir);
  ~BPlusProtocol() override;

  void SetFileExistsProc(FileExistsProc proc) { fileExists_ = std::move(proc); }
  // The status procedure (first call, calls during, last call).
  void SetStatusProc(std::function<void(bool starting, bool ending)> proc) { SetStatusHook(std::move(proc)); }

  // HostTransfer.
  void AnswerEnq() override { BPlusLink::AnswerEnq(); }
  bool RunHostSession() override { return RunBPlusSession(); }
  void SendTerminalId(int rows, int columns) override;
  void OfferTransfer(char direction, std::string_view localName) override;
  void WithdrawOffer() override { offer_.reset(); }
  bool TransferOk() const override { return transferOk_; }
  Report LastTransfer() const override { return report_; }

  // From the DLE on: reads 'B' and the packets of one session; true when a
  // transfer request was carried out, whatever came of it.
  bool RunBPlusSession();

  void ResetBPlusParams() override;

  // The figures of the transfer, for the status window and the log line.
  Direction TransferDirection() const { return direction_; }
  const std::string& FileName() const { return fileName_; }
  int64_t FileSize() const { return fileSize_; }
  int64_t BytesRemaining() const { return remaining_; }
  int64_t BytesTransferred() const { return transferred_; }
  bool Resumed() const { return resumed_; }
  int LastStatus();
  // Seconds a number of bytes takes on this line: the characters, each
  // block's overhead and its turn delay.
  int64_t EstimateSeconds(int64_t bytes);
  // DLE ';': the host keeps waiting (while the user is asked).
  void SendWaitAck();

  // The host directory part of a name: a host name reduced to the bare name
  // under `dir`; empty when the name cannot be stored there (empty, ".",
  // "..", a control character, a directory or drive part, or too long).
  static std::string DownloadPath(std::string_view dir, std::string_view hostName);
  // The rename target: the first letter of the name part becomes '$'.
  static std::string RenamedPath(std::string_view path);

 private:
  struct Offer {
    char direction = 0;
    std::string localName;
  };
  bool Request(const std::string& data);
  bool OfferMatches(char direction, const std::string& name) const;
  void SendFile();
  void ReceiveFile();
  void PrepareDownload();
  bool ResumeHandshake();
  int CloseDownloadFile();
  void SetLast(int code);
  bool Refuse(std::string_view failure, int code);
  void Fail(std::string_view failure);

  FileExistsAnswer defaultAnswer_;
  DirProc downloadDir_;
  FileExistsProc fileExists_;
  std::optional<Offer> offer_;
  Report report_;

  Direction direction_ = Direction::None;
  std::string fileName_;
  ByteFile file_;
  int64_t fileSize_ = 0;
  int64_t remaining_ = 0;
  int64_t transferred_ = 0;
  bool transferOk_ = false;
  bool resumed_ = false;
  bool resumeByDefault_ = false;  // the resume answer came without a key
  int blockOverhead_ = 45;        // characters, for the time estimate
  int turnDelayMs_ = 1;
};

// A name upper-cased, as the transfer keeps it; the last part of a path.
std::string UpperName(std::string_view name);
std::string_view BareName(std::string_view path);

// A "TI" size: decimal digits from its fifth byte on (at most 40); 0 when
// there are none or the number does not fit in 31 bits.
int64_t FileInfoSize(std::string_view data);

}  // namespace kv::bplus
