#pragma once
// The pattern of a request-file step: open the forum's request file (when
// that fails, return its error and do nothing else: nothing is sent, the
// pending bit stays); read it line by line to its end; close it, delete it,
// and clear its pending bit in the current forum's record (written back by
// the forum pass, not here).
//
// A file that was not read to its end without a fault is never deleted and
// its bit stays: a read error, bytes after the end-of-text mark, or a line
// the step refused (a bad line, an incomplete upload record). The lines not
// yet carried out are the user's requests. The kept file is noted in the
// activity log.
//
// Finish is the step's last statement, never a destructor's work: a step
// left through the abort point keeps its file, partly carried out, and its
// bit for the next pass.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "passes/request_lines.h"
#include "shared/formats/line_reader.h"

namespace kv {

class RequestFileStep {
 public:
  // The current visit's work file base.EXT; the DOS error when it cannot be
  // opened (3 for a name past 79 characters, 2 for a missing file).
  int Open(std::string_view ext);
  // A request file outside the forum's directory (WHATSNEW.GET).
  int OpenPath(const std::string& path);

  const std::string& Path() const { return path_; }
  LineReader& Lines() { return lines_; }
  // The next line; false at the end of the file, after a fault, or once the
  // step refused a line.
  bool Next(TextLine& line);
  // The next item of a file of one item a line (DLT, WHATSNEW.GET), as the
  // parser takes it: what it skips is passed over, a line it calls bad
  // refuses the file. False at the end, after a fault or the refusal.
  using ItemParser = LineUse (*)(const TextLine& line, std::string& item, std::string& reason);
  bool NextItem(ItemParser parse, std::string& item);
  // The step cannot carry out what it read: it stops, and the file and its
  // bit stay. The reason goes to the activity log.
  void Refuse(std::string_view reason);
  // True while nothing has gone wrong.
  bool Understood() const { return refused_.empty() && lines_.Error() == 0; }

  // The step's end. Closes the file; when `remove` is set, the file was
  // understood and closing succeeded, deletes it; clears `pendingBits` in
  // the current forum unless the file was kept for a fault. 0, or the error
  // that kept the file (11 for a refused line).
  int Finish(bool remove, uint16_t pendingBits);

 private:
  LineReader lines_;
  std::string path_;
  std::string refused_;
  size_t lineNumber_ = 0;
};

// The requests of a file that were not carried out, by their place in it,
// for the steps that keep them (the downloads and uploads): after the step
// the file holds exactly those lines, in their order, rewritten atomically,
// and is deleted when none remain. A file whose reading failed is left as it
// is, since what it holds past the fault is not known.
class KeptRequests {
 public:
  // The bytes [from, to) stay.
  void Keep(int64_t from, int64_t to);
  // Everything from `from` on stays (the lines after a refused one).
  void KeepRest(int64_t from) { Keep(from, -1); }
  // Once the file is closed. 0, or the DOS error of the rewrite or the
  // delete (the file is then as it was).
  int Apply(const std::string& path, bool readFailed) const;

 private:
  std::vector<std::pair<int64_t, int64_t>> ranges_;
};

}  // namespace kv
