#pragma once
// Lines of the shared text files, read as bytes with their places in the
// file: where each line begins and where the next one begins (just after its
// terminator). Lines end in CR LF, LF or a bare CR; a line keeps at most 255
// bytes and the rest of it is skipped; 80h-FFh and NUL pass through. A 1Ah
// (^Z) ends the text as on DOS; anything but more 1Ah bytes after it is an
// error, because the reader cannot tell what it is.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/files.h"

namespace kv {

// Where the bytes come from: a file, or bytes in memory (tests, fuzzing).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to n bytes; got 0 at the end. A DOS error number, 0 for success.
  virtual int Read(void* buf, size_t n, size_t& got) = 0;
  virtual int Seek(int64_t pos) = 0;
  virtual int Close() { return 0; }
};

// The bytes as a source. failAt >= 0: a read that would pass that offset
// fails with error 101 there, as a bad sector would.
std::unique_ptr<ByteSource> MemorySource(std::string bytes, int64_t failAt = -1);

struct TextLine {
  std::string text;        // at most 255 bytes, without the terminator
  int64_t start = 0;       // offset of its first byte
  int64_t next = 0;        // offset just after its terminator
  bool cut = false;        // it was longer than 255 bytes
  bool terminated = false; // it ended in CR or LF (not at the end of the file)
};

class LineReader {
 public:
  static constexpr size_t kBufferSize = 4096;

  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens an existing file (found as ResolveDosName finds it); the DOS error.
  int Open(std::string_view path);
  void Open(std::unique_ptr<ByteSource> source);
  bool IsOpen() const { return source_ != nullptr; }

  // The next line; false at the end of the text or after an error.
  bool Next(TextLine& line);
  // 0 while all is well and at a clean end; the DOS error of a failed read;
  // 11 (bad format) for bytes after the end-of-text mark.
  int Error() const { return error_; }
  // True once the whole text was read without an error.
  bool AtCleanEnd() const { return ended_ && error_ == 0; }
  // Where the next line begins.
  int64_t Position() const { return pos_; }
  // Goes on reading at a byte offset (a resume mark).
  int Seek(int64_t pos);
  // Closes the source; its error, or 0.
  int Close();

 private:
  static constexpr int kEnd = -1;
  static constexpr int kFailed = -2;
  int Peek();
  int Get();
  void EndAtCtrlZ();

  std::unique_ptr<ByteSource> source_;
  std::vector<char> buffer_;
  size_t have_ = 0;
  size_t used_ = 0;
  int64_t pos_ = 0;
  bool sourceDone_ = false;
  bool ended_ = false;
  int error_ = 0;
};

// Every line of a file in memory, for callers that take a small file whole.
std::vector<TextLine> SplitLines(std::string_view bytes);

}  // namespace kv
