// The upload and the download of one transfer request: the file, its
// packets, the file-exists answer and the resume by CRC of what is there.

#include <algorithm>

#include "bplus/status_codes.h"
#include "bplus/transfer.h"
#include "platform/comms/com_port.h"
#include "platform/comms/crc16.h"

namespace kv::bplus {

namespace {

constexpr uint32_t kOneDaySeconds = 86400;
constexpr int kStEndOfFile = kStatusBias + ecEndOfFile;
constexpr int kStRenamed = kStatusBias + ecFileRenamed;
constexpr int kStExists = kStatusBias + ecFileExists;

}  // namespace

void BPlusProtocol::SendFile() {
  transferOk_ = false;
  direction_ = Direction::Upload;
  const auto block = static_cast<size_t>(BlockSize());
  fileSize_ = remaining_ = transferred_ = 0;
  if (const int r = file_.Open(fileName_, false); r != 0) {
    SetBPlusStatus(r + kStatusBias);
    Fail("MFile not found");
    return;
  }
  fileSize_ = remaining_ = file_.Size();
  TransferClock().StartSeconds(kOneDaySeconds);
  SetPacketCounts(0, 0);
  Status(false, false);

  int readError = 0;
  for (;;) {
    Slot& s = FreeSlot();
    s.type = 'N';
    size_t n = 0;
    readError = file_.Read(s.data.data(), block, n);
    if (readError != 0 || n == 0) break;
    if (!SendPacket(static_cast<int>(n))) {
      // The user's Esc stays the cause; otherwise the host stopped taking.
      if (LastStatus() != kStCancel) SetLast(kStHostCancel);
      Status(false, false);
      file_.Close();
      return;
    }
    remaining_ -= static_cast<int64_t>(n);
    transferred_ += static_cast<int64_t>(n);
    Status(false, false);
  }
  file_.Close();
  if (readError != 0) {
    SetBPlusStatus(readError + kStatusBias);
    Fail("EFile read failure");
    return;
  }
  Slot& end = FreeSlot();
  end.type = 'T';
  end.data[0] = 'C';
  if (SendPacket(1) && AwaitAllAcks()) {
    transferOk_ = true;
    SetLast(0);
  } else if (LastStatus() == 0) {
    // A failed end is never reported as a success.
    SetLast(kStHostCancel);
  }
}

int BPlusProtocol::CloseDownloadFile() { return file_.IsOpen() ? file_.Close() : 0; }

void BPlusProtocol::ReceiveFile() {
  direction_ = Direction::Download;
  transferOk_ = false;
  remaining_ = transferred_ = fileSize_ = 0;
  PrepareDownload();
  if (ResumePending() && !resumed_) return;  // the resume request was not taken
  if (LastStatus() != 0) {
    Fail("CCannot create file");
    return;
  }
  TransferClock().StartSeconds(kOneDaySeconds);
  for (;;) {
    if (!ReceivePacket(false, false)) {
      SetBPlusStatus(kStUnknownPacket);
      CloseDownloadFile();
      return;
    }
    const uint8_t* p = Received() + 1;
    const size_t n = ReceivedCount() - 1;
    const uint8_t type = ReceivedType();
    if (type == 'F') {
      SetBPlusStatus(kStHostCancel);
      SendAck();
      CloseDownloadFile();
      return;
    }
    if (type == 'N') {
      transferred_ += static_cast<int64_t>(n);
      remaining_ = fileSize_ - transferred_;
      if (file_.Write(p, n) != 0) {
        CloseDownloadFile();
        SetBPlusStatus(kStDiskIo);
        Fail("EWrite failure");
        return;
      }
      Status(false, false);
      SendAck();
      continue;
    }
    if (type != 'T') continue;  // neither stored nor acknowledged; the link handles its repeat
    const char kind = n > 0 ? static_cast<char>(p[0]) : 0;
    if (kind == 'C') {
      SetBPlusStatus(kStEndOfFile);
      const int closed = CloseDownloadFile();
      SendAck();
      // A file that could not be closed (its last writes lost) is no success.
      if (closed != 0) {
        SetBPlusStatus(kStDiskIo);
        return;
      }
      SetLast(0);
      transferOk_ = true;
      return;
    }
    if (kind == 'I') {
      SendAck();
      fileSize_ = FileInfoSize(std::string_view(reinterpret_cast<const char*>(p), n));
      remaining_ = fileSize_;
      SetPacketCounts(0, 0);
      TransferClock().StartSeconds(kOneDaySeconds);
    } else if (kind == 'f') {
      // The host refused the resume. Unless the user chose resume himself,
      // the existing file is kept and the download goes to the rename name.
      file_.Close();
      if (defaultAnswer_ == FileExistsAnswer::Rename || resumeByDefault_) {
        fileName_ = RenamedPath(fileName_);
        Port().GotError(kStRenamed);
      }
      if (file_.Create(fileName_) != 0) {
        SetBPlusStatus(kStDiskIo);
        Fail("CCannot create file");
        return;
      }
      transferred_ = 0;
      SetBPlusStatus(kStRewinding);
      SetResumePending(false);
      SetPacketCounts(0, 0);
      SendAck();
      TransferClock().StartSeconds(kOneDaySeconds);
    } else {
      SetBPlusStatus(kStatusBias + ecUnexpectedChar);
      Fail("NInvalid T Packet");
      CloseDownloadFile();
      return;
    }
  }
}

void BPlusProtocol::PrepareDownload() {
  SetResumePending(false);
  resumed_ = false;
  resumeByDefault_ = false;
  bool overwrite = false;
  const int r = file_.Open(fileName_, false);
  if (r != 0 && r != kDosFileNotFound) {
    Port().GotError(r);
    file_.Close();
    return;
  }
  const bool exists = r == 0;
  if (exists) {
    FileExistsChoice choice = fileExists_ ? fileExists_(*this) : FileExistsChoice{defaultAnswer_, false};
    // Resume only when both sides agreed to it; else nothing is overwritten.
    if (choice.answer == FileExistsAnswer::Resume && Merged().downloadResume == 0) {
      choice.answer = FileExistsAnswer::Rename;
    }
    switch (choice.answer) {
      case FileExistsAnswer::Refuse:
        Port().GotError(kStExists);
        file_.Close();
        return;
      case FileExistsAnswer::Resume:
        SetResumePending(true);
        resumeByDefault_ = !choice.byUser;
        break;
      case FileExistsAnswer::Rename:
        Port().GotError(kStRenamed);
        break;
      case FileExistsAnswer::Overwrite:
        Port().GotError(kStOverwriting);
        overwrite = true;
        break;
    }
  }
  if (ResumePending()) {
    ResumeHandshake();
    return;
  }
  file_.Close();
  if (exists && !overwrite) {
    fileName_ = RenamedPath(fileName_);
    Port().GotError(kStRenamed);
  }
  Status(false, false);
  SetLast(0);
  if (const int c = file_.Create(fileName_); c != 0) {
    Port().GotError(c);
    file_.Close();
    return;
  }
  SendAck();
}

// "Tr" with the length and CRC-16 of the partial file; true when the host
// took it and the file is open at its end.
bool BPlusProtocol::ResumeHandshake() {
  SetBPlusStatus(kStResumeCrc);
  TickTimer keepAlive;
  keepAlive.StartSeconds(10);
  const int64_t size = file_.Size();
  file_.Seek(0);
  // Always CRC-16, whatever the packets' check: the host checks the prefix
  // with it.
  uint16_t crc = 0xFFFF;
  uint8_t piece[512];
  for (;;) {
    size_t got = 0;
    if (file_.Read(piece, sizeof piece, got) != 0 || got == 0) break;
    for (size_t i = 0; i < got; ++i) crc = Crc16Update(crc, piece[i]);
    if (keepAlive.Expired()) {
      keepAlive.StartSeconds(10);
      SendWaitAck();
      SetBPlusStatus(kStResumeCrc);
    }
  }
  file_.Close();
  const std::string text = "r" + std::to_string(size) + " " + std::to_string(crc) + " ";
  Slot& s = FreeSlot();
  s.data.fill(0);
  s.type = 'T';
  std::copy(text.begin(), text.end(), s.data.begin());
  if (!SendPacket(static_cast<int>(text.size())) || !AwaitAllAcks()) return false;
  resumed_ = true;
  SetBPlusStatus(kStHostCrc);
  transferred_ = size;
  int r = file_.Open(fileName_, true);
  if (r == 0) r = file_.Seek(size);
  if (r != 0) {
    SetLast(r + kStatusBias);
    file_.Close();
    return false;
  }
  SetLast(0);
  return true;
}

}  // namespace kv::bplus
