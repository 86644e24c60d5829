/*
 * Paints a transfer's progress and settles what happens to a download whose file exists. A status
 * call copies the protocol's figures into one snapshot, which Show formats into fixed cells. The
 * starting call must come first, since it draws the frame and labels that later calls write into;
 * the ending call logs the outcome and erases the window. The prompt borrows the window's last row
 * and blocks until it has a usable key, typed or stuffed.
 */
#include "bplus/status_window.h"

#include <cctype>
#include <cstdio>

#include "bplus/status_codes.h"
#include "platform/dos/clock.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/keyboard.h"
#include "session/activity_log.h"
#include "shared/config/colour_sets.h"
#include "shared/ui/freemem.h"
#include "shared/ui/furniture.h"
#include "shared/ui/sound.h"

namespace kv::bplus {

namespace {

// Screen coordinates of the interior.
constexpr int kTop = 5;
constexpr int kLeft = 11;
constexpr uint32_t kOneDaySeconds = 86400;

// Indexed by Direction's numeric value, so the order here must follow that enum.
const char* const kDirectionWord[] = {"Upload  ", "Download", "        "};

// Right never cuts: a number too wide for its field runs on past it, while Left below truncates.
std::string Right(const std::string& s, size_t width) { return s.size() >= width ? s : std::string(width - s.size(), ' ') + s; }
std::string Left(const std::string& s, size_t width) { return s.size() >= width ? s.substr(0, width) : s + std::string(width - s.size(), ' '); }

}  // namespace

TransferFigures FiguresOf(BPlusProtocol& p) {
  TransferFigures f;
  f.protocol = p.ProtocolName();
  f.direction = p.TransferDirection();
  f.crc = p.CheckType() == CheckKind::Crc16;
  f.fileName = p.FileName();
  f.fileSize = p.FileSize();
  f.transferred = p.BytesTransferred();
  f.remaining = p.BytesRemaining();
  f.block = p.BlockSize();
  f.charsSent = p.CharsSent();
  f.charsReceived = p.CharsReceived();
  f.packetsSent = p.PacketsSent();
  f.packetsReceived = p.PacketsReceived();
  f.totalErrors = p.TotalErrors();
  f.elapsedSeconds = p.TransferClock().ElapsedSeconds();
  f.lineCps = p.CharsPerSecond();
  f.status = p.LastStatus();
  // Worked out from the size and remainder copied above, so the two estimates must follow those
  // copies.
  f.estimateWhole = p.EstimateSeconds(f.fileSize);
  f.estimateRemaining = p.EstimateSeconds(f.remaining);
  return f;
}

std::string NumberText(int64_t v) { return v > 0 ? std::to_string(v) : std::string(); }

// Minutes do not roll over into hours: 3725 seconds gives "62:05".
std::string TimeText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
  return Left(buf, 8);
}

std::string ProgressBar(double fraction) {
  // Truncates, so a cell fills only once its whole 2.5 % is done: 0.33 gives 13.2, hence 13 cells.
  int cells = static_cast<int>(fraction * 100 / 2.5);
  // Without the limits, a fraction below 0 or above 1 would make one of the two string lengths
  // negative.
  cells = std::clamp(cells, 0, 40);
  return std::string(static_cast<size_t>(cells), '\xB2') + std::string(static_cast<size_t>(40 - cells), '\xB0');
}

std::string EfficiencyText(double cps, uint32_t lineCps) {
  // A line speed of 0 counts as 0 %, which avoids the division and shows the dots; 1150 of 1200
  // gives 95.8 and shows 96.
  double e = lineCps > 0 ? cps / lineCps * 100 : 0;
  if (e > 150.0) e = 0;
  if (e < 10.0) return "    ...";
  return Right(std::to_string(static_cast<int>(e + 0.5)), 7) + "%";
}

std::string TransferLogLine(Direction direction, const std::string& fileName, int status) {
  std::string line = std::string("~") + kDirectionWord[static_cast<int>(direction)] + " " + UpperName(BareName(fileName));
  if (status == 0) return line + " Successful";
  return line + " Failed: " + BPlusStatusText(status % kStatusBias);
}

TransferStatusWindow::TransferStatusWindow()
    : win_(Rect{kLeft, kTop, 68, 18}, ColourPairs::FromBytes(LiveColourSet(2).Span()),
           kDefaultWindowOptions | kWinFramed) {
  win_.SetFrame(kDoubleFrame);
}

// Callers give screen coordinates; the window's own start at 1, so (5, 12) becomes (1, 2).
void TransferStatusWindow::Put(int row, int col, const std::string& text, uint8_t attr) {
  win_.WriteText(row - kTop + 1, col - kLeft + 1, text, attr);
}

void TransferStatusWindow::Show(const TransferFigures& f, bool starting, bool ending) {
  const uint8_t label = win_.Attr(0);
  const uint8_t value = win_.Attr(3);
  const uint8_t banner = BannerAttributes()[0];
  if (starting) {
    win_.SetColours(ColourPairs::FromBytes(LiveColourSet(2).Span()));
    win_.Draw();
    static const struct {
      int row, col;
      const char* text;
    } kLabels[] = {
        {5, 12, "Transfer:"},       {5, 43, "Bytes sent:"},    {6, 12, "Check type:"},  {6, 43, "Bytes recd:"},
        {7, 12, "File name:"},      {7, 43, "Packets sent:"},  {8, 12, "File size:"},   {8, 43, "Packets recd:"},
        {9, 12, "Packet size:"},    {9, 43, "Data bytes:"},    {10, 12, "Packets to go:"}, {10, 43, "Remaining:"},
        {12, 12, "Est. time:"},     {12, 43, "Total errors:"}, {13, 12, "Elapsed time:"}, {13, 43, "Throughput:"},
        {14, 12, "Remaining time:"}, {14, 43, "Efficiency:"},  {16, 12, "Progress:"},   {17, 12, "Status:"},
    };
    for (const auto& l : kLabels) Put(l.row, l.col, l.text, label);
    Put(16, 28, ProgressBar(0), banner);
    ShowFreeMemory();
    // No status shown yet: this makes the first call draw the line even for status 0.
    shownStatus_ = -1;
  }
  const int block = f.block > 0 ? f.block : 512;
  Put(5, 25, Left(f.protocol + " " + kDirectionWord[static_cast<int>(f.direction)], 16), value);
  Put(6, 28, f.crc ? "Crc16    " : "Checksum ", value);
  Put(7, 28, Left(UpperName(BareName(f.fileName)), 12), value);
  Put(8, 28, Right(NumberText(f.fileSize), 8), value);
  Put(9, 28, Right(std::to_string(block), 8), value);
  // Rounds up so that a last short packet counts: 1025 bytes in blocks of 512 leave 3.
  Put(10, 28, Right(NumberText((f.remaining + block - 1) / block), 8), value);
  if (f.fileSize > 0) Put(12, 28, TimeText(f.estimateWhole), value);
  Put(13, 28, TimeText(f.elapsedSeconds), value);
  if (f.remaining > 0) Put(14, 28, TimeText(f.estimateRemaining), value);
  Put(5, 60, Right(NumberText(f.charsSent), 8), value);
  Put(6, 60, Right(NumberText(f.charsReceived), 8), value);
  Put(7, 60, Right(NumberText(f.packetsSent), 8), value);
  Put(8, 60, Right(NumberText(f.packetsReceived), 8), value);
  Put(9, 60, Right(NumberText(f.transferred), 8), value);
  Put(10, 60, Right(NumberText(f.remaining), 8), value);
  Put(12, 60, Right(std::to_string(f.totalErrors), 8), value);
  // With 250 of 1000 bytes left this is 0.75, or 30 cells; an unknown size stays at 0.
  const double fraction = f.fileSize > 0 ? 1.0 - static_cast<double>(f.remaining) / static_cast<double>(f.fileSize) : 0;
  Put(16, 28, ProgressBar(f.transferred > 0 ? fraction : 0), banner);
  // The status line is drawn, and a problem held for reading, only when
  // the status changed: not at every block.
  if (f.status != shownStatus_) {
    shownStatus_ = f.status;
    Put(17, 28, Left(f.status == 0 ? std::string() : BPlusStatusText(f.status % kStatusBias), 40), banner);
    // Holds the caller for two seconds at each new non-zero status.
    if (f.status != 0) TheClock().Delay(2000);
  }
  // Until two seconds have passed the rate is 0, which also rules out a division by zero.
  const double cps = f.elapsedSeconds > 1 ? static_cast<double>(f.transferred) / f.elapsedSeconds : 0;
  Put(13, 60, Right(std::to_string(static_cast<int64_t>(cps)) + " CPS", 8), value);
  Put(14, 60, EfficiencyText(cps, f.lineCps), value);
  if (!ending) return;
  TheClock().Delay(1000);
  // A session that ended without a transfer request has no direction and leaves neither log line
  // nor sound.
  if (f.direction != Direction::None) {
    WriteActivityLog(TransferLogLine(f.direction, f.fileName, f.status));
    if (f.status == 0) SuccessSound();
    else FailureSound();
  }
  win_.Erase();
}

FileExistsChoice TransferStatusWindow::AskFileExists(const std::function<void()>& keepAlive) {
  const int last = win_.Height();
  win_.WriteText(last, 1, Left(" File Exists: [R]esume, (O)verwrite, re(N)ame, (A)bort?", static_cast<size_t>(win_.Width())));
  ErrorBeep();
  TickTimer answer, alive, remind;
  answer.StartSeconds(59);
  alive.StartSeconds(10);
  remind.Start(27);
  bool byUser = true;
  FileExistsChoice choice;
  for (;;) {
    while (!TheKeyboard().KeyPressed()) {
      if (answer.Expired()) {
        byUser = false;
        // The time-out answers through the keyboard, so it takes the same path as a typed R;
        // byUser is what tells the two apart.
        TheKeyboard().StuffKey(0x1352);  // R
        break;
      }
      if (remind.Expired()) {
        ErrorBeep();
        remind.Start(27);
      }
      if (alive.Expired()) {
        if (keepAlive) keepAlive();
        alive.StartSeconds(10);
      }
      TheClock().Idle();
    }
    const uint16_t key = TheKeyboard().ReadKey();
    char c = static_cast<char>(std::toupper(key & 0xFF));
    if (key == kKeyEnter) c = 'R';
    if (key == kKeyEsc) c = 'A';
    if (c == 'R') choice.answer = FileExistsAnswer::Resume;
    else if (c == 'O') choice.answer = FileExistsAnswer::Overwrite;
    else if (c == 'N') choice.answer = FileExistsAnswer::Rename;
    else if (c == 'A') choice.answer = FileExistsAnswer::Refuse;
    else continue;
    // Reached only with a valid answer; other keys go back to waiting, and the 59 seconds run on.
    break;
  }
  choice.byUser = byUser;
  win_.WriteText(last, 1, std::string(static_cast<size_t>(win_.Width()), ' '));
  return choice;
}

// The status callback keeps a reference to p, so it must not run after p is gone. Later calls
// reuse the same window.
void InstallStatusWindow(BPlusProtocol& p) {
  // One window for the whole run, shown only during a transfer.
  static TransferStatusWindow* window = new TransferStatusWindow();
  p.SetStatusProc([&p](bool starting, bool ending) { window->Show(FiguresOf(p), starting, ending); });
  p.SetFileExistsProc([](BPlusProtocol& t) { return window->AskFileExists([&t] { t.SendWaitAck(); }); });
}

}  // namespace kv::bplus
