#pragma once
// The record of one simulated line: every byte both ways, every line-state
// change, every recognised event and every error, one per text line:
//
//   0.250 < "ATZ\r"              bytes from the terminal
//   0.251 > "ATZ\r\r\n"          bytes to the terminal
//   1.000 = DTR down             a line-state change
//   1.000 * hang-up by DTR       a recognised event
//   1.000 ! unexpected ...       anything the simulated world did not expect
//
// Times are seconds on the program's clock since the transcript began; the
// same text can be had without them for exact comparisons. Runs of bytes are
// cut after CR (from the terminal) or a line's LF (to it), at the end of each answer,
// and wherever another record intervenes, so the cuts do not depend on timing.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kv::hostsim {

class Transcript {
 public:
  struct Record {
    int64_t ms = 0;  // since the start
    char kind = '*'; // '<' '>' '=' '*' '!'
    std::string text;
  };

  Transcript();
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Streams every finished record to a file as well (not owned; flushed per record).
  void StreamTo(std::FILE* file, bool withTimes);
  // The errno of the first record the stream did not take, 0 when none.
  int StreamError() const { return streamError_; }

  // A byte from the terminal. A secret one (of a password) is written as '*'
  // unless it is a control character.
  void In(uint8_t byte, bool secret = false);
  // Bytes to the terminal; endOfAnswer closes the run after them.
  void Out(const std::string& bytes, bool endOfAnswer);
  void LineState(const std::string& what);
  void Event(const std::string& what);
  void Error(const std::string& what);
  // Closes the runs of bytes still open.
  void Flush();

  const std::vector<Record>& Records();
  std::string Text(bool withTimes = true);
  int Errors() const { return errors_; }
  // The error records' texts (without the "! ").
  std::vector<std::string> ErrorTexts();

  static std::string Format(const Record& r, bool withTimes);
  static std::string Escape(const std::string& bytes);

 private:
  struct Pending {
    bool open = false;
    int64_t ms = 0;
    std::string bytes;
  };
  int64_t Now() const;
  void Close(Pending& p, char kind);
  void CloseEarlierThan(int64_t ms, Pending& self);
  void Add(char kind, int64_t ms, std::string text);

  int64_t startMs_;
  std::vector<Record> records_;
  Pending in_, out_;
  int errors_ = 0;
  std::FILE* stream_ = nullptr;
  int streamError_ = 0;
  bool streamTimes_ = true;
};

}  // namespace kv::hostsim
