#pragma once
// The transfer status window: a framed window with the transfer's figures,
// a 40-cell progress bar and a status line, shown from a transfer's first
// status call to its last, which writes the transfer's activity-log line;
// and the prompt for a download whose file already exists.

#include <cstdint>
#include <functional>
#include <string>

#include "bplus/transfer.h"
#include "platform/kit/window.h"

namespace kv::bplus {

// What the window shows, taken from the transfer at each call.
struct TransferFigures {
  std::string protocol;
  Direction direction = Direction::None;
  bool crc = false;
  std::string fileName;
  int64_t fileSize = 0;
  int64_t transferred = 0;
  int64_t remaining = 0;
  int block = 512;
  int64_t charsSent = 0;
  int64_t charsReceived = 0;
  int64_t packetsSent = 0;
  int64_t packetsReceived = 0;
  int totalErrors = 0;
  uint32_t elapsedSeconds = 0;
  uint32_t lineCps = 0;
  int status = 0;  // the port's last status
  int64_t estimateWhole = 0;      // seconds for the whole file
  int64_t estimateRemaining = 0;  // seconds for what remains
};
TransferFigures FiguresOf(BPlusProtocol& p);

// Empty for 0 and negatives.
std::string NumberText(int64_t v);
// Minutes, ':' and two-digit seconds, padded with blanks to 8.
std::string TimeText(int64_t seconds);
// 40 cells: B2h for every 2.5 % done, B0h for the rest.
std::string ProgressBar(double fraction);
// "    ..." below 10 % or above 150 %, else the percentage right-aligned in 7 and "%".
std::string EfficiencyText(double cps, uint32_t lineCps);
// The activity-log line of a transfer.
std::string TransferLogLine(Direction direction, const std::string& fileName, int status);

class TransferStatusWindow {
 public:
  TransferStatusWindow();
  void Show(const TransferFigures& f, bool starting, bool ending);
  // Asks what to do with an existing download file: Enter or R resume, O
  // overwrite, N rename, A or Esc refuse; without a key, resume after 59 s.
  // keepAlive runs every 10 s (it tells the host to keep waiting).
  FileExistsChoice AskFileExists(const std::function<void()>& keepAlive);
  Window& window() { return win_; }

 private:
  void Put(int row, int col, const std::string& text, uint8_t attr);
  Window win_;
  int shownStatus_ = -1;
};

// The session's: the window made once, the status procedure and the prompt
// given to the transfer.
void InstallStatusWindow(BPlusProtocol& p);

}  // namespace kv::bplus
