/*
 * Sends characters to a printer either through a channel opened by name (PrinterDevice) or through
 * driver procedures called with a port handle (BiosPrinter). Operations report through Record,
 * which keeps the raw result and lets the virtual MapStatus make the error code of it. ErrorCode
 * thus speaks of the last recorded operation, and a caller must read it before starting the next.
 * The factories construct first and open second; a failed open leaves its code in g_initError,
 * which both classes share.
 */
#include "frontend/printing/printer.h"

#include <vector>

#include "frontend/printing/printer_outputs.h"
#include "platform/dos/files.h"

namespace kv {

namespace {

// A successful open does not clear this, so it has meaning only after a factory has returned
// nullptr.
uint16_t g_initError = 0;
PrinterOpener g_opener;

// The check of the DOS device test for an output opened by name: not busy,
// paper, no I/O error, no time-out.
constexpr uint8_t kDeviceCheckMode = 1;

}  // namespace

uint16_t PrinterInitError() { return g_initError; }

void SetPrinterOpener(PrinterOpener opener) { g_opener = std::move(opener); }

int OpenThroughPrinterOpener(std::string_view name, uint8_t destination, std::unique_ptr<PrinterChannel>& out) {
  // The opener is looked up at each open, so it must be set before the printer is made.
  return g_opener ? g_opener(name, destination, out) : OpenPrinterOutput(name, destination, out);
}

uint16_t CheckPortStatus(uint8_t mode, uint8_t mask, uint8_t status) {
  using namespace lpt_status;
  bool ready;
  switch (mode) {
    case 0:
      ready = true;
      break;
    case 1:  // not busy, paper, no I/O error, no time-out
      // The exclusive-or turns the not-busy bit round, so that all four bits must be 0 for ready.
      // A status of 0 fails, because its not-busy bit is missing.
      ready = ((status ^ kNotBusy) & (kNotBusy | kOutOfPaper | kIoError | kTimeOut)) == 0;
      break;
    case 2:  // paper, no I/O error, no time-out
      ready = (status & (kOutOfPaper | kIoError | kTimeOut)) == 0;
      break;
    case 3:
      ready = (status & kNotBusy) && !(status & kOutOfPaper);
      break;
    case 4:
      // Every bit of mask must be set in status; a mask of 0 accepts any status.
      ready = (status & mask) == mask;
      break;
    default:
      return kUnknownCheckModeCode;
  }
  return ready ? 0 : kNotReadyCode;
}

// PrinterDevice

PrinterDevice::PrinterDevice(std::string_view name, uint8_t destination)
    : destination_(destination), deviceName_(name) {
  // Each byte stands for itself until the table is changed through TranslateTable.
  for (size_t i = 0; i < translate_.size(); ++i) translate_[i] = static_cast<uint8_t>(i);
}

PrinterDevice::~PrinterDevice() {
  // A BiosPrinter has closed itself and cleared open_ by now, so it is not closed twice.
  if (open_) PrinterDevice::Close();
}

std::unique_ptr<PrinterDevice> PrinterDevice::Make(std::string_view name, uint8_t destination) {
  return Opened(std::unique_ptr<PrinterDevice>(new PrinterDevice(name, destination)));
}

void PrinterDevice::NoteInitError(uint16_t error) { g_initError = error; }

void PrinterDevice::Record(PrinterOp op, uint16_t raw) {
  // The raw result is stored before it is judged. MapStatus is virtual, so a BiosPrinter applies
  // its mapper and check mode here.
  rawResult_ = raw;
  lastOperation_ = op;
  errorCode_ = MapStatus(op, raw);
}

void PrinterDevice::PutChar(uint8_t ch) {
  uint8_t out = Translate(ch);
  size_t written = 0;
  Record(PrinterOp::kWrite, channel_ ? channel_->Write(&out, 1, written) : kDosInvalidHandle);
}

void PrinterDevice::PutString(const uint8_t* chars, size_t count) {
  charsWritten_ = 0;
  // Nothing is recorded for an empty run: ErrorCode still holds the result of the operation
  // before.
  if (count == 0) return;
  // One write for the run: the bytes and the stop at the first failing one
  // are those of a write per character, without a system call each.
  std::vector<uint8_t> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = Translate(chars[i]);
  size_t written = 0;
  Record(PrinterOp::kWrite, channel_ ? channel_->Write(out.data(), count, written) : kDosInvalidHandle);
  // A write that fails part of the way leaves the number of bytes that the channel reported.
  charsWritten_ = written;
}

bool PrinterDevice::Open() {
  Record(PrinterOp::kOpen, static_cast<uint16_t>(OpenThroughPrinterOpener(deviceName_, destination_, channel_)));
  open_ = ErrorCode() == 0 && channel_ != nullptr;
  if (!open_) channel_.reset();
  return ErrorCode() == 0;
}

void PrinterDevice::Close() {
  // A second Close changes nothing, so the error of the first can still be read.
  if (!channel_) return;
  int err = channel_->Close();
  // The channel goes even when its close failed; later writes then record kDosInvalidHandle.
  channel_.reset();
  open_ = false;
  Record(PrinterOp::kClose, static_cast<uint16_t>(err));
}

uint16_t PrinterDevice::Ready() {
  bool ready = false;
  if (channel_) {
    std::optional<uint8_t> status = channel_->PortStatus();
    // An output without status lines (a file, a pipe, a USB printer) is ready.
    ready = !status || CheckPortStatus(kDeviceCheckMode, 0, *status) == 0;
  }
  // This replaces the error of an earlier write, so that error must be read before asking for
  // readiness.
  Record(PrinterOp::kStatus, ready ? 0 : 1);
  return ErrorCode();
}

void PrinterDevice::Flush() { Record(PrinterOp::kFlush, channel_ && channel_->Flush() == 0 ? 0 : 4); }

// BiosPrinter

BiosPrinter::BiosPrinter(std::string_view name, uint8_t destination, PrinterDrivers drivers)
    : PrinterDevice(name, destination), drivers_(std::move(drivers)), handle_(-1) {}

BiosPrinter::~BiosPrinter() {
  // Must happen here: drivers_ no longer exists when the base destructor runs.
  if (IsOpen()) BiosPrinter::Close();
}

std::unique_ptr<BiosPrinter> BiosPrinter::WithDrivers(std::string_view name, uint8_t destination,
                                                      PrinterDrivers drivers) {
  return Opened(std::unique_ptr<BiosPrinter>(new BiosPrinter(name, destination, std::move(drivers))));
}

std::unique_ptr<BiosPrinter> BiosPrinter::ForPort(uint8_t port) {
  std::string name = "LPT" + std::to_string(port + 1);
  std::unique_ptr<BiosPrinter> printer(new BiosPrinter(name, port, LinuxPortDrivers()));
  // Set before Opened, which passes the handle to the open driver. Port 0 has the name "LPT1" and
  // the handle 0.
  printer->handle_ = port;
  printer->checkMode_ = 1;
  printer->checkMask_ = lpt_status::kReady;
  return Opened(std::move(printer));
}

void BiosPrinter::PutChar(uint8_t ch) {
  // Not ready: nothing is written and the not-ready error stays.
  if (Ready() != 0) return;
  uint8_t out = Translate(ch);
  // Unless the mapper makes an error of it, the status byte returned by a write counts as no
  // error; the port is judged by the next Ready.
  Record(PrinterOp::kWrite, drivers_.write ? drivers_.write(out, handle_) : lpt_status::kReady);
}

void BiosPrinter::PutString(const uint8_t* chars, size_t count) {
  SetCharsWritten(0);
  for (size_t i = 0; i < count; ++i) {
    PutChar(chars[i]);
    // If the third character fails, CharsWritten stays at 2 and the rest is not tried.
    if (ErrorCode() != 0) return;
    SetCharsWritten(i + 1);
  }
}

bool BiosPrinter::Open() {
  Record(PrinterOp::kOpen, drivers_.open ? drivers_.open(DeviceName(), Destination(), handle_) : 0);
  SetOpen(ErrorCode() == 0);
  return ErrorCode() == 0;
}

void BiosPrinter::Close() {
  // The driver is called whether or not the port is open; the destructor tests IsOpen to avoid a
  // second call.
  Record(PrinterOp::kClose, drivers_.close ? drivers_.close(handle_) : 0);
  SetOpen(false);
}

uint16_t BiosPrinter::Ready() {
  Record(PrinterOp::kStatus, drivers_.status ? drivers_.status(handle_) : lpt_status::kReady);
  return ErrorCode();
}

void BiosPrinter::Init() { Record(PrinterOp::kInit, drivers_.init ? drivers_.init(handle_) : lpt_status::kReady); }

void BiosPrinter::Flush() { Record(PrinterOp::kFlush, drivers_.flush ? drivers_.flush(handle_) : 0); }

uint16_t BiosPrinter::MapStatus(PrinterOp op, uint16_t raw) {
  if (drivers_.mapper) {
    // The mapper has the first word: a 0 from it means no error and skips the check mode, while an
    // empty answer falls through to the rules below.
    if (std::optional<uint16_t> error = drivers_.mapper(op, raw)) return *error;
  }
  if (op != PrinterOp::kStatus) return 0;
  return CheckPortStatus(checkMode_, checkMask_, static_cast<uint8_t>(raw));
}

}  // namespace kv
