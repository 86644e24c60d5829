#pragma once
// Printing a text on the configured destination.

#include <string_view>

namespace kv {

inline constexpr std::string_view kPrintFilePrompt = "PRN File:";
inline constexpr std::string_view kPrinterNotReady =
    "Printer not ready - prepare printer and press <Enter>, or <ESC> to abort";
inline constexpr std::string_view kPrintingProgress = "Printing...";
inline constexpr std::string_view kPrintOutputError = "Error outputting to printer";

// Opens the printer of the configuration's PrinterPort (a Disk File asks
// for its name), waits while it is not ready until the user gives up, and
// sends the set-up text, the text, a form feed and the reset text (a Disk
// File gets neither set-up nor reset). A job that does not reach its output
// whole, up to the output's close, is reported; there is no result.
void PrintText(std::string_view text);

}  // namespace kv
