#pragma once
// The last few characters received (the receive buffers and the display
// line keep the last 251): a window over a larger store, so an append
// writes one character and moves the kept ones down only once every few
// thousand appends.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace kv {

class KeptText {
 public:
  explicit KeptText(size_t limit) : limit_(limit), capacity_(limit + kSlack), store_(new char[capacity_]) {}

  // Appends c; at the limit the oldest character goes first.
  void push_back(char c) {
    if (end_ == capacity_) [[unlikely]]
      MoveDown();
    store_[end_++] = c;
  }
  // Drops the newest character; the ones dropped at the limit stay gone.
  void pop_back() {
    const size_t begin = Begin();
    if (end_ > begin) {
      --end_;
      floor_ = begin;
    }
  }
  void clear() { floor_ = end_; }

  bool empty() const { return end_ == Begin(); }
  size_t size() const { return end_ - Begin(); }
  char back() const { return store_[end_ - 1]; }
  std::string_view view() const { return {store_.get() + Begin(), end_ - Begin()}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  size_t find(std::string_view text) const { return view().find(text); }

  friend bool operator==(const KeptText& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& os, const KeptText& t) { return os << t.view(); }

 private:
  static constexpr size_t kSlack = 4096;

  // The kept text starts at the last `limit` characters, or later where it
  // was cleared (or shortened at the limit): the start need not move with
  // every append.
  size_t Begin() const { return end_ - floor_ > limit_ ? end_ - limit_ : floor_; }
  void MoveDown() {
    const size_t begin = Begin();
    std::copy(store_.get() + begin, store_.get() + end_, store_.get());
    end_ -= begin;
    floor_ = 0;
  }

  size_t limit_;
  size_t capacity_;
  std::unique_ptr<char[]> store_;
  size_t floor_ = 0;  // the kept text never starts before this
  size_t end_ = 0;
};

}  // namespace kv
