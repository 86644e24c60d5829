/*
 * Merges stuffed keys and the source's keys into one queue that ReadEvent takes from. KeyPressed
 * moves at most one key from the source per call, and only when the queue is empty, so stuffed
 * keys keep their place in front.
 */
#include "platform/screen/keyboard.h"

#include <cstdio>
#include <utility>

#include "platform/dos/clock.h"
#include "platform/dos/signals.h"
#include "platform/screen/screen.h"

namespace kv {

Keyboard& TheKeyboard() {
  static Keyboard keyboard;
  return keyboard;
}

Keyboard::Keyboard() : source_(std::make_unique<NoKeySource>()) {}

void Keyboard::SetSource(std::unique_ptr<KeySource> source) {
  source_ = source ? std::move(source) : std::make_unique<NoKeySource>();
  exhaustedNoted_ = false;
}

void Keyboard::Reset() {
  queue_.clear();
  mouseCol_ = mouseRow_ = 0;
  exhaustedNoted_ = false;
}

bool Keyboard::KeyPressed() {
  TheScreen().Refresh();
  if (!queue_.empty()) return true;
  // A program ending on a signal has nobody to wait for: every key wait
  // sees Esc, the key that leaves every question and dialogue.
  if (EndSignal()) {
    // The Esc is queued like a real key, so a peek with KeyPressed and the read after it agree. It
    // bypasses the filter.
    queue_.push_back({kKeyEsc, 0, 0});
    return true;
  }
  KeyEvent key;
  if (source_->Poll(key)) {
    // Filtering happens once, on entry to the queue; repeated KeyPressed calls do not filter a key
    // again.
    if (filter_) key.code = filter_(key.code);
    queue_.push_back(key);
    return true;
  }
  return false;
}

KeyEvent Keyboard::ReadEvent() {
  while (!KeyPressed()) {
    // The wait does not end here: the handler may stuff a key, which the next KeyPressed finds.
    if (Exhausted()) NoteExhaustedWait();
    TheClock().Idle();
  }
  KeyEvent key = queue_.front();
  queue_.pop_front();
  if (IsMouseKey(key.code)) {
    mouseCol_ = key.col;
    mouseRow_ = key.row;
  }
  return key;
}

void Keyboard::StuffKey(uint16_t code, int col, int row) { queue_.push_back({code, col, row}); }

bool Keyboard::Exhausted() const { return queue_.empty() && source_->Ended(); }

void Keyboard::SetExhaustedHandler(std::function<void()> handler) { onExhausted_ = std::move(handler); }

void Keyboard::NoteExhaustedWait() {
  if (onExhausted_) {
    onExhausted_();
    return;
  }
  if (!exhaustedNoted_) {
    exhaustedNoted_ = true;
    std::fputs("KV_KEYS: the key script has run out while the program waits for a key\n", stderr);
  }
}

}  // namespace kv
