// The sort engine with small elements in the slots, larger ones and
// strings by pointer, and its two failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frontend/messages/sort_engine.h"

namespace kv {
namespace {

// Runs a whole sort through the three callbacks: the first puts the values in, the second compares
// them as T, the third collects them. T needs operator< and a default constructor. The result goes
// out through the pointer, and the returned vector stays empty when the receiver is not run.
template <typename T>
std::vector<T> SortValues(const std::vector<T>& in, uint16_t count, SortResult* result) {
  std::vector<T> out;
  *result = SortElements(
      count, sizeof(T),
      [&] {
        // Stops at the first element the engine refuses; the reason then shows in the result.
        for (const T& v : in) {
          if (!SortPut(&v)) return;
        }
      },
      [](const void* a, const void* b) { return *static_cast<const T*>(a) < *static_cast<const T*>(b); },
      [&] {
        T v{};
        while (SortGet(&v)) out.push_back(v);
      });
  return out;
}

TEST(SortEngineTest, SmallElementsComeBackSortedAtTheirOwnSize) {
  // The fixed seed gives the same 5000 values on each run.
  std::mt19937 random(7);
  std::vector<uint16_t> values(5000);
  for (uint16_t& v : values) v = static_cast<uint16_t>(random());
  values.push_back(values[10]);  // equal elements all come back
  SortResult result;
  // 5001 elements after the extra push, well within the 65535 a uint16_t can count.
  std::vector<uint16_t> sorted = SortValues(values, static_cast<uint16_t>(values.size()), &result);
  EXPECT_EQ(result, SortResult::kDone);
  std::vector<uint16_t> expected = values;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);

  // A 3-byte element: exactly 3 bytes go in and come out (ASan checks both).
  struct Three {
    // Bytes need no alignment, so the struct has no padding and its size is 3.
    uint8_t b[3];
  };
  std::vector<Three> threes = {{{3, 0, 0}}, {{1, 0, 0}}, {{2, 0, 0}}};
  std::vector<Three> back;
  EXPECT_EQ(SortElements(
                3, 3,
                [&] {
                  for (const Three& t : threes) SortPut(t.b);
                },
                [](const void* a, const void* b) { return *static_cast<const uint8_t*>(a) < *static_cast<const uint8_t*>(b); },
                [&] {
                  // On the heap, a fourth byte written by SortGet would land outside the
                  // allocation, where ASan sees it.
                  auto* t = new Three;  // exactly 3 bytes of room
                  while (SortGet(t->b)) back.push_back(*t);
                  delete t;
                }),
            SortResult::kDone);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].b[0], 1);
  EXPECT_EQ(back[2].b[0], 3);
}

TEST(SortEngineTest, LargeElementsAndStringsByPointer) {
  struct Big {
    int key;
    char tag[20];
  };
  std::vector<Big> bigs;
  for (int i = 0; i < 300; ++i) {
    Big b{};
    // 7919 and 301 have no common factor, so the 300 keys are all different and come out of order:
    // 0, 93, 186, 279, 71 and so on. The one value missing from 0 to 300 is 208.
    b.key = (i * 7919) % 301;
    std::snprintf(b.tag, sizeof b.tag, "tag%d", b.key);
    bigs.push_back(b);
  }
  SortResult result;
  std::vector<Big> sorted;
  result = SortElements(
      300, sizeof(Big), [&] { for (const Big& b : bigs) SortPut(&b); },
      [](const void* a, const void* b) { return static_cast<const Big*>(a)->key < static_cast<const Big*>(b)->key; },
      [&] {
        Big b{};
        while (SortGet(&b)) sorted.push_back(b);
      });
  EXPECT_EQ(result, SortResult::kDone);
  ASSERT_EQ(sorted.size(), 300u);
  for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].key, sorted[i].key);
  // Keys 0 to 5 all occur, so sorted[5] has key 5 and must still carry "tag5": the whole element
  // moved, not just its key.
  EXPECT_EQ(std::string(sorted[5].tag), "tag" + std::to_string(sorted[5].key));

  // Length-prefixed strings keep their own lengths.
  std::vector<std::string> names = {"Zed", "Al", "Bartholomew", "", "Bo"};
  std::vector<std::string> back;
  // With element size 0 each element tells its own length in its first byte.
  result = SortElements(
      0, 0,
      [&] {
        for (const std::string& n : names) {
          // The length byte comes first, 11 for "Bartholomew". The string s is gone after each
          // round, so the sort cannot rely on its buffer later.
          std::string s(1, static_cast<char>(n.size()));
          s += n;
          SortPut(s.data());
        }
      },
      [](const void* a, const void* b) {
        // Unsigned bytes keep a length above 127 from turning negative.
        const auto* x = static_cast<const uint8_t*>(a);
        const auto* y = static_cast<const uint8_t*>(b);
        return std::string_view(reinterpret_cast<const char*>(x + 1), x[0]) <
               std::string_view(reinterpret_cast<const char*>(y + 1), y[0]);
      },
      [&] {
        // Room for the length byte and the longest text it can announce, 255 characters.
        uint8_t buf[256];
        // The filler would show up in the strings if fewer bytes were written than the length byte
        // says.
        std::memset(buf, 0xEE, sizeof buf);
        while (SortGet(buf)) back.emplace_back(reinterpret_cast<const char*>(buf + 1), buf[0]);
      });
  EXPECT_EQ(result, SortResult::kDone);
  EXPECT_EQ(back, (std::vector<std::string>{"", "Al", "Bartholomew", "Bo", "Zed"}));
}

TEST(SortEngineTest, FailuresSkipTheReceiver) {
  bool received = false;
  auto receiver = [&] { received = true; };
  auto less = [](const void* a, const void* b) { return *static_cast<const uint8_t*>(a) < *static_cast<const uint8_t*>(b); };
  // Six elements for a count of five.
  bool sixthTaken = true;
  EXPECT_EQ(SortElements(5, 1,
                         [&] {
                           // Each call overwrites the flag, so after the loop it holds the answer
                           // to the sixth element.
                           for (uint8_t i = 0; i < 6; ++i) sixthTaken = SortPut(&i);
                         },
                         less, receiver),
            SortResult::kTooMany);
  EXPECT_FALSE(sixthTaken);
  EXPECT_FALSE(received);
  // Count 0 means 65535 slots: without the room for them, out of memory.
  SetSortMemoryLimit(64 * 1024);
  // 65536 bytes cannot hold 65535 slots of even two bytes, so the sort fails although only one
  // element is sent.
  EXPECT_EQ(SortElements(0, 1, [] { uint8_t v = 1; SortPut(&v); }, less, receiver), SortResult::kOutOfMemory);
  EXPECT_FALSE(received);
  // The limit outlasts the call. Zero lifts it, without which the next sort, again with count 0,
  // would fail too.
  SetSortMemoryLimit(0);
  // One element comes back as it was.
  std::vector<uint8_t> one;
  EXPECT_EQ(SortElements(0, 1, [] { uint8_t v = 42; SortPut(&v); }, less,
                         [&] {
                           uint8_t v = 0;
                           while (SortGet(&v)) one.push_back(v);
                         }),
            SortResult::kDone);
  EXPECT_EQ(one, (std::vector<uint8_t>{42}));
}

}  // namespace
}  // namespace kv
