/*
 * Runs a sort in three phases, with the caller's procedures doing the input and output. The state
 * is a local of the sorting call, reached through one global pointer, because the send and receive
 * procedures are given no handle. Values are kept in pages of 32-bit slots, either as the
 * element's own bytes or as an index into a list of copies, and the quicksort swaps only slots. A
 * failure while storing is remembered in the state and makes the later phases be skipped.
 */
#include "frontend/messages/sort_engine.h"

#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kv {

namespace {

constexpr size_t kSlotsPerPage = 4096;
constexpr size_t kPageBytes = kSlotsPerPage * 4;
// The larger side is stacked and the smaller one, at most half the range, is worked on. 65535
// elements therefore need about 16 pairs at most, which fits in 20.
constexpr int kStackPairs = 20;

size_t gMemoryLimit = 0;

// One sort's state; everything it holds is released when the sort ends.
struct Sort {
  uint16_t elementSize = 0;
  bool byPointer = false;
  SortLess less;
  std::vector<std::unique_ptr<uint32_t[]>> pages;  // small elements' bytes
  std::vector<std::string> copies;                 // pointer elements
  // While sending, the last index that may be filled; while receiving, one past the last element.
  uint32_t highest = 0;
  // The next slot to fill while sending, then the next to hand back.
  uint32_t next = 0;
  size_t used = 0;
  SortResult result = SortResult::kDone;
  // A fixed seed makes the pivots, and so the order of equal elements, repeat for the same input.
  std::mt19937 random{0x5EED};

  // Counts the bytes only when they fit; a total equal to the limit is still accepted.
  bool Take(size_t bytes) {
    if (gMemoryLimit != 0 && used + bytes > gMemoryLimit) return false;
    used += bytes;
    return true;
  }
  // Slot 5000 is entry 904 of page 1.
  uint32_t& Slot(uint32_t i) { return pages[i / kSlotsPerPage][i % kSlotsPerPage]; }
  size_t SizeOf(const uint8_t* element) const { return elementSize == 0 ? size_t{element[0]} + 1 : elementSize; }
  // What the comparison sees for slot i.
  const void* Element(uint32_t i, uint32_t& scratch) {
    // A small element is seen through `scratch`, so two elements compared at the same time need
    // two different scratch variables.
    if (byPointer) return copies[Slot(i)].data();
    scratch = Slot(i);
    return &scratch;
  }
};

Sort* gSort = nullptr;

// Needs l < r on entry, as the pivot range r - l - 1 would wrap otherwise.
void QuickSort(Sort& s, uint32_t l, uint32_t r) {
  std::pair<uint32_t, uint32_t> stack[kStackPairs];
  int top = 0;
  stack[top++] = {l, r};
  std::string pivotBytes;
  uint32_t pivotSmall = 0;
  while (top > 0) {
    std::tie(l, r) = stack[--top];
    do {
      // A random pivot (never the element at r), copied out.
      const uint32_t p = l + std::uniform_int_distribution<uint32_t>(0, r - l - 1)(s.random);
      const void* pivot;
      if (s.byPointer) {
        pivotBytes = s.copies[s.Slot(p)];
        pivot = pivotBytes.data();
      } else {
        pivotSmall = s.Slot(p);
        pivot = &pivotSmall;
      }
      uint32_t i = l, j = r;
      uint32_t a = 0, b = 0;
      // With 2 3 1 and pivot 2, the outer two are swapped to 1 3 2, then i stops at 1 and j at 0.
      // That leaves 0..0 on the left and 1..2 on the right.
      do {
        while (s.less(s.Element(i, a), pivot)) ++i;
        while (s.less(pivot, s.Element(j, b))) --j;
        if (i <= j) {
          if (i != j) std::swap(s.Slot(i), s.Slot(j));
          if (i != 0xFFFF) ++i;
          // An unsigned j stepped below 0 would become huge and keep i <= j true.
          if (j != 0) --j;
        }
      } while (i <= j && !(i == j && i == 0));
      // The smaller side next, the larger one kept for later, so the stack
      // stays shallow.
      if (static_cast<uint16_t>(j - l) < static_cast<uint16_t>(r - i)) {
        // An empty side wraps to 65535 in the 16-bit compare and so counts as the larger; the i <
        // r and l < j tests keep it off the stack.
        if (i < r && top < kStackPairs) stack[top++] = {i, r};
        r = j;
      } else {
        if (l < j && top < kStackPairs) stack[top++] = {l, j};
        l = i;
      }
    } while (l < r);
  }
}

}  // namespace

void SetSortMemoryLimit(size_t bytes) { gMemoryLimit = bytes; }

SortResult SortElements(uint16_t count, uint16_t elementSize, const std::function<void()>& send, SortLess less,
                        const std::function<void()>& receive) {
  if (gSort) return SortResult::kOutOfMemory;  // one sort at a time
  Sort s;
  gSort = &s;
  const uint32_t n = count == 0 ? 65535u : count;
  s.elementSize = elementSize;
  s.byPointer = elementSize == 0 || elementSize > 4;
  s.less = std::move(less);
  s.highest = n - 1;
  try {
    // Rounds up: 5000 elements take 2 pages.
    const size_t pageCount = (n + kSlotsPerPage - 1) / kSlotsPerPage;
    // A string's pivot copy is counted at its longest, the length byte and 255 characters.
    const size_t pivot = elementSize == 0 ? 256 : elementSize;
    if (!s.Take(pivot + pageCount * sizeof(void*))) throw std::bad_alloc();
    for (size_t i = 0; i < pageCount; ++i) {
      if (!s.Take(kPageBytes)) throw std::bad_alloc();
      s.pages.emplace_back(new uint32_t[kSlotsPerPage]());
    }
  } catch (const std::bad_alloc&) {
    s.result = SortResult::kOutOfMemory;
  }
  if (s.result == SortResult::kDone) send();
  // Fewer than two elements are in order already.
  if (s.result == SortResult::kDone && s.next > 1) QuickSort(s, 0, s.next - 1);
  if (s.result == SortResult::kDone) {
    // From here the two counters serve SortGet.
    s.highest = s.next;
    s.next = 0;
    receive();
  }
  gSort = nullptr;
  return s.result;
}

bool SortPut(const void* element) {
  Sort* s = gSort;
  if (!s || s->result != SortResult::kDone) return false;
  // With a count of 3 the last index is 2, so the fourth element is refused. The error stays, and
  // every later call returns false.
  if (s->next > s->highest) {
    s->result = SortResult::kTooMany;
    return false;
  }
  const auto* bytes = static_cast<const uint8_t*>(element);
  if (s->byPointer) {
    const size_t size = s->SizeOf(bytes);
    try {
      if (!s->Take(size)) throw std::bad_alloc();
      s->copies.emplace_back(reinterpret_cast<const char*>(bytes), size);
    } catch (const std::bad_alloc&) {
      s->result = SortResult::kOutOfMemory;
      return false;
    }
    s->Slot(s->next) = static_cast<uint32_t>(s->copies.size() - 1);
  } else {
    // Exactly the element's bytes: a 1- to 3-byte element never reads
    // past its end.
    uint32_t slot = 0;
    std::memcpy(&slot, bytes, s->elementSize);
    s->Slot(s->next) = slot;
  }
  ++s->next;
  return true;
}

bool SortGet(void* element) {
  Sort* s = gSort;
  if (!s || s->next >= s->highest) return false;
  if (s->byPointer) {
    const std::string& copy = s->copies[s->Slot(s->next)];
    // The caller's buffer must have room for the whole element, up to 256 bytes for a string.
    std::memcpy(element, copy.data(), copy.size());
  } else {
    const uint32_t slot = s->Slot(s->next);
    std::memcpy(element, &slot, s->elementSize);
  }
  ++s->next;
  return true;
}

}  // namespace kv
