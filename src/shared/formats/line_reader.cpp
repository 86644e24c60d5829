/*
 * Splits a byte source into lines while tracking the offset of the next unread byte. Next takes
 * its bytes through Peek and Get, and Peek refills the buffer from the source, either a file or a
 * string in memory. The end of the text and errors are sticky: once ended_ or error_ is set, Next
 * returns false until Seek or a new Open clears it.
 */
#include "shared/formats/line_reader.h"

#include <algorithm>
#include <cstring>

#include "shared/formats/markers.h"

namespace kv {

namespace {

constexpr char kCtrlZ = 0x1A;

class FileSource : public ByteSource {
 public:
  int Open(std::string_view path) { return file_.Open(path, false); }
  int Read(void* buf, size_t n, size_t& got) override { return file_.Read(buf, n, got); }
  int Seek(int64_t pos) override { return file_.Seek(pos); }
  int Close() override { return file_.Close(); }

 private:
  ByteFile file_;
};

class BytesSource : public ByteSource {
 public:
  BytesSource(std::string bytes, int64_t failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}
  int Read(void* buf, size_t n, size_t& got) override {
    got = 0;
    size_t end = std::min(bytes_.size(), pos_ + n);
    // With 10 bytes, failAt 4 and a large n, the first read gives bytes 0 to 3 and the next one,
    // at position 4, returns the error.
    if (failAt_ >= 0 && end > static_cast<size_t>(failAt_)) {
      if (pos_ >= static_cast<size_t>(failAt_)) return kDosWriteFailed;
      end = static_cast<size_t>(failAt_);
    }
    got = end > pos_ ? end - pos_ : 0;
    if (got) std::memcpy(buf, bytes_.data() + pos_, got);
    pos_ += got;
    return 0;
  }
  int Seek(int64_t pos) override {
    if (pos < 0) return kDosAccessDenied;
    pos_ = static_cast<size_t>(pos);
    return 0;
  }

 private:
  std::string bytes_;
  int64_t failAt_;
  size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> MemorySource(std::string bytes, int64_t failAt) {
  return std::make_unique<BytesSource>(std::move(bytes), failAt);
}

LineReader::~LineReader() { Close(); }

int LineReader::Open(std::string_view path) {
  Close();
  auto file = std::make_unique<FileSource>();
  // Opened before it is handed over, so a failed open leaves the reader closed.
  if (int rc = file->Open(path)) return rc;
  Open(std::move(file));
  return 0;
}

void LineReader::Open(std::unique_ptr<ByteSource> source) {
  Close();
  source_ = std::move(source);
  buffer_.resize(kBufferSize);
  have_ = used_ = 0;
  pos_ = 0;
  sourceDone_ = ended_ = false;
  error_ = 0;
}

int LineReader::Peek() {
  if (used_ < have_) return static_cast<unsigned char>(buffer_[used_]);
  if (error_) return kFailed;
  if (sourceDone_ || !source_) return kEnd;
  size_t got = 0;
  int rc = source_->Read(buffer_.data(), buffer_.size(), got);
  used_ = 0;
  have_ = got;
  // Bytes that arrive along with an error are served first; an error counts only when the read
  // brought nothing.
  if (got > 0) return static_cast<unsigned char>(buffer_[0]);
  if (rc) {
    error_ = rc;
    return kFailed;
  }
  sourceDone_ = true;
  return kEnd;
}

int LineReader::Get() {
  int c = Peek();
  if (c >= 0) {
    ++used_;
    ++pos_;
  }
  return c;
}

void LineReader::EndAtCtrlZ() {
  // The position stays at the mark, as DOS leaves it.
  int64_t mark = pos_;
  int c;
  // Stops at the first other byte, at the end, or on a failed read, for which Peek has already set
  // error_.
  while ((c = Get()) == kCtrlZ) {
  }
  if (c >= 0) error_ = kDosBadFormat;
  pos_ = mark;
  used_ = have_ = 0;
  sourceDone_ = true;
  ended_ = true;
}

bool LineReader::Next(TextLine& line) {
  line = TextLine{};
  if (ended_ || error_) return false;
  int c = Peek();
  if (c == kCtrlZ) {
    EndAtCtrlZ();
    return false;
  }
  if (c == kEnd) {
    ended_ = true;
    return false;
  }
  if (c == kFailed) return false;
  line.start = pos_;
  for (;;) {
    c = Peek();
    if (c == kFailed) return false;  // a line cut off by the error is not given
    if (c == kEnd || c == kCtrlZ) break;
    Get();
    if (c == '\r' || c == '\n') {
      line.terminated = true;
      // This Peek may refill the buffer, so a CR LF pair split across two reads still counts as
      // one terminator.
      if (c == '\r' && Peek() == '\n') Get();
      break;
    }
    // Bytes past the limit are still consumed, so line.next lies beyond the whole line.
    if (line.text.size() < kMaxReadLine) {
      line.text += static_cast<char>(c);
    } else {
      line.cut = true;
    }
  }
  line.next = pos_;
  return true;
}

int LineReader::Seek(int64_t pos) {
  if (!source_) return kDosInvalidHandle;
  if (int rc = source_->Seek(pos)) return rc;
  // Buffered bytes belong to the old offset; if kept, Peek would serve them first.
  have_ = used_ = 0;
  pos_ = pos;
  sourceDone_ = ended_ = false;
  error_ = 0;
  return 0;
}

int LineReader::Close() {
  int rc = source_ ? source_->Close() : 0;
  source_.reset();
  return rc;
}

// A terminator at the very end starts no extra line: "a" with LF gives one line, as does "a"
// alone.
std::vector<TextLine> SplitLines(std::string_view bytes) {
  LineReader reader;
  reader.Open(MemorySource(std::string(bytes)));
  std::vector<TextLine> lines;
  TextLine line;
  while (reader.Next(line)) lines.push_back(std::move(line));
  return lines;
}

}  // namespace kv
