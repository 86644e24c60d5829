#pragma once
// The monthly activity log: one line per session start, step, transfer,
// abort and session end, in a file named after the month (JAN-93.LOG) in the
// current directory. The file is opened for one line at a time.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// "MMM-YY.LOG" for today, upper case.
std::string ActivityLogName();

// Appends one line (CR LF added). Creates the file, with its opening line,
// only when it does not exist yet. Returns the DOS error (0 = written).
uint16_t WriteActivityLog(std::string_view line);

// Elapsed whole seconds in the "hh:mm:ss" picture; a day or more starts
// again at zero hours.
std::string ElapsedText(int64_t seconds);

// Why a session was aborted; each has its own words in the log.
enum class AbortReason { CarrierDropped, UserAbort, Timeout };

// Each line the program writes, one function per format. `stats` is the
// session statistics text.
uint16_t LogSessionStart(int hostPosition, std::string_view hostName, std::string_view modeWord);
uint16_t LogSystemLine(std::string_view systemText);
uint16_t LogStepTime(std::string_view name, int64_t seconds);  // a forum visit, CISMAIL
uint16_t LogScriptProcessing(int64_t seconds);
uint16_t LogManualTerminal(int64_t seconds);
uint16_t LogTransfer(std::string_view directionWord, std::string_view fileName, bool ok,
                     std::string_view failureText);
uint16_t LogSessionOff(std::string_view stats);
uint16_t LogSessionAborted(AbortReason reason, std::string_view stats);
uint16_t LogSessionStopped();
uint16_t LogSessionTerminated(std::string_view stats, int32_t cps);
// Text that was meant for a capture file and could not be written.
uint16_t LogCaptureFailed(std::string_view captureName, int dosError);
// Characters of one send that the port would not take in time.
uint16_t LogSendDropped(int64_t count);

// The texts themselves, for callers that compose or compare them.
std::string SessionStartText(int hostPosition, std::string_view hostName, std::string_view modeWord);
std::string StepTimeText(std::string_view name, int64_t seconds);

}  // namespace kv
