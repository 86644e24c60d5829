#include "tools/linesim/lane.h"

#include <climits>
#include <cstdlib>

namespace kv::linesim {

bool ParseRate(const std::string& text, uint32_t& perMillion) {
  if (text.empty()) return false;
  char* end = nullptr;
  size_t slash = text.find('/');
  double rate;
  if (slash != std::string::npos) {
    double num = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + slash) return false;
    double den = std::strtod(text.c_str() + slash + 1, &end);
    if (*end != '\0' || den <= 0) return false;
    rate = num / den;
  } else {
    rate = std::strtod(text.c_str(), &end);
    if (*end != '\0') return false;
  }
  if (!(rate >= 0) || rate > 1) return false;
  perMillion = static_cast<uint32_t>(rate * 1000000.0 + 0.5);
  return true;
}

Lane::Lane(const LaneSettings& settings) : settings_(settings) {
  // splitmix64 spreads a small seed over the generator's state.
  uint64_t z = settings.seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  state_ = (z ^ (z >> 31)) | 1;
}

// xorshift64*: the same seed gives the same faults every run.
uint32_t Lane::Random() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

int64_t Lane::ByteUs() const {
  return settings_.bitsPerSecond ? 10'000'000LL / settings_.bitsPerSecond : 0;
}

bool Lane::InPacket(uint8_t b) {
  constexpr uint8_t kDle = 0x10, kEtx = 0x03;
  if (checkLeft_ > 0) {
    if (--checkLeft_ == 0) frame_ = Frame::Text;
    return true;
  }
  switch (frame_) {
    case Frame::Text:
      if (b == kDle) frame_ = Frame::Dle;
      return false;
    case Frame::Dle:
      frame_ = b == 'B' ? Frame::Packet : b == kDle ? Frame::Dle : Frame::Text;
      return false;
    case Frame::Packet:
      // ETX never stands inside a packet's data (it is quoted there); the
      // two bytes of a CRC-16 follow it.
      if (b == kEtx) checkLeft_ = 2;
      return true;
  }
  return false;
}

void Lane::Push(std::string_view bytes, int64_t nowUs) {
  const int64_t byteUs = ByteUs();
  for (char ch : bytes) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (lineFreeUs_ < nowUs) lineFreeUs_ = nowUs;
    lineFreeUs_ += byteUs;  // a lost byte still took its time on the line
    ++stats_.bytes;
    // Bytes left clean (outside packets, in packets-only mode) draw nothing
    // from the generator, so a seeded run hits the same bytes every time.
    const bool exposed = !settings_.packetsOnly || InPacket(b);
    if (exposed && settings_.dropPerMillion && Random() % 1000000u < settings_.dropPerMillion) {
      ++stats_.dropped;
      continue;
    }
    if (exposed && settings_.corruptPerMillion && Random() % 1000000u < settings_.corruptPerMillion) {
      b ^= static_cast<uint8_t>(1 + Random() % 255);  // always another value
      ++stats_.corrupted;
    }
    items_.push_back(Item{lineFreeUs_ + settings_.delayMs * 1000, false, b, nullptr});
    ++inFlight_;
  }
}

void Lane::PushAction(std::function<void()> action, int64_t nowUs) {
  int64_t at = (lineFreeUs_ > nowUs ? lineFreeUs_ : nowUs) + settings_.delayMs * 1000;
  if (!items_.empty() && items_.back().arriveUs > at) at = items_.back().arriveUs;
  items_.push_back(Item{at, true, 0, std::move(action)});
}

void Lane::Deliver(int64_t nowUs, const std::function<void(const std::string&)>& deliver) {
  std::string run;
  while (!items_.empty() && items_.front().arriveUs <= nowUs) {
    Item item = std::move(items_.front());
    items_.pop_front();
    if (!item.isAction) {
      run += static_cast<char>(item.byte);
      --inFlight_;
      continue;
    }
    if (!run.empty()) {
      deliver(run);
      run.clear();
    }
    item.action();
  }
  if (!run.empty()) deliver(run);
}

int64_t Lane::NextDueUs() const { return items_.empty() ? INT64_MAX : items_.front().arriveUs; }

}  // namespace kv::linesim
