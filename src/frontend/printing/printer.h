#pragma once
// The printer objects. PrinterDevice writes to an output reached by name
// (the spooler, a file, a device); BiosPrinter drives a printer port through
// six driver procedures and judges the port's status byte by a check mode.
// Both pass every character through a 256-byte translation table. Each
// operation records its result: the raw result, the operation, and the
// error that MapStatus makes of them (0 = none).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/printer/channel.h"

namespace kv {

// Destinations: the configuration's PrinterPort.
inline constexpr uint8_t kPrinterLpt1 = 0;  // LPT1..LPT3 are 0..2
inline constexpr uint8_t kPrinterLpt2 = 1;
inline constexpr uint8_t kPrinterLpt3 = 2;
inline constexpr uint8_t kPrinterPrn = 3;
inline constexpr uint8_t kPrinterDiskFile = 4;
inline constexpr uint8_t kPrinterUserDefined = 5;

// The error of a port that the check mode finds not ready, and of a check
// mode that does not exist.
inline constexpr uint16_t kNotReadyCode = 152;
inline constexpr uint16_t kUnknownCheckModeCode = 255;

enum class PrinterOp : uint8_t { kOpen = 0, kWrite = 1, kClose = 2, kFlush = 3, kStatus = 4, kInit = 5 };

// The error of the last Open that failed while a printer was being made.
uint16_t PrinterInitError();

// How a PrinterDevice (and the Linux port drivers) reach an output, by name
// and destination; returns the DOS error of the open.
using PrinterOpener =
    std::function<int(std::string_view name, uint8_t destination, std::unique_ptr<PrinterChannel>& out)>;
// Empty: the Linux destinations (OpenPrinterOutput). Tests put fakes here.
void SetPrinterOpener(PrinterOpener opener);
int OpenThroughPrinterOpener(std::string_view name, uint8_t destination, std::unique_ptr<PrinterChannel>& out);

class PrinterDevice {
 public:
  // Made and opened; nullptr with PrinterInitError set when Open fails.
  static std::unique_ptr<PrinterDevice> Make(std::string_view name, uint8_t destination);
  // Done: closes what is still open.
  virtual ~PrinterDevice();
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  virtual void PutChar(uint8_t ch);
  // CharsWritten counts the characters that went out before an error.
  virtual void PutString(const uint8_t* chars, size_t count);
  void PutString(std::string_view text) {
    PutString(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  virtual bool Open();
  // Ends the output; ErrorCode then tells whether it took everything (a
  // spooler's exit status, a file's delayed write error).
  virtual void Close();
  // 0 when ready, else the error.
  virtual uint16_t Ready();
  virtual void Init() {}
  virtual void Flush();
  virtual uint16_t MapStatus(PrinterOp op, uint16_t raw) { (void)op; return raw; }
  virtual uint8_t Translate(uint8_t ch) const { return translate_[ch]; }

  uint8_t Destination() const { return destination_; }
  uint16_t ErrorCode() const { return errorCode_; }
  uint16_t RawResult() const { return rawResult_; }
  size_t CharsWritten() const { return charsWritten_; }
  PrinterOp LastOperation() const { return lastOperation_; }
  const std::string& DeviceName() const { return deviceName_; }
  std::array<uint8_t, 256>& TranslateTable() { return translate_; }
  bool IsOpen() const { return open_; }

 protected:
  PrinterDevice(std::string_view name, uint8_t destination);
  // The factories' common end: Open, or nullptr with PrinterInitError.
  template <class T>
  static std::unique_ptr<T> Opened(std::unique_ptr<T> printer) {
    if (printer->Open()) return printer;
    NoteInitError(printer->ErrorCode());
    return nullptr;
  }
  static void NoteInitError(uint16_t error);
  void Record(PrinterOp op, uint16_t raw);
  void SetOpen(bool open) { open_ = open; }
  void SetCharsWritten(size_t n) { charsWritten_ = n; }

 private:
  uint8_t destination_;
  uint16_t errorCode_ = 0;
  uint16_t rawResult_ = 0;
  size_t charsWritten_ = 0;
  PrinterOp lastOperation_ = PrinterOp::kOpen;
  std::array<uint8_t, 256> translate_;
  std::string deviceName_;
  std::unique_ptr<PrinterChannel> channel_;
  bool open_ = false;
};

// The six driver procedures of a BiosPrinter and its optional status mapper.
// A procedure left empty answers as a port with nothing wrong: status and
// init give 90h, the others 0.
struct PrinterDrivers {
  std::function<uint8_t(uint8_t ch, int16_t port)> write;  // the status byte
  std::function<uint16_t(std::string_view name, uint8_t destination, int16_t& handle)> open;
  std::function<uint16_t(int16_t handle)> close;
  std::function<uint8_t(int16_t handle)> status;
  std::function<uint8_t(int16_t handle)> init;
  std::function<uint16_t(int16_t handle)> flush;
  // The error an operation's raw result stands for; nothing leaves it to
  // the check mode.
  std::function<std::optional<uint16_t>(PrinterOp op, uint16_t raw)> mapper;
};

class BiosPrinter : public PrinterDevice {
 public:
  static std::unique_ptr<BiosPrinter> WithDrivers(std::string_view name, uint8_t destination,
                                                  PrinterDrivers drivers);
  // LPT1..LPT3 (port 0..2): check mode 1, mask 90h, the Linux port drivers
  // over the device that KVLPT1..KVLPT3 name (printer_outputs.h).
  static std::unique_ptr<BiosPrinter> ForPort(uint8_t port);
  ~BiosPrinter() override;

  // Writes only while the port is ready: each character tests it first.
  void PutChar(uint8_t ch) override;
  void PutString(const uint8_t* chars, size_t count) override;
  using PrinterDevice::PutString;
  bool Open() override;
  void Close() override;
  uint16_t Ready() override;
  void Init() override;
  void Flush() override;
  uint16_t MapStatus(PrinterOp op, uint16_t raw) override;

  int16_t Handle() const { return handle_; }
  uint8_t CheckMode() const { return checkMode_; }
  void SetCheckMode(uint8_t mode) { checkMode_ = mode; }
  uint8_t CheckMask() const { return checkMask_; }
  void SetCheckMask(uint8_t mask) { checkMask_ = mask; }

 private:
  BiosPrinter(std::string_view name, uint8_t destination, PrinterDrivers drivers);

  PrinterDrivers drivers_;
  int16_t handle_;
  uint8_t checkMode_ = 1;
  uint8_t checkMask_ = lpt_status::kReady;
};

// Whether a status byte is ready by a check mode (0 when ready).
uint16_t CheckPortStatus(uint8_t mode, uint8_t mask, uint8_t status);

}  // namespace kv
