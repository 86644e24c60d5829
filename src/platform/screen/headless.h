#pragma once
// The headless back end and the screen log: running without a terminal.
//
// KV_SCREEN_DUMP names a file to which the screen is appended as text each
// time the program waits for a key with something changed since the last
// time, and once more at exit when it changed again: the rows, one line
// each (code page 437 as UTF-8, trailing blanks removed), then a line
// holding one form feed (0Ch). The last snapshot is the screen at exit.
//
// KV_SCREEN_LOG names a file to which ScreenLog appends each text shown in
// a message box, on the error line or on the status line, one line each.

#include <string>
#include <string_view>

#include "platform/screen/screen.h"

namespace kv {

class HeadlessBackend : public ScreenBackend {
 public:
  // An empty path writes no dump.
  explicit HeadlessBackend(std::string dumpPath) : dumpPath_(std::move(dumpPath)) {}
  void Present(const Screen& screen) override;
  void Close(const Screen& screen) override { Present(screen); }
  int Snapshots() const { return snapshots_; }

 private:
  std::string dumpPath_;
  uint64_t dumpedGeneration_ = 0;
  bool dumpedAny_ = false;
  int snapshots_ = 0;
};

// The snapshot form the dump file uses, for tests that compare it.
std::string ScreenSnapshot(const Screen& screen);

// Appends one line to the screen log: the file KV_SCREEN_LOG names (read
// on first use), else nothing. The text is code page 437; the switching
// write's characters 01h-03h are left out.
void ScreenLog(std::string_view text);
// Sends the log to another file from now on ("" stops it); for tests.
void SetScreenLogPath(std::string path);

}  // namespace kv
