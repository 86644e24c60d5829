// Text files: CR LF written, CR LF, LF or CR read, 255 characters a line.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/files.h"
#include "platform/dos/files_internal.h"

namespace kv {

namespace {

// Counts the characters kept from a line, without its line end.
constexpr size_t kMaxLine = 255;
constexpr int kCtrlZ = 0x1A;

// Returns 0 or a positive error code; OpenChecked gives that code negated. When the open fails f
// is left alone, so the callers close their old stream first and then hold null.
int OpenStream(const std::string& path, int flags, mode_t mode, const char* fmode, std::FILE*& f) {
  int fd = detail::OpenChecked(path, flags, mode);
  if (fd < 0) return -fd;
  f = ::fdopen(fd, fmode);
  if (!f) {
    // close() may change errno, so it is saved first.
    int err = errno;
    ::close(fd);
    return DosErrorFromErrno(err);
  }
  return 0;
}

}  // namespace

// --- TextReader ---

TextReader::~TextReader() { Close(); }

int TextReader::Open(std::string_view path) {
  Close();
  return OpenStream(ResolveDosName(path), O_RDONLY, 0, "rb", f_);
}

int TextReader::Next() {
  int c = std::getc(f_);
  if (c == kCtrlZ) {
    std::ungetc(c, f_);  // stays at the end marker
    return EOF;
  }
  return c;
}

// An empty line still returns true; false means the end came before any character.
bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (!f_) return false;
  int c = Next();
  if (c == EOF) return false;
  while (c != EOF && c != '\n' && c != '\r') {
    // Characters past the 255th are read and dropped, so a line of 300 loses its last 45 and the
    // next call starts on the next line.
    if (line.size() < kMaxLine) line += static_cast<char>(c);
    c = Next();
  }
  if (c == '\r') {
    int after = Next();
    // After a lone CR the character read ahead begins the next line: "ab\rcd" gives "ab", and the
    // c goes back.
    if (after != '\n' && after != EOF) std::ungetc(after, f_);
  }
  return true;
}

bool TextReader::Eof() {
  if (!f_) return true;
  int c = Next();
  if (c == EOF) return true;
  std::ungetc(c, f_);
  return false;
}

void TextReader::Close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
}

// --- TextWriter ---

TextWriter::~TextWriter() { Close(); }

int TextWriter::Create(std::string_view path, mode_t mode) {
  Close();
  error_ = 0;
  return OpenStream(ResolveDosNameForCreate(path), O_WRONLY | O_CREAT | O_TRUNC, mode, "wb", f_);
}

int TextWriter::Append(std::string_view path) {
  Close();
  error_ = 0;
  return OpenStream(ResolveDosNameForCreate(path), O_WRONLY | O_CREAT | O_APPEND, 0644, "ab", f_);
}

int TextWriter::Write(std::string_view text) {
  if (!f_) return kDosInvalidHandle;
  // The first error is kept, and later writes return it too.
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f_) != text.size() && error_ == 0)
    error_ = kDosWriteFailed;
  return error_;
}

int TextWriter::WriteLine(std::string_view text) {
  // The result can be ignored, since the second Write returns the kept error.
  Write(text);
  return Write("\r\n");
}

int TextWriter::Close() {
  if (!f_) return error_;
  // fclose writes out what is still buffered, so a full disk may show only here.
  if (std::fclose(f_) != 0 && error_ == 0) error_ = kDosWriteFailed;
  f_ = nullptr;
  int rc = error_;
  error_ = 0;
  return rc;
}

}  // namespace kv

