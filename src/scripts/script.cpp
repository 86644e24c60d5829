/*
 * Keeps a running script as one flat list of lines and moves a single position through it. Load
 * puts the top label in first and AddLines appends behind it; RunFile later appends further files
 * to the same list, so their labels share one search. There is no separate call stack: a call
 * writes the new depth into the calling line's returnMark, and Return looks for the line that
 * bears the current depth. Goto, Gosub and Return stop on the label or calling line itself, so
 * Next has to follow to reach the line after it.
 */
#include "scripts/script.h"

#include "platform/dos/files.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/text.h"

namespace kv {

namespace {
const std::string kEmpty;
}

std::string ScriptLineText(std::string_view raw) {
  // The cut comes before the trim, so leading blanks count towards the 255 characters.
  std::string text = TrimText(raw.substr(0, kScriptLineLimit));
  if (text.empty() || text[0] == ';') return {};
  if (text.back() == ':') text = UpperAscii(text);
  return text;
}

std::string Script::LabelText(std::string_view label) {
  std::string text = UpperAscii(label.substr(0, kScriptLabelLimit));
  // The colon is added after the cut: 79 characters without one become 80, and an empty label
  // becomes ":".
  if (text.empty() || text.back() != ':') text += ':';
  return text;
}

void Script::Reset() {
  lines_.clear();
  current_ = kNone;
  depth_ = 0;
  errorLabel_.clear();
}

const std::string& Script::CurrentText() const { return current_ < lines_.size() ? lines_[current_].text : kEmpty; }

void Script::SetErrorLabel(std::string_view label) {
  errorLabel_ = UpperAscii(label.substr(0, kScriptLabelLimit));
}

bool Script::AddLines(LineReader& reader) {
  TextLine line;
  while (reader.Next(line)) {
    std::string text = ScriptLineText(line.text);
    if (text.empty()) continue;
    if (lines_.size() >= kScriptMaxLines) return false;
    lines_.push_back(ScriptLine{std::move(text), 0});
  }
  return reader.AtCleanEnd();
}

bool Script::Load(std::string_view fileName) {
  LineReader reader;
  if (reader.Open(fileName) != 0) return false;
  return Load(reader);
}

bool Script::Load(LineReader& reader) {
  lines_.push_back(ScriptLine{std::string(kTopLabel), 0});
  current_ = lines_.size() - 1;
  return AddLines(reader);
}

size_t Script::Find(std::string_view labelText) const {
  // The first match wins, so with duplicate labels the one loaded earlier is found.
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].text == labelText) return i;
  return kNone;
}

bool Script::Goto(std::string_view label) {
  size_t at = Find(LabelText(label));
  if (at == kNone) return false;
  current_ = at;
  return true;
}

bool Script::Gosub(std::string_view label) {
  // kNone is the largest size_t, so the range test also refuses a call when no line is being run.
  if (depth_ == kScriptDepthLimit || current_ >= lines_.size()) return false;
  size_t at = Find(LabelText(label));
  if (at == kNone) return false;
  ++depth_;
  lines_[current_].returnMark = depth_;
  current_ = at;
  return true;
}

bool Script::Return() {
  if (depth_ == 0) return false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].returnMark != depth_) continue;
    lines_[i].returnMark = 0;
    current_ = i;
    --depth_;
    return true;
  }
  return false;
}

bool Script::RunFile(std::string_view fileName) {
  if (depth_ == kScriptDepthLimit || current_ >= lines_.size()) return false;
  LineReader reader;
  if (reader.Open(fileName) != 0) return false;
  if (lines_.size() >= kScriptMaxLines) return false;
  lines_.push_back(ScriptLine{UpperAscii(BareName(fileName)) + ":", 0});
  ++depth_;
  // The call is marked open before the lines are read, so it stays open when AddLines then fails.
  lines_[current_].returnMark = depth_;
  current_ = lines_.size() - 1;
  return AddLines(reader);
}

void Script::Next() {
  // Without this test kNone + 1 would wrap to 0 and start the script again.
  if (current_ == kNone) return;
  do {
    ++current_;
  } while (current_ < lines_.size() && lines_[current_].IsLabel());
  if (current_ >= lines_.size()) current_ = kNone;
}

}  // namespace kv
