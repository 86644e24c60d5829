/*
 * Turns script text into a flat list of steps and plays them back as keys. ParseKeyScript walks
 * the text line by line, hands each <...> to ParseToken and makes one key step of each other
 * character. A step with a waitMs of 0 is a key, and one above 0 is a pause. ScriptKeySource steps
 * through the list with one index and measures pauses on TheClock(), starting each when a poll
 * first reaches it.
 */
#include "platform/screen/key_script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/dos/clock.h"
#include "platform/dos/wake.h"
#include "platform/screen/cp437.h"
#include "platform/screen/key_codes.h"

namespace kv {

namespace {

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Accepts digits only, so a sign or a space fails. The limit of six characters keeps the value at
// 999999 or less, well inside what atoi can return in an int.
bool ParseInt(const std::string& s, int& v) {
  if (s.empty() || s.size() > 6) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  v = std::atoi(s.c_str());
  return true;
}

// One <...> token; false with a message when it is not understood.
bool ParseToken(std::string_view token, std::vector<ScriptStep>& steps, int line, std::string& error) {
  std::vector<std::string> w = Words(token);
  if (w.empty()) {
    error = "empty <>";
    return false;
  }
  const std::string& name = w[0];
  struct MouseName {
    const char* name;
    uint16_t code;
  };
  // A code of 0 marks Click, which has no key of its own and becomes a press step and a release
  // step at the same cell.
  static const MouseName kMouse[] = {{"Mouse-Press", kKeyMousePress},
                                     {"Mouse-Drag", kKeyMouseDrag},
                                     {"Mouse-Release", kKeyMouseRelease},
                                     {"Mouse-Right", kKeyMouseRightRelease},
                                     {"Click", 0}};
  for (const auto& m : kMouse) {
    if (!SameKeyName(name, m.name)) continue;
    int col = 0, row = 0;
    // Cells count from 1, so 0 is refused. There is no upper limit beyond ParseInt's, as the
    // parser does not know the screen's size.
    if (w.size() != 3 || !ParseInt(w[1], col) || !ParseInt(w[2], row) || col < 1 || row < 1) {
      error = "<" + name + "> needs a column and a row";
      return false;
    }
    if (m.code) {
      steps.push_back({{m.code, col, row}, 0, line});
    } else {
      steps.push_back({{kKeyMousePress, col, row}, 0, line});
      steps.push_back({{kKeyMouseRelease, col, row}, 0, line});
    }
    return true;
  }
  if (SameKeyName(name, "Key")) {
    char* end = nullptr;
    unsigned long v = w.size() == 2 ? std::strtoul(w[1].c_str(), &end, 16) : 0;
    // The word count is tested first because end is still null when no number was parsed. A value
    // of 0 is refused, which also covers text without any hexadecimal digit.
    if (w.size() != 2 || *end != '\0' || v == 0 || v > 0xFFFF) {
      error = "<Key> needs a code of 1 to 4 hexadecimal digits";
      return false;
    }
    steps.push_back({{static_cast<uint16_t>(v)}, 0, line});
    return true;
  }
  if (SameKeyName(name, "Wait")) {
    char* end = nullptr;
    double seconds = w.size() == 2 ? std::strtod(w[1].c_str(), &end) : -1;
    // Written as !(seconds >= 0) so that NaN, which strtod accepts, is refused along with negative
    // numbers. The upper bound is seven days.
    if (w.size() != 2 || *end != '\0' || !(seconds >= 0) || seconds > 86400 * 7) {
      error = "<Wait> needs a number of seconds";
      return false;
    }
    ScriptStep step;
    step.waitMs = static_cast<int64_t>(seconds * 1000 + 0.5);
    step.line = line;
    // Rounding to the nearest millisecond turns 0.0004 into 0. Such a step must not be stored,
    // since Poll would take it for a key with code 0.
    if (step.waitMs > 0) steps.push_back(step);
    return true;
  }
  if (SameKeyName(name, "Lt") && w.size() == 1) {
    steps.push_back({{CharKeyCode('<')}, 0, line});
    return true;
  }
  uint16_t code = 0;
  if (w.size() == 1 && ParseKeyName(name, code)) {
    steps.push_back({{code}, 0, line});
    return true;
  }
  error = "unknown key <" + std::string(token) + ">";
  return false;
}

}  // namespace

KeyScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  int line = 0;
  size_t pos = 0;
  // With <= a text that ends in a line break gets one more pass over an empty line, which adds no
  // steps. An empty text ends the same way.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view l = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++line;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (!l.empty() && l[0] == '#') continue;
    size_t i = 0;
    while (i < l.size()) {
      if (l[i] == '<') {
        size_t close = l.find('>', i);
        std::string error;
        if (close == std::string_view::npos) {
          error = "\"<\" without \">\" (write <Lt> for the character)";
        } else if (ParseToken(l.substr(i + 1, close - i - 1), script.steps, line, error)) {
          i = close + 1;
          continue;
        }
        script.error = "line " + std::to_string(line) + ": " + error;
        return script;
      }
      // Plain text, one UTF-8 character at a time.
      size_t start = i;
      auto b = static_cast<uint8_t>(l[i]);
      // The lead byte gives the character's length. A byte that cannot lead counts as 1, so the
      // loop moves on, and min() keeps a character cut off by the line's end inside the line.
      size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
      i = std::min(l.size(), i + len);
      std::string ch = Utf8ToCp437(l.substr(start, i - start));
      auto c = static_cast<uint8_t>(ch.empty() ? '?' : ch[0]);
      // A "?" that the script did not contain is read as a failed conversion; a typed "?" passes.
      if (c == '?' && l[start] != '?') {
        script.error = "line " + std::to_string(line) + ": a character without a code page 437 form";
        return script;
      }
      script.steps.push_back({{CharKeyCode(c)}, 0, line});
    }
  }
  return script;
}

bool ScriptKeySource::Poll(KeyEvent& key) {
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_];
    if (step.waitMs == 0) {
      key = step.key;
      ++next_;
      return true;
    }
    int64_t now = TheClock().NowMs();
    // The end time is fixed at the first poll of this step and kept in waitUntil_, so later polls
    // do not lengthen the pause.
    if (!waiting_) {
      waiting_ = true;
      waitUntil_ = now + step.waitMs;
    }
    if (now < waitUntil_) {
      WakeBy(waitUntil_);  // the next key is ready then
      return false;
    }
    // Once the pause is over the loop goes on, so the key behind it is delivered by the same call.
    waiting_ = false;
    ++next_;
  }
  return false;
}

}  // namespace kv
