/*
 * Checks the two printer classes beneath a print job: BiosPrinter, which works through replaceable
 * driver functions, and PrinterDevice, which writes to an output that is faked here. Both come
 * from factory functions that return null when the open fails and leave the reason in
 * PrinterInitError. On a printer that was made, failures are read from ErrorCode, with
 * LastOperation naming the step, while Ready returns its verdict directly. Destroying a printer
 * closes it unless Close was called before.
 */
#include "frontend/printing/printer.h"

#include <gtest/gtest.h>

#include <vector>

#include "frontend/printing/fake_output.h"

namespace kv {
namespace {

using testutil::FakePrinterOutput;

// Drivers over a status script (one byte per status call, the last one
// repeating) that collect what the port was given.
struct FakePort {
  // 90h is the BIOS status of a port that is not busy and has its printer selected. The list needs
  // at least one byte.
  std::vector<uint8_t> statuses{0x90};
  size_t statusCalls = 0;
  std::string written;
  int closes = 0;

  // The functions keep a pointer to this FakePort, so it must outlive the printer, whose
  // destruction still calls close. Declaring the port before the printer gives that order. Open
  // and mapper stay unset, and the printer does without them.
  PrinterDrivers Drivers() {
    PrinterDrivers d;
    // The index stops at the last entry: with two statuses, the calls read entries 0, 1, 1 and so
    // on.
    d.status = [this](int16_t) { return statuses[std::min(statusCalls++, statuses.size() - 1)]; };
    d.write = [this](uint8_t ch, int16_t) -> uint8_t {
      written += static_cast<char>(ch);
      return 0x90;
    };
    d.close = [this](int16_t) -> uint16_t {
      ++closes;
      return 0;
    };
    return d;
  }
};

// The bits that matter are 80h not busy, 20h out of paper, 08h I/O error and 01h time-out. Mode 1
// wants 80h set and the other three clear; mode 2 drops the demand for 80h. Mode 3 wants 80h and
// refuses 20h but lets 08h pass, so 88h is ready and B0h is not. Modes outside 0 to 4 give 255
// whatever the status.
TEST(BiosPrinter, CheckModesJudgeTheStatusByte) {
  struct Case {
    // The mask counts in mode 4, where all its bits must be set in the status: D8h & 90h is 90h,
    // so ready, but 80h & 90h is 80h, so error 152.
    uint8_t mode, mask, status;
    uint16_t error;
  } cases[] = {
      {0, 0, 0x00, 0},   {0, 0, 0x29, 0},                                           // never asks
      {1, 0, 0x90, 0},   {1, 0, 0xD0, 0},   {1, 0, 0x80, 0},                        // not busy, all well
      {1, 0, 0x10, 152}, {1, 0, 0xB0, 152}, {1, 0, 0x98, 152}, {1, 0, 0x91, 152},  // busy, paper, error, time-out
      {2, 0, 0x10, 0},   {2, 0, 0x30, 152}, {2, 0, 0x18, 152}, {2, 0, 0x11, 152},  // busy is fine
      {3, 0, 0x80, 0},   {3, 0, 0x88, 0},   {3, 0, 0x00, 152}, {3, 0, 0xB0, 152},
      {4, 0, 0x00, 0},   {4, 0x90, 0x90, 0}, {4, 0x90, 0xD8, 0}, {4, 0x90, 0x80, 152},
      {5, 0, 0x90, 255}, {0xFF, 0, 0x90, 255},
  };
  for (const auto& c : cases) {
    FakePort port;
    port.statuses = {c.status};
    auto printer = BiosPrinter::WithDrivers("LPT1", 0, port.Drivers());
    ASSERT_NE(printer, nullptr);
    printer->SetCheckMode(c.mode);
    printer->SetCheckMask(c.mask);
    EXPECT_EQ(printer->Ready(), c.error) << int(c.mode) << " " << std::hex << int(c.status);
    // The status byte is kept as the port gave it, apart from the error code derived from it.
    EXPECT_EQ(printer->RawResult(), c.status);
    EXPECT_EQ(printer->LastOperation(), PrinterOp::kStatus);
  }
}

TEST(BiosPrinter, EachCharacterWaitsForAReadyPort) {
  struct Case {
    // One status is read before each character and none while the printer is made: three times 90h
    // lets "abc" out, and the fourth status decides about d.
    std::vector<uint8_t> statuses;
    std::string written;
    uint16_t error;
  } cases[] = {
      {{0x90}, "abcdef", 0},
      {{0x10}, "", 152},                          // not ready from the start: nothing goes out
      {{0x90, 0x90, 0x90, 0x10}, "abc", 152},     // busy before the fourth
      {{0x90, 0x90, 0x90, 0x10, 0x90}, "abc", 152},  // the string stops; it does not wait
  };
  for (const auto& c : cases) {
    FakePort port;
    port.statuses = c.statuses;
    auto printer = BiosPrinter::WithDrivers("LPT1", 0, port.Drivers());
    printer->PutString("abcdef");
    EXPECT_EQ(port.written, c.written);
    EXPECT_EQ(printer->CharsWritten(), c.written.size());
    EXPECT_EQ(printer->ErrorCode(), c.error);
  }
}

TEST(BiosPrinter, DriversMakeTheOpenAndTheMapperTheErrors) {
  FakePort port;
  PrinterDrivers d = port.Drivers();
  // The DOS port's open answers a status byte, which is no error.
  d.open = [](std::string_view name, uint8_t destination, int16_t& handle) -> uint16_t {
    EXPECT_EQ(name, "LPT2");
    EXPECT_EQ(destination, 1);
    // The handle chosen by the driver is the one the printer reports afterwards.
    handle = 1;
    return 0x90;
  };
  auto printer = BiosPrinter::WithDrivers("LPT2", 1, d);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->Handle(), 1);
  printer.reset();
  EXPECT_EQ(port.closes, 1);  // Done closes

  // A mapper's answer stands; its nothing leaves the status to the check mode.
  d.open = [](std::string_view, uint8_t, int16_t&) -> uint16_t { return 2; };
  // For the open, the raw 2 becomes the error and no printer is made. For a status, nullopt hands
  // the byte to the check mode, which refuses 10h as busy.
  d.mapper = [](PrinterOp op, uint16_t raw) -> std::optional<uint16_t> {
    if (op == PrinterOp::kOpen) return raw;
    return std::nullopt;
  };
  EXPECT_EQ(BiosPrinter::WithDrivers("LPT2", 1, d), nullptr);
  EXPECT_EQ(PrinterInitError(), 2);
  // Without an open function there is nothing to fail, so the same mapper now lets the printer be
  // made.
  d.open = nullptr;
  // Takes effect although d was filled earlier, because its status function reads the port's list
  // at call time.
  port.statuses = {0x10};
  auto mapped = BiosPrinter::WithDrivers("LPT2", 1, d);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(mapped->Ready(), kNotReadyCode);
}

TEST(PrinterDevice, WritesStopAtTheFirstFailingCharacter) {
  FakePrinterOutput out;
  out->acceptLimit = 3;
  auto printer = PrinterDevice::Make("PRN", kPrinterUserDefined);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(out->openedName, "PRN");
  EXPECT_EQ(out->openedDestination, kPrinterUserDefined);
  printer->PutString("abcdef");
  EXPECT_EQ(out->bytes, "abc");
  EXPECT_EQ(printer->CharsWritten(), 3u);
  EXPECT_EQ(printer->ErrorCode(), kDosWriteFailed);
  EXPECT_EQ(printer->LastOperation(), PrinterOp::kWrite);
  // A write after a failure reports the error afresh and adds nothing to the output.
  printer->PutChar('g');
  EXPECT_EQ(printer->ErrorCode(), kDosWriteFailed);
  EXPECT_EQ(out->bytes, "abc");
}

TEST(PrinterDevice, ReadyFollowsTheStatusLinesWhereThereAreAny) {
  // An empty list stands for an output without status lines, which counts as ready. A refusal is a
  // plain 1 here, not the 152 of BiosPrinter.
  struct Case {
    std::vector<uint8_t> statuses;
    uint16_t ready;
  } cases[] = {{{}, 0}, {{0x90}, 0}, {{0x10}, 1}, {{0xB0}, 1}, {{0x98}, 1}};
  for (const auto& c : cases) {
    FakePrinterOutput out;
    out->statuses = c.statuses;
    auto printer = PrinterDevice::Make("LPT1", kPrinterDiskFile);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->Ready(), c.ready);
    printer->Close();
    EXPECT_EQ(printer->Ready(), 1);  // nothing to print on after the close
  }
}

TEST(PrinterDevice, CloseResultIsKeptAndDoneClosesOnce) {
  FakePrinterOutput out;
  // What the output answers at the close becomes the error code, and the destructor must not close
  // a second time.
  out->closeResult = 7;
  auto printer = PrinterDevice::Make("PRN", kPrinterPrn);
  printer->Close();
  EXPECT_EQ(printer->ErrorCode(), 7);
  EXPECT_EQ(printer->LastOperation(), PrinterOp::kClose);
  printer.reset();
  EXPECT_EQ(out->closes, 1);

  out->openError = 5;
  EXPECT_EQ(PrinterDevice::Make("x", kPrinterDiskFile), nullptr);
  EXPECT_EQ(PrinterInitError(), 5);
  // Still 1: an output that failed to open is not closed.
  EXPECT_EQ(out->closes, 1);
}

TEST(Printers, TranslateEveryCharacterOnTheWayOut) {
  FakePrinterOutput out;
  auto device = PrinterDevice::Make("PRN", kPrinterPrn);
  device->TranslateTable()['a'] = 'A';
  // Shows that the table is applied once: 84h becomes a and does not go on to A. The four
  // characters a, b, 84h, a therefore come out as AbaA.
  device->TranslateTable()[0x84] = 'a';
  device->PutString("ab\x84");
  device->PutChar('a');
  EXPECT_EQ(out->bytes, "AbaA");

  FakePort port;
  auto bios = BiosPrinter::WithDrivers("LPT1", 0, port.Drivers());
  bios->TranslateTable()['b'] = 'B';
  bios->PutString("abc");
  EXPECT_EQ(port.written, "aBc");
}

TEST(BiosPrinter, LinuxPortReachesItsDeviceByName) {
  struct Case {
    std::vector<uint8_t> statuses;
    uint16_t ready;
  } cases[] = {{{}, 0}, {{0x90}, 0}, {{0x10}, kNotReadyCode}};
  for (const auto& c : cases) {
    FakePrinterOutput out;
    out->statuses = c.statuses;
    // Ports count from 0, so port 2 is LPT3. An output without status lines is taken as ready even
    // in check mode 1.
    auto printer = BiosPrinter::ForPort(2);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(out->openedName, "LPT3");
    EXPECT_EQ(out->openedDestination, 2);
    EXPECT_EQ(printer->Handle(), 2);
    EXPECT_EQ(printer->CheckMode(), 1);
    EXPECT_EQ(printer->CheckMask(), 0x90);
    EXPECT_EQ(printer->Ready(), c.ready);
  }
}

TEST(BiosPrinter, LinuxPortFailuresAreErrors) {
  FakePrinterOutput out;
  out->openError = 2;
  EXPECT_EQ(BiosPrinter::ForPort(0), nullptr);
  EXPECT_EQ(PrinterInitError(), 2);

  // The fake is set to open again; from here it takes two bytes and fails on the third.
  out->openError = 0;
  out->acceptLimit = 2;
  auto printer = BiosPrinter::ForPort(0);
  ASSERT_NE(printer, nullptr);
  printer->PutString("abcd");
  EXPECT_EQ(out->bytes, "ab");
  EXPECT_EQ(printer->CharsWritten(), 2u);
  EXPECT_EQ(printer->ErrorCode(), kDosWriteFailed);
  // The failed write answered I/O error and time-out.
  EXPECT_EQ(printer->RawResult(), 0x09);

  // The close result replaces the earlier write error. The single close counted below also shows
  // that the failed open was not followed by one.
  out->closeResult = 101;
  printer->Close();
  EXPECT_EQ(printer->ErrorCode(), 101);
  printer.reset();
  EXPECT_EQ(out->closes, 1);
}

}  // namespace
}  // namespace kv
