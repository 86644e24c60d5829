#pragma once
// One direction of a simulated serial line: bytes leave one after another
// at the line's speed (a byte takes 10 bit times), arrive after a fixed
// delay, and on the way may be garbled or lost, as a seeded generator
// decides, so a run repeats exactly. Line-state changes (carrier, DTR, ...)
// travel in order with the bytes but are never paced, garbled or lost.
//
// Times are microseconds on whatever clock the owner uses.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace kv::linesim {

struct LaneSettings {
  uint32_t bitsPerSecond = 2400;   // 0: bytes take no time
  uint32_t corruptPerMillion = 0;  // bytes replaced by another value
  uint32_t dropPerMillion = 0;     // bytes lost
  int64_t delayMs = 0;             // added to every byte's trip
  uint32_t seed = 1;
  // Faults only inside B+ packets (after DLE B to the end of the check after
  // ETX), as if the text around the transfers came through clean.
  bool packetsOnly = false;
};

// "0.001" or "1/1000" as parts per million; false when malformed or above 1.
bool ParseRate(const std::string& text, uint32_t& perMillion);

class Lane {
 public:
  explicit Lane(const LaneSettings& settings);

  void Push(std::string_view bytes, int64_t nowUs);
  // A line-state change, run when everything sent before it has arrived.
  void PushAction(std::function<void()> action, int64_t nowUs);
  // Hands over what has arrived by nowUs, in order: runs of bytes to
  // `deliver`, actions by running them.
  void Deliver(int64_t nowUs, const std::function<void(const std::string&)>& deliver);
  // When the next item arrives (INT64_MAX when none is on its way).
  int64_t NextDueUs() const;
  bool Empty() const { return items_.empty(); }
  size_t BytesInFlight() const { return inFlight_; }

  struct Stats {
    uint64_t bytes = 0;
    uint64_t corrupted = 0;
    uint64_t dropped = 0;
  };
  const Stats& stats() const { return stats_; }
  const LaneSettings& settings() const { return settings_; }

 private:
  struct Item {
    int64_t arriveUs = 0;
    bool isAction = false;
    uint8_t byte = 0;
    std::function<void()> action;
  };
  uint32_t Random();
  int64_t ByteUs() const;
  // Whether the byte may be hit, for packetsOnly: follows the B+ framing.
  bool InPacket(uint8_t b);

  LaneSettings settings_;
  uint64_t state_;
  std::deque<Item> items_;
  int64_t lineFreeUs_ = 0;  // when the line can start the next byte
  size_t inFlight_ = 0;
  Stats stats_;
  enum class Frame : uint8_t { Text, Dle, Packet } frame_ = Frame::Text;
  int checkLeft_ = 0;  // check bytes still to come after a packet's ETX
};

}  // namespace kv::linesim
