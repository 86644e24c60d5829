#pragma once
// Turns the bytes a terminal sends into BIOS key codes and mouse keys.
//
// It understands plain characters and control characters, UTF-8 (into code
// page 437), Esc-prefixed Alt keys, the CSI and SS3 sequences of xterm-like
// terminals and the Linux console (cursor keys, Home, End, PgUp, PgDn, Ins,
// Del, F1-F12 with Shift, Alt and Ctrl, keypad 5), the extended forms in
// which terminals report Ctrl-Tab and the like (Esc [ 27 ; m ; k ~ and
// Esc [ k ; m u), and SGR and X10 mouse reports.
//
// A lone Esc cannot be told from the start of an Alt key or a sequence
// until a short time has passed without the next byte: the decoder is given
// each byte's arrival time and is asked to settle when time goes by.

#include <cstdint>
#include <deque>
#include <string>

#include "platform/screen/key_codes.h"

namespace kv {

class KeyDecoder {
 public:
  static constexpr int kDefaultEscTimeoutMs = 50;

  explicit KeyDecoder(int escTimeoutMs = kDefaultEscTimeoutMs) : escTimeoutMs_(escTimeoutMs) {}

  // One byte that arrived at nowMs (any steady millisecond count).
  void Feed(uint8_t byte, int64_t nowMs);
  // Time has passed without input: a held Esc or an unfinished sequence
  // whose time-out has run out is settled.
  void Settle(int64_t nowMs);
  // The next decoded key, if any.
  bool Next(KeyEvent& key);
  bool HasKey() const { return !out_.empty(); }

  // True while bytes are held waiting for more; Deadline() is then the time
  // at which Settle() will decide.
  bool Holding() const { return !held_.empty(); }
  int64_t Deadline() const { return heldSince_ + escTimeoutMs_; }

 private:
  void Start(uint8_t byte, int64_t nowMs);
  void Resolve();  // the held bytes' time ran out
  void FinishCsi();
  void FinishSs3(uint8_t final);
  // A key that the terminal reports by its character code and modifiers.
  void ExtendedKey(int key, unsigned mods);
  void Emit(uint16_t code, int col = 0, int row = 0);
  void MouseReport(int button, int col, int row, bool release);

  int escTimeoutMs_;
  std::string held_;  // an Esc sequence or a partial UTF-8 character
  int64_t heldSince_ = 0;
  int utf8Need_ = 0;  // continuation bytes still expected
  int lastButton_ = 0;
  std::deque<KeyEvent> out_;
};

}  // namespace kv
