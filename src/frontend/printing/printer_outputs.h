#pragma once
// The Linux destinations behind the printer objects:
// - LPT1..LPT3: the device (or file) that KVLPT1..KVLPT3 name, by default
//   /dev/lp0../dev/lp2;
// - PRN: the system spooler, "lp -t Kivra", fed through a pipe;
// - User Defined (the name "PRN"): KVPRN, a device under /dev/ or a spooler
//   command line split at blanks (no shell); unset, as PRN;
// - Disk File: the path typed, created anew. The DOS device names PRN,
//   LPT1..LPT3, NUL and CON (in any case, with or without a ":") are the
//   devices, never files in the current directory.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/printing/printer.h"
#include "platform/printer/channel.h"

namespace kv {

// The spooler of PRN with its fixed arguments.
std::vector<std::string> PrnSpoolerCommand();

// The output of a PrinterDevice (and of the port drivers) by name and
// destination; the DOS error of the open.
int OpenPrinterOutput(std::string_view name, uint8_t destination, std::unique_ptr<PrinterChannel>& out);

// The drivers of BiosPrinter::ForPort: the device is opened through the
// printer opener by the port's name; its status lines give the status byte
// (an output without them is ready); a failed write answers I/O error and
// time-out, which the mapper makes a write error like a failed open or close.
PrinterDrivers LinuxPortDrivers();

}  // namespace kv
