/*
 * Composes the activity log's lines and appends them to the current month's file. The Log
 * functions only build text, mostly behind a sign that tells the kind of line, and hand it to
 * WriteActivityLog, which alone opens, writes and closes the file. The file name is worked out
 * anew for each line, so a session that runs past the end of a month continues in the next file.
 * The DOS error goes back to the caller unchanged, and nothing is retried.
 */
#include "session/activity_log.h"

#include <cctype>
#include <cstdio>

#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "shared/dates.h"

namespace kv {

namespace {

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string Two(int n) {
  char buf[8];
  // The remainder keeps the last two digits: 1993 gives "93", 7 gives "07".
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

std::string PadRight(std::string_view text, size_t width) {
  std::string s(text);
  // A text longer than the width is kept whole, so what follows it shifts right instead of the
  // text being cut.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

uint16_t WriteLineTo(ByteFile& f, std::string_view line) {
  std::string out(line);
  out += "\r\n";
  return static_cast<uint16_t>(f.Write(out.data(), out.size()));
}

}  // namespace

std::string ActivityLogName() {
  DosDate d = TheClock().Date();
  // The month counts from 1 and the table from 0, so month 1 picks "JAN"; a month outside 1 to 12
  // would read past the table.
  return std::string(kMonths[d.month - 1]) + "-" + Two(d.year) + ".LOG";
}

uint16_t WriteActivityLog(std::string_view line) {
  std::string name = ActivityLogName();
  ByteFile f;
  int err = f.Open(ResolveDosName(name), true);
  if (err == 0) {
    // Moves behind the existing lines; without it the new line would overwrite the start of the
    // log.
    err = f.Seek(f.Size());
  } else if (err == kDosFileNotFound) {
    // Only a missing log is created: any other refusal must not wipe a
    // month of history.
    err = f.Create(name);
    if (err == 0) {
      err = WriteLineTo(f, "; New log file started " + DateString() + " " + TimeString());
      if (err != 0) {
        // When even the opening line cannot be written, the caller's line is not tried and the
        // file is closed before leaving.
        f.Close();
        return static_cast<uint16_t>(err);
      }
    }
  }
  if (err != 0) return static_cast<uint16_t>(err);
  err = WriteLineTo(f, line);
  // The file is closed even after a failed write. The write's error, being the earlier one, takes
  // precedence over an error from closing.
  int closeErr = f.Close();
  return static_cast<uint16_t>(err != 0 ? err : closeErr);
}

std::string ElapsedText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  // Example: 90061 seconds leave 3661 after the whole day is taken off, which gives "01:01:01".
  // Negative values have already become zero.
  seconds %= 86400;
  return Two(static_cast<int>(seconds / 3600)) + ":" + Two(static_cast<int>(seconds / 60 % 60)) + ":" +
         Two(static_cast<int>(seconds % 60));
}

std::string SessionStartText(int hostPosition, std::string_view hostName, std::string_view modeWord) {
  // The leading CR LF puts an empty line before each session. The date is filled to ten columns
  // and the time follows with no separator of its own.
  return "\r\n$ON - (" + std::to_string(hostPosition) + ") " + std::string(hostName) + " - " +
         std::string(modeWord) + " " + PadRight(DateString(), 10) + TimeString();
}

std::string StepTimeText(std::string_view name, int64_t seconds) {
  // A four-letter name gets 16 blanks, so the time starts in column 22; a name over 20 characters
  // pushes it further right.
  return " " + PadRight(name, 20) + ElapsedText(seconds);
}

uint16_t LogSessionStart(int hostPosition, std::string_view hostName, std::string_view modeWord) {
  return WriteActivityLog(SessionStartText(hostPosition, hostName, modeWord));
}

uint16_t LogSystemLine(std::string_view systemText) { return WriteActivityLog("#" + std::string(systemText)); }

uint16_t LogStepTime(std::string_view name, int64_t seconds) {
  return WriteActivityLog(StepTimeText(name, seconds));
}

uint16_t LogScriptProcessing(int64_t seconds) {
  return WriteActivityLog("@ScriptProcessing " + ElapsedText(seconds));
}

uint16_t LogManualTerminal(int64_t seconds) { return WriteActivityLog("@ManualTerminal " + ElapsedText(seconds)); }

uint16_t LogTransfer(std::string_view directionWord, std::string_view fileName, bool ok,
                     std::string_view failureText) {
  std::string name(fileName);
  // toupper is undefined for negative values, so a byte above 127 must pass through unsigned char
  // first.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string line = "~" + std::string(directionWord) + " " + name;
  // failureText is used only when ok is false.
  line += ok ? std::string(" Successful") : " Failed: " + std::string(failureText);
  return WriteActivityLog(line);
}

uint16_t LogSessionOff(std::string_view stats) { return WriteActivityLog("!OFF - " + std::string(stats)); }

uint16_t LogSessionAborted(AbortReason reason, std::string_view stats) {
  const char* why = reason == AbortReason::CarrierDropped ? "Carrier dropped"
                    : reason == AbortReason::UserAbort    ? "User abort"
                                                          : "Timeout";
  return WriteActivityLog("!Session ABORTED (" + std::string(why) + ") - " + std::string(stats));
}

uint16_t LogSessionStopped() { return WriteActivityLog("|Session STOPPED (manual terminal)"); }

uint16_t LogSessionTerminated(std::string_view stats, int32_t cps) {
  return WriteActivityLog("!Session TERMINATED - " + std::string(stats) + ", " + std::to_string(cps) + " cps");
}

uint16_t LogCaptureFailed(std::string_view captureName, int dosError) {
  return WriteActivityLog("*Capture FAILED - Error " + std::to_string(dosError) + " writing " +
                          std::string(captureName));
}

uint16_t LogSendDropped(int64_t count) {
  return WriteActivityLog("*Send TIMED OUT - " + std::to_string(count) + " character(s) not sent");
}

}  // namespace kv
