#include "frontend/printing/print_text.h"

#include <memory>
#include <string>

#include "frontend/printing/printer.h"
#include "platform/kit/keywait.h"
#include "platform/screen/key_codes.h"
#include "shared/config/config.h"
#include "shared/ui/messages.h"
#include "shared/ui/questions.h"

namespace kv {

namespace {

constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kFileNameLength = 80;

std::unique_ptr<PrinterDevice> MakePrinter(uint8_t destination, bool& cancelled) {
  cancelled = false;
  if (destination <= kPrinterLpt3) {
    std::unique_ptr<BiosPrinter> port = BiosPrinter::ForPort(destination);
    if (port) {
      port->SetCheckMode(Config().PrinterCheck());
      port->SetCheckMask(0);
    }
    return port;
  }
  std::string name = "PRN";
  if (destination == kPrinterDiskFile) {
    if (!InputLine(kPrintFilePrompt, true, true, kFileNameLength, name) || name.empty()) {
      cancelled = true;
      return nullptr;
    }
  }
  return PrinterDevice::Make(name, destination);
}

// Asks until the printer is ready; false when the user gives up.
bool WaitUntilReady(PrinterDevice& printer) {
  while (printer.Ready() != 0) {
    OpenMessageBox(kPrinterNotReady, false);
    uint16_t key = WaitForKeyOrClick();
    CloseMessageBox();
    // 0: no key will ever come (a key script ran out), which gives up too.
    if (key == 0 || KeyChar(key) == 0x1B) return false;
  }
  return true;
}

// A step went through when nothing failed while writing and the printer is
// still ready after it.
bool StepDone(PrinterDevice& printer) { return printer.ErrorCode() == 0 && printer.Ready() == 0; }

}  // namespace

void PrintText(std::string_view text) {
  const uint8_t destination = Config().PrinterPort();
  bool cancelled = false;
  std::unique_ptr<PrinterDevice> printer = MakePrinter(destination, cancelled);
  if (cancelled) return;
  if (!printer) {
    ShowMessage("Error " + std::to_string(PrinterInitError() % 10000) + " initializing printer");
    return;
  }
  if (!WaitUntilReady(*printer)) return;

  OpenProgressBox(kPrintingProgress, false);
  const bool withSetupAndReset = destination != kPrinterDiskFile;
  const std::string setup = Config().PrinterSetup();
  const std::string reset = Config().PrinterReset();
  bool ok = true;
  if (withSetupAndReset && !setup.empty()) {
    printer->PutString(setup);
    ok = StepDone(*printer);
  }
  if (ok) {
    printer->PutString(text);
    ok = StepDone(*printer);
  }
  if (ok && Config().FormFeedAfter()) {
    printer->PutChar(kFormFeed);
    ok = StepDone(*printer);
  }
  if (ok && withSetupAndReset && !reset.empty()) {
    printer->PutString(reset);
    ok = StepDone(*printer);
  }
  // The close is where a spooler says whether it took the job.
  printer->Close();
  if (ok) ok = printer->ErrorCode() == 0;
  CloseProgressBox();
  printer.reset();
  if (!ok) ShowMessage(kPrintOutputError);
}

}  // namespace kv
