#pragma once
// Sorting in memory without knowing the elements: the caller's send
// procedure hands them in one by one (SortPut), the sort orders them by the
// caller's comparison, and the receive procedure takes them back in order
// (SortGet). Elements of 1 to 4 bytes live in the slots themselves; larger
// ones and length-prefixed strings (element size 0) are copied and the
// slots point at the copies. One sort runs at a time.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kv {

enum class SortResult : uint8_t {
  kDone = 0,
  kOutOfMemory = 1,
  kTooMany = 2,  // more elements sent than the count allows
};

// a sorts before b. For a string the pointer is at its length byte.
using SortLess = std::function<bool(const void* a, const void* b)>;

// Count 0 means 65535. The receive procedure is called only when every
// element was taken and sorted.
SortResult SortElements(uint16_t count, uint16_t elementSize, const std::function<void()>& send, SortLess less,
                        const std::function<void()>& receive);
// Inside the send procedure: false when the sort cannot take it.
bool SortPut(const void* element);
// Inside the receive procedure: copies the next element into `element`
// (its own size: a string its length byte + 1); false when all came back.
bool SortGet(void* element);

// For tests: a budget of bytes the sort may take (0: no limit), so running
// out of memory can be shown.
void SetSortMemoryLimit(size_t bytes);

}  // namespace kv
