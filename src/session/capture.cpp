/*
 * Sends session text to disk along two paths, both through a BufferedWriter: SessionLog takes
 * characters as they come, while Capture filters them into lines first. Because of the buffer, a
 * disk error may show only at a later write, flush or close, so both owners treat a failure at any
 * of these alike: they close the file and clear their open flag, and later characters are ignored.
 * Capture also keeps the first error until the next capture is opened. The free functions work on
 * the instances held in the session context.
 */
#include "session/capture.h"

#include <algorithm>
#include <exception>

#include "session/activity_log.h"
#include "session/session_context.h"
#include "shared/config/config.h"
#include "shared/file_helpers.h"

namespace kv {

BufferedWriter::BufferedWriter() : buffer_(kBufferSize) {}

// An error from this last flush is lost; an owner that needs it must call Close itself.
BufferedWriter::~BufferedWriter() { Close(); }

int BufferedWriter::Create(std::string_view path) {
  Close();
  used_ = 0;
  return file_.Create(path);
}

int BufferedWriter::Append(std::string_view path) {
  Close();
  used_ = 0;
  int err = file_.Open(ResolveDosName(path), true);
  if (err == kDosFileNotFound) return file_.Create(path);
  if (err == 0) err = file_.Seek(file_.Size());
  // Closing after a failed seek keeps IsOpen false, so nothing can be written at the wrong
  // position.
  if (err != 0) file_.Close();
  return err;
}

int BufferedWriter::Write(std::string_view data) {
  if (!file_.IsOpen()) return kDosAccessDenied;
  while (!data.empty()) {
    // Example: with 100 bytes buffered, a write of 5000 copies 3996, flushes, and leaves 1004 in
    // the buffer.
    size_t n = std::min(data.size(), kBufferSize - used_);
    std::copy_n(data.data(), n, buffer_.data() + used_);
    used_ += n;
    data.remove_prefix(n);
    // Flushing as soon as the buffer is full leaves room for at least one byte on every pass;
    // otherwise n could be 0 and the loop would not end.
    if (used_ == kBufferSize) {
      int err = Flush();
      if (err != 0) return err;
    }
  }
  return 0;
}

int BufferedWriter::Flush() {
  if (!file_.IsOpen()) return 0;
  if (used_ == 0) return 0;
  int err = file_.Write(buffer_.data(), used_);
  // Cleared even when the write failed: those bytes are given up, and the Close that follows does
  // not try them again.
  used_ = 0;
  return err;
}

int BufferedWriter::Close() {
  if (!file_.IsOpen()) return 0;
  int err = Flush();
  int closeErr = file_.Close();
  return err != 0 ? err : closeErr;
}

int64_t BufferedWriter::Length() {
  if (!file_.IsOpen()) return -1;
  int64_t size = file_.Size();
  return size < 0 ? -1 : size + static_cast<int64_t>(used_);
}

// ---- SESSION.LOG

bool SessionLog::Open(bool fresh, const SessionErrorProc& report, std::string_view path) {
  Close();
  int err = fresh ? file_.Create(path) : file_.Append(path);
  if (err != 0) {
    if (report) report(static_cast<uint16_t>(err + 10000), "Unable to create session log file");
    return false;
  }
  open_ = true;
  return true;
}

void SessionLog::LogChar(char c, const SessionErrorProc& report) {
  if (!open_) return;
  int err = file_.Write(std::string_view(&c, 1));
  if (err != 0) {
    file_.Close();
    // With the flag cleared, later characters return at the top, so a full disk is reported once
    // and not per character.
    open_ = false;
    ReportWriteError(err, report);
  }
}

void SessionLog::Close(const SessionErrorProc& report) {
  if (!open_) return;
  // What the buffer still holds goes to disk now; when it cannot, that is
  // a failed write like any other.
  int err = file_.Close();
  open_ = false;
  if (err != 0) ReportWriteError(err, report);
}

void SessionLog::ReportWriteError(int err, const SessionErrorProc& report) {
  if (report) report(static_cast<uint16_t>(err + 10000), "Error writing to session log, session capture aborted");
}

// ---- capture

bool Capture::Open(std::string_view name, bool open, bool overwrite) {
  lineSize_ = 0;
  if (open_ || !open) {
    int err = file_.Close();
    // Must run before name_ and failError_ are replaced, so that a failed last flush is logged
    // under the old capture's name.
    if (open_ && err != 0) Fail(err);
    open_ = false;
    if (!open) return false;
  }
  name_ = std::string(name);
  failError_ = 0;
  std::string existing = ResolveDosName(name);
  bool exists = FileExists(existing);
  // DOS programs commonly take ^Z as the end of a text, so lines appended behind one would be
  // hidden from them.
  if (exists && !overwrite) StripCtrlZ(existing);
  // An existing file is overwritten under the name found on disk, so a different case in the
  // request does not make a second file.
  int err = (!exists || overwrite) ? file_.Create(exists ? existing : name_) : file_.Append(existing);
  if (err != 0) {
    // Nothing can be saved; the caller sees false, and the failure stays on
    // record for those that only ask afterwards.
    failError_ = err;
    return false;
  }
  open_ = true;
  return true;
}

void Capture::Fail(int err) {
  // Only the first failure of a capture is recorded and logged.
  bool first = failError_ == 0;
  if (first) failError_ = err;
  file_.Close();
  open_ = false;
  lineSize_ = 0;
  // No log line while an abort unwinds the session.
  if (first && std::uncaught_exceptions() == 0) LogCaptureFailed(name_, err);
}

void Capture::Put(std::string_view text) {
  int err = file_.Write(text);
  if (err != 0) Fail(err);
}

void Capture::FilterChar(char c) {
  if (!open_) return;
  unsigned char u = static_cast<unsigned char>(c);
  if (u == 0x08) {
    // A backspace takes back only characters still pending; a line already put out is not touched.
    if (lineSize_ > 0) --lineSize_;
  } else if (u == 0x0A || u == 0x0C) {
    // CR is dropped and LF ends the line, so a CR LF pair gives one line end.
    PutLine();
  } else if (u == 0x07 || u == 0x09 || u >= 0x20) {
    line_[lineSize_++] = c;
    // The 251st character sends the line out at once, which leaves the last two places of line_
    // for CR LF.
    if (lineSize_ == kLineLimit) PutLine();
  }
  // Other control characters, CR among them, are dropped.
}

void Capture::PutLine() {
  // The line's store has room for its end.
  const size_t n = lineSize_;
  line_[n] = '\r';
  line_[n + 1] = '\n';
  lineSize_ = 0;
  Put(std::string_view(line_.data(), n + 2));
}

void Capture::Text(std::string_view text) {
  // Goes past line_, so characters still pending there reach the file after this text.
  if (open_) Put(text);
}

void Capture::Line(std::string_view text) {
  if (open_) Put(std::string(text) + "\r\n");
}

bool Capture::Flush() {
  if (!open_) return false;
  // Only the file buffer is written; an unfinished line stays pending in line_.
  int err = file_.Flush();
  if (err != 0) {
    Fail(err);
    return false;
  }
  return true;
}

int64_t Capture::Length() { return open_ ? file_.Length() : -1; }

Capture& TheCapture() { return TheSession().capture; }
SessionLog& TheSessionLog() { return TheSession().sessionLog; }

bool OpenSessionLog(const SessionErrorProc& report) {
  bool fresh = Config().NewSessionLog();
  if (fresh) {
    // The flag is cleared and saved before the log is opened, so a failed open uses up the fresh
    // start too.
    Config().SetNewSessionLog(false);
    WriteConfig();
  }
  return TheSessionLog().Open(fresh, report);
}

bool OpenCapture(std::string_view name, bool open, bool overwrite) {
  return TheCapture().Open(name, open, overwrite);
}

}  // namespace kv
