#pragma once
// The scrollback: finished display lines kept while the scrollback switch is
// on, at most 400 of them, and the position of the review over them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace kv {

// A list of lines with a line limit. Adding a line first drops the oldest
// while the list is at its limit or free memory is low.
class BoundedLineList {
 public:
  static constexpr int64_t kLowMemoryBytes = 12288;
  using FreeMemoryProbe = std::function<int64_t()>;

  explicit BoundedLineList(size_t limit) : limit_(limit) {}

  // Keeps the new line even when dropping every older one left memory low:
  // there is nothing more to give back, and the loop must end.
  void AppendLine(std::string text);
  void ClearLineList() { lines_.clear(); }

  size_t Size() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  size_t Limit() const { return limit_; }
  const std::string& Line(size_t i) const { return lines_[i]; }

  // Where free memory is read from; none means plenty.
  void SetFreeMemoryProbe(FreeMemoryProbe probe) { freeMemory_ = std::move(probe); }

 private:
  bool MemoryLow() const { return freeMemory_ && freeMemory_() < kLowMemoryBytes; }

  size_t limit_;
  std::deque<std::string> lines_;
  FreeMemoryProbe freeMemory_;
};

// The top line of the review's page over `lines` lines in a window `height`
// rows high. The last page ends at the newest line.
class ScrollbackPager {
 public:
  ScrollbackPager(size_t lines, size_t height);

  size_t Top() const { return top_; }
  size_t LastTop() const { return lastTop_; }

  void Up() { if (top_ > 0) --top_; }
  void Down() { if (top_ < lastTop_) ++top_; }
  void PageUp() { top_ = top_ > height_ ? top_ - height_ : 0; }
  void PageDown() { top_ = top_ + height_ < lastTop_ ? top_ + height_ : lastTop_; }
  void Home() { top_ = 0; }
  void End() { top_ = lastTop_; }

 private:
  size_t height_;
  size_t lastTop_;
  size_t top_;
};

}  // namespace kv
