#include "platform/screen/key_decoder.h"

#include <vector>

#include "platform/screen/cp437.h"

namespace kv {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxSequence = 32;  // longer is noise, not a key

// Splits "1;5" into numbers; an empty field is 0. False when a byte is not
// a digit or ";".
bool Params(const std::string& body, std::vector<int>& out) {
  out.assign(1, 0);
  for (char c : body) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      out.back() = out.back() * 10 + (c - '0');
      if (out.back() > 100000) return false;
    } else {
      return false;
    }
  }
  return true;
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
unsigned Modifiers(const std::vector<int>& p) {
  if (p.size() < 2 || p[1] < 2) return 0;
  return static_cast<unsigned>(p[1] - 1) & 7;
}

bool NavFinal(uint8_t final, NavKey& key) {
  switch (final) {
    case 'A': key = NavKey::Up; return true;
    case 'B': key = NavKey::Down; return true;
    case 'C': key = NavKey::Right; return true;
    case 'D': key = NavKey::Left; return true;
    case 'H': key = NavKey::Home; return true;
    case 'F': key = NavKey::End; return true;
    default: return false;
  }
}

}  // namespace

void KeyDecoder::Emit(uint16_t code, int col, int row) {
  if (code) out_.push_back({code, col, row});
}

bool KeyDecoder::Next(KeyEvent& key) {
  if (out_.empty()) return false;
  key = out_.front();
  out_.pop_front();
  return true;
}

void KeyDecoder::Settle(int64_t nowMs) {
  if (!held_.empty() && nowMs - heldSince_ >= escTimeoutMs_) Resolve();
}

void KeyDecoder::Resolve() {
  if (held_ == "\x1b") {
    Emit(kKeyEsc);
  } else if (held_ == "\x1b[" || held_ == "\x1bO") {
    Emit(AltKeyCode(static_cast<uint8_t>(held_[1])));
  }
  // Anything longer is an unfinished sequence or a broken UTF-8 character:
  // there is no key in it.
  held_.clear();
  utf8Need_ = 0;
}

void KeyDecoder::Start(uint8_t byte, int64_t nowMs) {
  if (byte == kEsc) {
    held_.assign(1, static_cast<char>(kEsc));
    heldSince_ = nowMs;
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    held_.assign(1, static_cast<char>(byte));
    utf8Need_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    heldSince_ = nowMs;
  } else if (byte < 0x80) {
    Emit(CharKeyCode(byte));
  }
  // A stray continuation or invalid lead byte carries no key.
}

void KeyDecoder::Feed(uint8_t byte, int64_t nowMs) {
  Settle(nowMs);
  if (held_.empty()) {
    Start(byte, nowMs);
    return;
  }

  if (static_cast<uint8_t>(held_[0]) != kEsc) {  // inside a UTF-8 character
    if ((byte & 0xC0) != 0x80) {
      held_.clear();
      utf8Need_ = 0;
      Start(byte, nowMs);
      return;
    }
    held_ += static_cast<char>(byte);
    if (--utf8Need_ > 0) return;
    auto lead = static_cast<uint8_t>(held_[0]);
    char32_t cp = lead & (0x3F >> (held_.size() - 1));
    for (size_t i = 1; i < held_.size(); ++i) cp = (cp << 6) | (static_cast<uint8_t>(held_[i]) & 0x3F);
    held_.clear();
    int ch = UnicodeToCp437(cp);
    if (ch >= 0x80) Emit(static_cast<uint16_t>(ch));
    return;
  }

  if (held_.size() == 1) {  // Esc and one more byte
    if (byte == '[' || byte == 'O') {
      held_ += static_cast<char>(byte);
      return;
    }
    held_.clear();
    uint16_t alt = byte < 0x80 ? AltKeyCode(byte) : 0;
    if (alt && byte != kEsc) {
      Emit(alt);
      return;
    }
    // Esc Esc is two presses of Esc; Esc before a character that has no Alt
    // form stays an Esc of its own.
    Emit(kKeyEsc);
    Start(byte, nowMs);
    return;
  }

  if (held_[1] == 'O') {  // SS3: optional parameters, then one final byte
    if (byte >= 0x40 && byte <= 0x7E) {
      FinishSs3(byte);
      held_.clear();
    } else if (((byte >= '0' && byte <= '9') || byte == ';') && held_.size() < kMaxSequence) {
      held_ += static_cast<char>(byte);
    } else {
      held_.clear();
      Start(byte, nowMs);
    }
    return;
  }

  // CSI
  if (held_.size() >= 3 && held_[2] == 'M') {  // X10 mouse: three raw bytes follow
    held_ += static_cast<char>(byte);
    if (held_.size() == 6) {
      int b = static_cast<uint8_t>(held_[3]) - 32;
      int col = static_cast<uint8_t>(held_[4]) - 32;
      int row = static_cast<uint8_t>(held_[5]) - 32;
      held_.clear();
      bool release = (b & 3) == 3 && !(b & 64);
      if (release) b = (b & ~3) | lastButton_;
      MouseReport(b, col, row, release);
    }
    return;
  }
  if (held_.size() == 3 && held_[2] == '[') {  // Linux console F1-F5: Esc [ [ A..E
    held_.clear();
    if (byte >= 'A' && byte <= 'E') {
      Emit(FunctionKeyCode(byte - 'A' + 1, 0));
    } else {
      Start(byte, nowMs);
    }
    return;
  }
  if (held_.size() == 2 && (byte == 'M' || byte == '[')) {
    held_ += static_cast<char>(byte);
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    held_ += static_cast<char>(byte);
    FinishCsi();
    held_.clear();
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F && held_.size() < kMaxSequence) {
    held_ += static_cast<char>(byte);
    return;
  }
  held_.clear();
  Start(byte, nowMs);
}

void KeyDecoder::FinishCsi() {
  auto final = static_cast<uint8_t>(held_.back());
  std::string body = held_.substr(2, held_.size() - 3);
  std::vector<int> p;
  if (!body.empty() && body[0] == '<') {  // SGR mouse: Esc [ < b ; col ; row M|m
    if (Params(body.substr(1), p) && p.size() == 3 && (final == 'M' || final == 'm'))
      MouseReport(p[0], p[1], p[2], final == 'm');
    return;
  }
  if (!Params(body, p)) return;  // private replies and the like: no key
  unsigned mods = Modifiers(p);
  NavKey nav;
  if (NavFinal(final, nav)) {
    Emit(NavKeyCode(nav, mods));
    return;
  }
  switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S': Emit(FunctionKeyCode(final - 'P' + 1, mods)); return;
    case 'Z': Emit(kKeyShiftTab); return;
    case 'E':  // keypad 5 with Num Lock off (xterm)
    case 'G':  // the same on the Linux console
      Emit(KeypadKeyCode('5', mods));
      return;
    case 'u':  // a key with modifiers in the extended form: Esc [ key ; mods u
      ExtendedKey(p[0], mods);
      return;
    case '~': break;
    default: return;
  }
  if (p[0] == 27 && p.size() >= 3) {  // xterm's other form: Esc [ 27 ; mods ; key ~
    ExtendedKey(p[2], Modifiers(p));
    return;
  }
  switch (p[0]) {
    case 1:
    case 7: Emit(NavKeyCode(NavKey::Home, mods)); return;
    case 2: Emit(NavKeyCode(NavKey::Ins, mods)); return;
    case 3: Emit(NavKeyCode(NavKey::Del, mods)); return;
    case 4:
    case 8: Emit(NavKeyCode(NavKey::End, mods)); return;
    case 5: Emit(NavKeyCode(NavKey::PgUp, mods)); return;
    case 6: Emit(NavKeyCode(NavKey::PgDn, mods)); return;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: Emit(FunctionKeyCode(p[0] - 10, mods)); return;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: Emit(FunctionKeyCode(p[0] - 11, mods)); return;
    case 23:
    case 24: Emit(FunctionKeyCode(p[0] - 12, mods)); return;
    default: return;
  }
}

void KeyDecoder::FinishSs3(uint8_t final) {
  std::vector<int> p;
  if (!Params(held_.substr(2), p)) return;
  // Some terminals put the modifier alone: Esc O 5 P.
  unsigned mods = p.size() >= 2 ? Modifiers(p) : (p[0] >= 2 ? static_cast<unsigned>(p[0] - 1) & 7 : 0);
  NavKey nav;
  if (NavFinal(final, nav)) {
    Emit(NavKeyCode(nav, mods));
  } else if (final >= 'P' && final <= 'S') {
    Emit(FunctionKeyCode(final - 'P' + 1, mods));
  } else if (final == 'M') {
    Emit(kKeyEnter);  // keypad Enter in application mode
  } else if (final == 'E') {
    Emit(KeypadKeyCode('5', mods));
  } else if (final >= 'j' && final <= 'y') {
    static const char kKeypad[] = "*+,-./0123456789";  // Esc O j .. Esc O y
    const char key = kKeypad[final - 'j'];
    const uint16_t code = KeypadKeyCode(key, mods);
    Emit(code ? code : CharKeyCode(static_cast<uint8_t>(key)));
  }
}

void KeyDecoder::ExtendedKey(int key, unsigned mods) {
  if (key < 0x80) {
    Emit(ModifiedKeyCode(static_cast<uint8_t>(key), mods));
  } else if (mods == 0 || mods == kModShift) {
    int ch = UnicodeToCp437(static_cast<char32_t>(key));
    if (ch >= 0x80) Emit(static_cast<uint16_t>(ch));
  }
}

void KeyDecoder::MouseReport(int b, int col, int row, bool release) {
  if (b & 64) {  // the wheel scrolls as the cursor keys do
    Emit((b & 1) ? kKeyDown : kKeyUp, col, row);
    return;
  }
  int button = b & 3;
  if (button != 0 && button != 2) return;  // the middle button has no key
  if (release) {
    Emit(button == 0 ? kKeyMouseRelease : kKeyMouseRightRelease, col, row);
  } else if (b & 32) {
    Emit(kKeyMouseDrag, col, row);
  } else {
    lastButton_ = button;
    Emit(kKeyMousePress, col, row);
  }
}

}  // namespace kv
