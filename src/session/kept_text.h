#pragma once
// The last few characters received (the receive buffers and the display
// line keep the last 251): a window over a store of twice that size, so an
// append moves the kept characters down only once every `limit` appends
// instead of on every one.

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class KeptText {
 public:
  explicit KeptText(size_t limit) : limit_(limit), store_(2 * (limit > 0 ? limit : 1)) {}

  // Appends c; at the limit the oldest character goes first.
  void push_back(char c) {
    if (end_ - begin_ >= limit_) ++begin_;
    if (end_ == store_.size()) {
      std::copy(store_.begin() + static_cast<std::ptrdiff_t>(begin_), store_.end(), store_.begin());
      end_ -= begin_;
      begin_ = 0;
    }
    store_[end_++] = c;
  }
  void pop_back() {
    if (end_ > begin_) --end_;
  }
  void clear() { begin_ = end_ = 0; }

  bool empty() const { return end_ == begin_; }
  size_t size() const { return end_ - begin_; }
  char back() const { return store_[end_ - 1]; }
  std::string_view view() const { return {store_.data() + begin_, end_ - begin_}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  size_t find(std::string_view text) const { return view().find(text); }

  friend bool operator==(const KeptText& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& os, const KeptText& t) { return os << t.view(); }

 private:
  size_t limit_;
  std::vector<char> store_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace kv
