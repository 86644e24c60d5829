#pragma once
// Where keys come from and how the program waits for them.
//
// A KeySource delivers keys (the terminal, a key script, nothing). The one
// Keyboard of the program puts a queue that code can stuff in front of it,
// remembers the cell of the last mouse key, and waits on the injectable
// clock: every wait brings the screen up to date first and idles the clock
// between polls, so nothing ever sleeps under the test clock.

#include <deque>
#include <functional>
#include <memory>

#include "platform/screen/key_codes.h"

namespace kv {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key if one is ready now.
  virtual bool Poll(KeyEvent& key) = 0;
  // True when no key will ever come again (a key script ran out).
  virtual bool Ended() const { return false; }
};

// A source that never has a key (headless without a key script).
class NoKeySource : public KeySource {
 public:
  bool Poll(KeyEvent&) override { return false; }
  bool Ended() const override { return true; }
};

class Keyboard {
 public:
  Keyboard();

  // Installs the source of keys; nullptr means none (as NoKeySource).
  void SetSource(std::unique_ptr<KeySource> source);
  KeySource* Source() const { return source_.get(); }
  // Hands the source over (to be wrapped by another); NoKeySource is left.
  std::unique_ptr<KeySource> ReleaseSource() {
    std::unique_ptr<KeySource> s = std::move(source_);
    source_ = std::make_unique<NoKeySource>();
    return s;
  }
  // Empties the queue and forgets the mouse cell; the source stays.
  void Reset();

  // Brings the screen up to date and tells whether a key is waiting.
  bool KeyPressed();
  // Waits for a key, idling the clock between polls.
  KeyEvent ReadEvent();
  uint16_t ReadKey() { return ReadEvent().code; }

  // Puts a key at the end of the queue; queued keys come before the source's.
  void StuffKey(uint16_t code, int col = 0, int row = 0);
  void StuffKey(const KeyEvent& key) { queue_.push_back(key); }
  size_t Queued() const { return queue_.size(); }

  // Changes every key as it comes from the source (queued keys are taken as
  // they are); an empty filter passes them unchanged.
  void SetFilter(std::function<uint16_t(uint16_t)> filter) { filter_ = std::move(filter); }

  // The cell of the last mouse key read (0, 0 before any).
  int MouseCol() const { return mouseCol_; }
  int MouseRow() const { return mouseRow_; }

  // True when nothing is queued and the source has ended: a wait for any
  // key returns at once, other waits see no key.
  bool Exhausted() const;
  // Called when a wait finds the keys exhausted and goes on waiting; the
  // default writes one line to standard error the first time. Test rigs put
  // a watchdog here.
  void SetExhaustedHandler(std::function<void()> handler);
  void NoteExhaustedWait();

 private:
  std::unique_ptr<KeySource> source_;
  std::deque<KeyEvent> queue_;
  int mouseCol_ = 0;
  int mouseRow_ = 0;
  std::function<void()> onExhausted_;
  std::function<uint16_t(uint16_t)> filter_;
  bool exhaustedNoted_ = false;
};

Keyboard& TheKeyboard();

}  // namespace kv
