#pragma once
// SESSION.LOG (every received character) and the capture file (received
// text cleaned into lines). Both write through a 4096-byte buffer of their
// own; at most one capture file is open at a time.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/files.h"

namespace kv {

// How the session engine reports an error to the user: a code (DOS errors
// and comms status codes carry 10000 above their base) and a text.
using SessionErrorProc = std::function<void(uint16_t code, std::string_view text)>;

// A file written through a fixed buffer that goes to disk when it is full,
// at Flush and at Close.
class BufferedWriter {
 public:
  static constexpr size_t kBufferSize = 4096;

  BufferedWriter();
  ~BufferedWriter();
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  int Create(std::string_view path);
  // Appends to an existing file (found case-insensitively); creates it only
  // when it is missing.
  int Append(std::string_view path);
  int Write(std::string_view data);  // DOS error of a flush it caused
  // One byte into the buffer when that needs no write to disk (inline: the
  // session log takes every received character); false, with nothing done,
  // when it would (Write then).
  bool PutBuffered(char c) {
    if (used_ + 1 >= kBufferSize || !IsOpen()) return false;
    buffer_[used_++] = c;
    return true;
  }
  int Flush();
  int Close();                       // flushes first; the first error met
  bool IsOpen() const { return file_.IsOpen(); }
  // Bytes in the file including those still in the buffer.
  int64_t Length();

 private:
  ByteFile file_;
  std::vector<char> buffer_;
  size_t used_ = 0;
};

class SessionLog {
 public:
  static constexpr const char* kFileName = "SESSION.LOG";

  // fresh: start the file anew; else append to it (creating it when missing).
  // A failure is reported through `report` and leaves the log closed.
  bool Open(bool fresh, const SessionErrorProc& report, std::string_view path = kFileName);
  void LogChar(char c, const SessionErrorProc& report);
  // LogChar of a byte that fits the buffer; false, with nothing done, when
  // the log is closed or the byte needs LogChar (which may fail and report).
  bool LogBuffered(char c) { return open_ && file_.PutBuffered(c); }
  // Flushes and closes; a failure is reported as a failed write (through
  // `report` when there is one).
  void Close(const SessionErrorProc& report = {});
  bool IsOpen() const { return open_; }

 private:
  static void ReportWriteError(int err, const SessionErrorProc& report);

  BufferedWriter file_;
  bool open_ = false;
};

class Capture {
 public:
  static constexpr size_t kLineLimit = 251;

  // open false: only closes the current capture. open true: closes it and
  // opens `name`, appending (after its trailing ^Z bytes are removed) or
  // overwriting. True when a capture is open.
  bool Open(std::string_view name, bool open, bool overwrite);
  // The filter for received characters. Inline: a plain character that
  // does not fill the line only joins it.
  void Char(char c) {
    if (open_ && static_cast<unsigned char>(c) >= 0x20 && lineSize_ + 1 < kLineLimit) line_[lineSize_++] = c;
    else FilterChar(c);
  }
  void Text(std::string_view text);
  void Line(std::string_view text);
  void ClearLine() { lineSize_ = 0; }
  // Puts what the buffer holds into the file now; false when no capture is
  // open or the write failed (which closes the capture, as any failed write
  // does).
  bool Flush();

  bool IsOpen() const { return open_; }
  const std::string& Name() const { return name_; }
  std::string_view PendingLine() const { return {line_.data(), lineSize_}; }
  // Length of the open capture file, buffered bytes included; -1 when none
  // is open.
  int64_t Length();
  // True when text meant for the capture opened last could not be saved
  // (the open failed, a write failed, or the final flush failed). Stays set
  // after the capture is closed, until the next capture is opened.
  bool Failed() const { return failError_ != 0; }
  int FailError() const { return failError_; }

 private:
  void FilterChar(char c);
  void PutLine();
  void Fail(int err);
  void Put(std::string_view text);

  BufferedWriter file_;
  bool open_ = false;
  std::string name_;
  std::array<char, kLineLimit + 2> line_{};  // the line and room for its CR LF
  size_t lineSize_ = 0;
  int failError_ = 0;
};

// The session's one capture file and session log (in its context).
Capture& TheCapture();
SessionLog& TheSessionLog();

// SESSION.LOG of the session window: started afresh (and the
// configuration's NewSessionLog flag cleared and saved) once per front-end
// run, appended to otherwise.
bool OpenSessionLog(const SessionErrorProc& report);
inline void LogSessionChar(char c, const SessionErrorProc& report) { TheSessionLog().LogChar(c, report); }
inline void CloseSessionLog(const SessionErrorProc& report = {}) { TheSessionLog().Close(report); }

// Shorthands on the program's capture, under the names the callers use.
bool OpenCapture(std::string_view name, bool open, bool overwrite);
inline void CaptureChar(char c) {
  if (TheCapture().IsOpen()) TheCapture().Char(c);
}
inline void CaptureText(std::string_view text) { TheCapture().Text(text); }
inline void CaptureLine(std::string_view text) { TheCapture().Line(text); }
inline bool CaptureOpen() { return TheCapture().IsOpen(); }
inline int64_t CaptureLength() { return TheCapture().Length(); }
inline bool CaptureFailed() { return TheCapture().Failed(); }
inline bool FlushCapture() { return TheCapture().Flush(); }

}  // namespace kv
