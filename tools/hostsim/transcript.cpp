/*
 * Gathers the bytes of each direction into a pending run and turns finished runs, line-state
 * changes, events and errors into one list of records. In and Out fill the runs and cut them; the
 * other kinds of record flush both runs first, so they land after the bytes that came before them.
 * Add is the single way into the list, and it also counts errors and feeds the optional stream.
 */
#include "tools/hostsim/transcript.h"

#include <cerrno>

#include "platform/dos/clock.h"

namespace kv::hostsim {

Transcript::Transcript() : startMs_(TheClock().NowMs()) {}

// The last runs may still go to the stream here, so its file must stay open until the transcript
// is gone.
Transcript::~Transcript() { Flush(); }

// Records added before this call are not sent to the stream.
void Transcript::StreamTo(std::FILE* file, bool withTimes) {
  stream_ = file;
  streamTimes_ = withTimes;
}

int64_t Transcript::Now() const { return TheClock().NowMs() - startMs_; }

void Transcript::Add(char kind, int64_t ms, std::string text) {
  records_.push_back(Record{ms, kind, std::move(text)});
  if (kind == '!') ++errors_;
  if (stream_) {
    std::string line = Format(records_.back(), streamTimes_) + "\n";
    // Both results count, because a buffered write can fail as late as the flush. Only the first
    // failure is kept.
    bool written = std::fwrite(line.data(), 1, line.size(), stream_) == line.size();
    if ((std::fflush(stream_) != 0 || !written) && streamError_ == 0) streamError_ = errno ? errno : EIO;
  }
}

void Transcript::Close(Pending& p, char kind) {
  if (!p.open) return;
  p.open = false;
  // The record carries the time its run began, not the time it was cut.
  Add(kind, p.ms, std::move(p.bytes));
  p.bytes.clear();
}

// Keeps the file in time order: a run that began before the one being closed
// is written first, even though it is not finished. Of two that began in the
// same millisecond, the terminal's comes first.
void Transcript::CloseEarlierThan(int64_t ms, Pending& self) {
  // If the terminal's run began at 250 and the answer's at 251, closing the answer writes the
  // terminal's first; closing the terminal's leaves the answer open.
  Pending& other = &self == &in_ ? out_ : in_;
  const bool otherIsIn = &other == &in_;
  if (other.open && (other.ms < ms || (otherIsIn && other.ms == ms))) Close(other, otherIsIn ? '<' : '>');
}

void Transcript::In(uint8_t byte, bool secret) {
  if (!in_.open) {
    in_.open = true;
    in_.ms = Now();
  }
  // A secret's characters are hidden; the control characters around it are not part of it.
  in_.bytes += secret && byte >= 0x20 ? '*' : static_cast<char>(byte);
  if (byte == '\r') {
    CloseEarlierThan(in_.ms, in_);
    Close(in_, '<');
  }
}

void Transcript::Out(const std::string& bytes, bool endOfAnswer) {
  for (char c : bytes) {
    if (!out_.open) {
      out_.open = true;
      out_.ms = Now();
    }
    // "\r\n\r\nHi\r\n" stays one run: at the first two line feeds it holds only CR and LF.
    out_.bytes += c;
    // A run is cut after a line feed, but blank lines stay with the line after them.
    if (c == '\n' && out_.bytes.find_first_not_of("\r\n") != std::string::npos) {
      CloseEarlierThan(out_.ms, out_);
      Close(out_, '>');
    }
  }
  // Closes a text without a final line feed, such as a prompt.
  if (endOfAnswer && out_.open) {
    CloseEarlierThan(out_.ms, out_);
    Close(out_, '>');
  }
}

void Transcript::Flush() {
  if (in_.open && (!out_.open || in_.ms <= out_.ms)) {
    Close(in_, '<');
    Close(out_, '>');
  } else {
    Close(out_, '>');
    Close(in_, '<');
  }
}

void Transcript::LineState(const std::string& what) {
  Flush();
  Add('=', Now(), what);
}

void Transcript::Event(const std::string& what) {
  Flush();
  Add('*', Now(), what);
}

void Transcript::Error(const std::string& what) {
  Flush();
  Add('!', Now(), what);
}

// Reading cuts open runs too, so bytes that follow start a new record.
const std::vector<Transcript::Record>& Transcript::Records() {
  Flush();
  return records_;
}

std::string Transcript::Text(bool withTimes) {
  Flush();
  std::string out;
  for (const auto& r : records_) out += Format(r, withTimes) + "\n";
  return out;
}

std::vector<std::string> Transcript::ErrorTexts() {
  std::vector<std::string> out;
  for (const auto& r : Records())
    if (r.kind == '!') out.push_back(r.text);
  return out;
}

std::string Transcript::Escape(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          out += "\\x";
          // Byte 0x1B gives "\x1B": 0x1B >> 4 is 1, and 0x1B & 15 is 11, the digit B.
          out += kHex[c >> 4];
          out += kHex[c & 15];
        }
    }
  }
  return out + "\"";
}

std::string Transcript::Format(const Record& r, bool withTimes) {
  std::string line;
  if (withTimes) {
    char buf[32];
    // 1250 ms prints as "1.250 "; the zero padding keeps 1005 ms as "1.005 ".
    std::snprintf(buf, sizeof buf, "%lld.%03lld ", static_cast<long long>(r.ms / 1000),
                  static_cast<long long>(r.ms % 1000));
    line = buf;
  }
  line += r.kind;
  line += ' ';
  line += r.kind == '<' || r.kind == '>' ? Escape(r.text) : r.text;
  return line;
}

}  // namespace kv::hostsim
