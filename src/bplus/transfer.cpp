// The host-started session: 'B', the '+' exchange, the 'T' request and the
// names it may use; the terminal identification. The upload and download
// themselves are in transfer_files.cpp.

#include "bplus/transfer.h"

#include <cctype>

#include "bplus/status_codes.h"
#include "platform/comms/com_port.h"
#include "platform/dos/clock.h"
#include "session/escape_filter.h"

namespace kv::bplus {

std::string UpperName(std::string_view name) {
  std::string u(name);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string_view BareName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int64_t FileInfoSize(std::string_view data) {
  if (data.size() <= 3) return 0;
  std::string_view digits = data.substr(3, 40);
  int64_t v = 0;
  size_t i = 0;
  for (; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i) {
    v = v * 10 + (digits[i] - '0');
    if (v > INT32_MAX) return 0;  // more than 31 bits is not a size
  }
  return i == 0 ? 0 : v;
}

std::string BPlusProtocol::DownloadPath(std::string_view dir, std::string_view hostName) {
  if (hostName.empty() || hostName == "." || hostName == "..") return {};
  for (char c : hostName) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') return {};
  }
  std::string path = AddDirSep(dir) + std::string(hostName);
  if (path.size() > kMaxTransferName) return {};  // refused rather than cut to another name
  return path;
}

std::string BPlusProtocol::RenamedPath(std::string_view path) {
  std::string p(path);
  const size_t slash = p.find_last_of('/');
  const size_t at = slash == std::string::npos ? 0 : slash + 1;
  if (at < p.size()) p[at] = '$';
  return p;
}

BPlusProtocol::BPlusProtocol(ComPort& port, LinkHooks hooks, FileExistsAnswer defaultAnswer, DirProc downloadDir)
    : BPlusLink(port, std::move(hooks)), defaultAnswer_(defaultAnswer), downloadDir_(std::move(downloadDir)) {}

BPlusProtocol::~BPlusProtocol() = default;

void BPlusProtocol::ResetBPlusParams() {
  BPlusLink::ResetBPlusParams();
  transferOk_ = false;
  transferred_ = 0;
  fileSize_ = 0;
  fileName_.clear();
}

int BPlusProtocol::LastStatus() { return Port().LastStatus(); }

void BPlusProtocol::SetLast(int code) { Port().SetLastStatus(code); }

int64_t BPlusProtocol::EstimateSeconds(int64_t bytes) {
  const int64_t cps = CharsPerSecond() > 0 ? CharsPerSecond() : 1;
  const int64_t block = BlockSize() > 0 ? BlockSize() : 512;
  const int64_t blocks = (bytes + block - 1) / block;
  return (bytes + blocks * blockOverhead_) / cps + blocks * turnDelayMs_ / 1000;
}

void BPlusProtocol::SendWaitAck() {
  PutRawByte(kDle);
  PutRawByte(kWaitAckChar);
  Flush();
}

void BPlusProtocol::SendTerminalId(int rows, int columns) {
  Port().PutString(TerminalIdAnswer(rows, columns, kBPlusTerminalId));
}

void BPlusProtocol::OfferTransfer(char direction, std::string_view localName) {
  offer_ = Offer{direction, std::string(localName)};
  // A new request: the outcome of the last one no longer tells anything,
  // so a transfer that never starts cannot pass for a finished one.
  transferOk_ = false;
}

bool BPlusProtocol::OfferMatches(char direction, const std::string& name) const {
  if (!offer_ || offer_->direction != direction) return false;
  return name == UpperName(offer_->localName) || name == UpperName(BareName(offer_->localName));
}

// The failure packet, keeping the status that caused it: reading the
// host's acknowledgement would clear it, and the log line must not say
// "Successful".
void BPlusProtocol::Fail(std::string_view failure) {
  const int cause = LastStatus();
  SendFailure(failure);
  if (cause != 0) SetLast(cause);
}

bool BPlusProtocol::Refuse(std::string_view failure, int code) {
  SetBPlusStatus(code);
  Fail(failure);
  Status(false, true);
  return false;
}

bool BPlusProtocol::RunBPlusSession() {
  if (FailureSent()) return false;
  ResetTransferState();
  direction_ = Direction::None;
  bool held = false;
  for (;;) {
    if (!held && (!GetByte() || (LastByte() & 0x7F) != kPacketStart)) return false;
    Status(true, false);
    // A packet that the '+' exchange's acknowledgement wait took is handed
    // out first, so a 'T' that came with it is not missed.
    const bool got = held ? ReceivePacket(false, false) : ReceivePacket(true, false);
    held = false;
    if (!got) {
      Status(false, true);
      continue;
    }
    const std::string data(reinterpret_cast<const char*>(Received()) + 1, ReceivedCount() - 1);
    switch (ReceivedType()) {
      case '+': {
        NegotiateParams(true);
        if (HeldPacket()) {
          Status(false, true);
          held = true;
          continue;
        }
        TickTimer wait;
        wait.StartSeconds(10);
        uint8_t c = 0;
        bool waiting = false;
        while (!(waiting = Port().PeekChar(c)) && !wait.Expired()) TheClock().Idle();
        Status(false, true);
        // Another character stays in the port for the session.
        if (!waiting || c != kDle) return false;
        GetByte();
        continue;
      }
      case 'T':
        return Request(data);
      default:
        return Refuse("NUnknown packet type", kStatusBias + ecUnexpectedChar);
    }
  }
}

// A transfer request: checks it, chooses the local name and runs the
// transfer.
bool BPlusProtocol::Request(const std::string& data) {
  const int unexpected = kStatusBias + ecUnexpectedChar;
  if (data.empty() || (data[0] != 'D' && data[0] != 'U')) return Refuse("NUnimplemented Transfer Function", unexpected);
  if (data.size() < 2 || (data[1] != 'A' && data[1] != 'B' && data[1] != 'I')) {
    return Refuse("NUnimplemented File Type", unexpected);
  }
  const char dir = data[0];
  const size_t nul = data.find('\0', 2);
  const std::string name = UpperName(data.substr(2, nul == std::string::npos ? std::string::npos : nul - 2));
  direction_ = dir == 'D' ? Direction::Download : Direction::Upload;
  fileName_ = name.substr(0, kMaxTransferName);

  // Only a file a step offered may be uploaded, or stored under a name of
  // the program's choosing; any other name from the host is a bare name in
  // the download directory.
  // A download offered under a bare name lands in the download directory,
  // as any bare name does; an offered name with a directory keeps it.
  const std::string dlDir = downloadDir_ ? downloadDir_() : std::string();
  std::string path;
  report_ = Report{report_.number + 1, dir, false, false, {}};
  if (OfferMatches(dir, name)) {
    const std::string offered = offer_->localName;
    offer_.reset();
    report_.offered = true;
    path = dir == 'D' && offered.find('/') == std::string::npos ? DownloadPath(dlDir, name) : offered;
  } else if (dir == 'U' || offer_) {
    Refuse(dir == 'U' ? "MFile not found" : "CCannot create file", dir == 'U' ? kStatusBias + 2 : kStatusBias + 5);
    return true;
  } else {
    path = DownloadPath(dlDir, name);
  }
  if (path.empty()) {
    Refuse("CCannot create file", kStatusBias + 5);
    return true;
  }
  fileName_ = path;
  report_.file = path;
  blockOverhead_ = data[1] == 'A' ? 10 : 45;
  turnDelayMs_ = 1;
  if (dir == 'U') SendFile();
  else ReceiveFile();
  report_.ok = transferOk_;
  report_.file = fileName_;
  Status(false, true);
  return true;
}

}  // namespace kv::bplus
