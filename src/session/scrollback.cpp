/*
 * Trims old lines before adding one, and places the review on its last page.
 */
#include "session/scrollback.h"

#include <utility>

namespace kv {

void BoundedLineList::AppendLine(std::string text) {
  while (!lines_.empty() && (lines_.size() >= limit_ || MemoryLow())) lines_.pop_front();
  if (limit_ == 0) return;
  lines_.push_back(std::move(text));
}

// Initialisers rely on member order: 400 lines at height 25 give lastTop_ 375, then top_ 375.
ScrollbackPager::ScrollbackPager(size_t lines, size_t height)
    : height_(height == 0 ? 1 : height),
      lastTop_(lines > height_ ? lines - height_ : 0),
      top_(lastTop_) {}

}  // namespace kv
