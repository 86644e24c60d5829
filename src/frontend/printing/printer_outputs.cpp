/*
 * Turns a printer name and destination into an open PrinterChannel and wraps such a channel in the
 * calls of a BIOS printer port. The PRN destination goes straight to the spooler; other names are
 * matched against the DOS devices first, and a name that matches none becomes a disk file. The
 * port drivers hold one channel between them: open fills it, write, status, init and flush work on
 * it, and close empties it, so a call made before open or after close has its own answer.
 */
#include "frontend/printing/printer_outputs.h"

#include <optional>

#include "platform/dos/files.h"

namespace kv {

namespace {

enum class DosDevice { kPrn, kLpt1, kLpt2, kLpt3, kNul, kCon };

// Folds a to upper case, ASCII letters alone, and compares it with b as it stands, so b must be
// given in upper case.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

// The DOS device a bare name stands for ("prn", "LPT1:").
std::optional<DosDevice> DeviceNamed(std::string_view name) {
  // One colon at the end is dropped: "LPT1:" is looked up as "LPT1", while "LPT1::" keeps a colon
  // and matches nothing.
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  struct Entry {
    std::string_view name;
    DosDevice device;
  };
  static constexpr Entry kDevices[] = {{"PRN", DosDevice::kPrn},   {"LPT1", DosDevice::kLpt1},
                                       {"LPT2", DosDevice::kLpt2}, {"LPT3", DosDevice::kLpt3},
                                       {"NUL", DosDevice::kNul},   {"CON", DosDevice::kCon}};
  for (const auto& entry : kDevices)
    if (SameLetters(name, entry.name)) return entry.device;
  return std::nullopt;
}

std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

int OpenUserDefined(std::unique_ptr<PrinterChannel>& out) {
  std::vector<std::string> words = SplitAtBlanks(GetEnv("KVPRN"));
  // A KVPRN of blanks alone gives no words, just like an empty one.
  if (words.empty()) return StartPrinterSpooler(PrnSpoolerCommand(), out);
  // Only a device path is opened as one: a command is never mistaken for a
  // file to write into.
  if (words.size() == 1 && words[0].starts_with("/dev/")) return OpenPrinterDevice(words[0], out);
  return StartPrinterSpooler(words, out);
}

int OpenPortDevice(int port, std::unique_ptr<PrinterChannel>& out) {
  // The port counts from 0 and the variables from 1: port 0 reads KVLPT1 and falls back to
  // /dev/lp0.
  std::string path = GetEnv(("KVLPT" + std::to_string(port + 1)).c_str());
  if (path.empty()) path = "/dev/lp" + std::to_string(port);
  return OpenPrinterDevice(path, out);
}

}  // namespace

std::vector<std::string> PrnSpoolerCommand() { return {"lp", "-t", "Kivra"}; }

int OpenPrinterOutput(std::string_view name, uint8_t destination, std::unique_ptr<PrinterChannel>& out) {
  // The caller's earlier channel is released before the next open, and the refusal of the console
  // below leaves out empty.
  out.reset();
  if (destination == kPrinterPrn) return StartPrinterSpooler(PrnSpoolerCommand(), out);
  std::optional<DosDevice> device = DeviceNamed(name);
  if (!device) return CreatePrinterFile(name, out);
  switch (*device) {
    case DosDevice::kPrn:
      return OpenUserDefined(out);
    case DosDevice::kLpt1:
    case DosDevice::kLpt2:
    case DosDevice::kLpt3:
      // The LPT enumerators must stay adjacent and in order, as the subtraction makes the port
      // number: LPT3 is 3 - 1 = 2.
      return OpenPortDevice(static_cast<int>(*device) - static_cast<int>(DosDevice::kLpt1), out);
    case DosDevice::kNul:
      return OpenPrinterDevice("/dev/null", out);
    case DosDevice::kCon:
      // The console is the program's own screen.
      return kDosAccessDenied;
  }
  return kDosAccessDenied;
}

PrinterDrivers LinuxPortDrivers() {
  // The drivers share the port's open output.
  auto channel = std::make_shared<std::unique_ptr<PrinterChannel>>();
  constexpr uint8_t kFailed = lpt_status::kIoError | lpt_status::kTimeOut;
  PrinterDrivers d;
  d.open = [channel](std::string_view name, uint8_t destination, int16_t&) {
    return static_cast<uint16_t>(OpenThroughPrinterOpener(name, destination, *channel));
  };
  d.write = [channel](uint8_t ch, int16_t) -> uint8_t {
    size_t written = 0;
    if (!*channel || (*channel)->Write(&ch, 1, written) != 0) return kFailed;
    return lpt_status::kReady;
  };
  d.status = [channel](int16_t) -> uint8_t {
    if (!*channel) return kFailed;
    return (*channel)->PortStatus().value_or(lpt_status::kReady);
  };
  d.init = [channel](int16_t) -> uint8_t {
    if (!*channel || (*channel)->Reset() != 0) return kFailed;
    return (*channel)->PortStatus().value_or(lpt_status::kReady);
  };
  d.close = [channel](int16_t) -> uint16_t {
    if (!*channel) return 0;
    int err = (*channel)->Close();
    // The channel goes even when Close reports an error, so a second close finds none and returns
    // 0.
    channel->reset();
    return static_cast<uint16_t>(err);
  };
  d.flush = [channel](int16_t) -> uint16_t {
    return *channel ? static_cast<uint16_t>((*channel)->Flush()) : kDosInvalidHandle;
  };
  d.mapper = [](PrinterOp op, uint16_t raw) -> std::optional<uint16_t> {
    switch (op) {
      case PrinterOp::kOpen:
      case PrinterOp::kClose:
      case PrinterOp::kFlush:
        return raw;
      case PrinterOp::kWrite:
        // Here raw is a status byte, not a DOS error as in the cases above, and either bit of
        // kFailed makes it a failed write.
        return (raw & kFailed) ? kDosWriteFailed : 0;
      case PrinterOp::kStatus:
      case PrinterOp::kInit:
        break;
    }
    return std::nullopt;  // the check mode judges the status byte
  };
  return d;
}

}  // namespace kv
