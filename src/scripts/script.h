#pragma once
// A script as it is held while it runs: its lines in file order (labels
// among them), the line being run, the open subroutine calls with their
// return marks, and the error label. The loader's rules and the flow of
// control (GOTO, GOSUB, RETURN, RUN of another file) live here; what a
// command does is the interpreter's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class LineReader;

inline constexpr size_t kScriptLineLimit = 255;
inline constexpr size_t kScriptLabelLimit = 79;
inline constexpr uint8_t kScriptDepthLimit = 255;
// A script that grows past this many lines (a loop that runs a file again
// and again) cannot take more: the RUN fails as when memory runs out.
inline constexpr size_t kScriptMaxLines = 65536;
inline constexpr std::string_view kTopLabel = "TOP_OF_SCRIPT:";

struct ScriptLine {
  std::string text;        // trimmed; a label upper-cased
  uint8_t returnMark = 0;  // the depth at which this line called a subroutine
  bool IsLabel() const { return !text.empty() && text.back() == ':'; }
};

class Script {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // An empty script: no lines, no line being run, depth 0.
  void Reset();

  // Puts "TOP_OF_SCRIPT:" and then the file's lines into the empty script;
  // the top label becomes the current line. False when the file cannot be
  // opened or read to its end (the lines read stay).
  bool Load(std::string_view fileName);
  // The same from a reader already open (tests and fuzzing feed bytes).
  bool Load(LineReader& reader);

  // Flow; each false leaves the script as it was (except RunFile, below).
  // The label is upper-cased, cut to 79 characters and given its ":".
  bool Goto(std::string_view label);
  bool Gosub(std::string_view label);
  bool Return();
  // Appends the file behind a label of its bare name and calls it like a
  // subroutine; false when 255 calls are open, the file cannot be opened,
  // or it could not be read to its end (the lines read stay).
  bool RunFile(std::string_view fileName);
  // The next line that is not a label; kNone at the end of the lines.
  void Next();

  const std::vector<ScriptLine>& Lines() const { return lines_; }
  size_t Current() const { return current_; }
  const std::string& CurrentText() const;
  uint8_t Depth() const { return depth_; }
  const std::string& ErrorLabel() const { return errorLabel_; }
  void SetErrorLabel(std::string_view label);

  // What a label argument looks for: "DONE" gives "DONE:".
  static std::string LabelText(std::string_view label);

 private:
  bool AddLines(LineReader& reader);
  size_t Find(std::string_view labelText) const;

  std::vector<ScriptLine> lines_;
  size_t current_ = kNone;
  uint8_t depth_ = 0;
  std::string errorLabel_;
};

// The loader's reading of one raw line: trimmed of blanks and control
// characters, a label upper-cased; empty for a line that is dropped (an
// empty line, a comment).
std::string ScriptLineText(std::string_view raw);

}  // namespace kv
