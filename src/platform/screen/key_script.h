#pragma once
// Key scripts: the keys of a headless run, from a text file (KV_KEYS).
//
//   text              every character types itself (UTF-8 is read as code
//                     page 437); line ends are not keys
//   <Enter> <Esc> <Tab> <Backspace> <Space> <Up> <Down> <Left> <Right>
//   <Home> <End> <PgUp> <PgDn> <Ins> <Del> <F1>..<F12>
//   <Alt-X> <Ctrl-Left> <Shift-Tab> <Ctrl-A> <Alt-F4> ...
//                     a named key, with Alt-, Ctrl- and Shift- in front
//   <Mouse-Press C R> <Mouse-Drag C R> <Mouse-Release C R> <Mouse-Right C R>
//                     mouse keys at column C, row R; <Click C R> is a press
//                     and a left release there
//   <Key 2D00>        any key code, in hexadecimal
//   <Wait 30>         30 seconds (fractions allowed) of clock time pass
//                     before the next key is ready
//   <Lt>              a "<"
//   # ...             a line that begins with "#" is a comment
//
// Names are not case-sensitive.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/keyboard.h"

namespace kv {

struct ScriptStep {
  KeyEvent key;         // the key, when waitMs is 0
  int64_t waitMs = 0;   // a pause of clock time
  int line = 0;         // where it stands in the script
};

struct KeyScript {
  std::vector<ScriptStep> steps;
  std::string error;  // empty when the whole text was understood
};

// The largest key script read (1 MB): far more keys than anyone types for a
// run, and a bound on what a wrong file (a log, a picture) can cost.
inline constexpr int64_t kMaxKeyScriptBytes = 1 << 20;

// Reads a script. At the first error it stops: the steps before it are kept
// and error says what and where ("line 3: unknown key <Foo>").
KeyScript ParseKeyScript(std::string_view text);

// Plays a script's keys, honouring its waits on TheClock().
class ScriptKeySource : public KeySource {
 public:
  explicit ScriptKeySource(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}
  bool Poll(KeyEvent& key) override;
  bool Ended() const override { return next_ >= steps_.size(); }

 private:
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  bool waiting_ = false;
  int64_t waitUntil_ = 0;
};

}  // namespace kv
