#pragma once
// Printer outputs on Linux: a parallel or USB printer device, a file, or the
// standard input of a spooler program. Every call that can fail returns a
// DOS-style error number (0 for success).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The status byte of the BIOS printer service.
namespace lpt_status {
inline constexpr uint8_t kNotBusy = 0x80;
inline constexpr uint8_t kAcknowledge = 0x40;
inline constexpr uint8_t kOutOfPaper = 0x20;
inline constexpr uint8_t kSelected = 0x10;
inline constexpr uint8_t kIoError = 0x08;
inline constexpr uint8_t kTimeOut = 0x01;
// What an output without port status lines reports: ready.
inline constexpr uint8_t kReady = kNotBusy | kSelected;
}  // namespace lpt_status

// The parallel port's status register, as the kernel's status ioctl gives
// it, turned into the BIOS byte: the acknowledge and error lines are active
// low on the port and set bits in the BIOS byte; bits 0-2 are 0.
uint8_t BiosStatusFromPort(int portStatus);

class PrinterChannel {
 public:
  virtual ~PrinterChannel() = default;
  // Writes all n bytes; written counts those that went out. A write that
  // fails, or that cannot go on after a short write, is an error (101 for a
  // full disk, a broken pipe or a device error).
  virtual int Write(const uint8_t* data, size_t n, size_t& written) = 0;
  // The port's status as the BIOS status byte, or nothing when the output
  // has no status lines to ask (a USB printer, a file, a pipe).
  virtual std::optional<uint8_t> PortStatus() { return std::nullopt; }
  // Pulses the port's init line, where there is a port.
  virtual int Reset() { return 0; }
  // Commits what was written to the disk (files only).
  virtual int Flush() { return 0; }
  // Ends the output; a spooler's result is its exit status (128 + the
  // signal when a signal ended it). A second Close returns 0.
  virtual int Close() = 0;
};

// An existing device or file opened for writing; a file gets each job
// appended. Nothing is created.
int OpenPrinterDevice(std::string_view path, std::unique_ptr<PrinterChannel>& out);
// A file created anew: an existing file of that name (in any letter case)
// is emptied.
int CreatePrinterFile(std::string_view path, std::unique_ptr<PrinterChannel>& out);
// Starts argv[0] (found in PATH unless it holds a "/") with argv and no
// shell; what is written reaches its standard input, its standard output and
// error go to /dev/null. Closing the channel waits for it to end.
int StartPrinterSpooler(const std::vector<std::string>& argv, std::unique_ptr<PrinterChannel>& out);

}  // namespace kv
