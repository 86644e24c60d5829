#pragma once
// Record fixtures for the data-file tests: every byte filled from a seeded
// generator first, so that reserved bytes and the bytes behind a string's
// length are not zero and a round trip that loses them shows.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <span>
#include <string>

#include "shared/config/record_layout.h"
#include "testutil/record_layout.h"

namespace kv::testutil {

template <class Record>
Record NoisyRecord(uint32_t seed) {
  Record rec;
  std::mt19937 gen(seed);
  for (size_t i = 0; i < Record::kSize; ++i) rec.Data()[i] = static_cast<uint8_t>(gen());
  return rec;
}

template <class Record>
std::string RawOf(const Record& rec) {
  return std::string(reinterpret_cast<const char*>(rec.Data()), Record::kSize);
}

// The offsets at which two records differ.
template <class Record>
std::set<size_t> ChangedBytes(const Record& a, const Record& b) {
  std::set<size_t> out;
  for (size_t i = 0; i < Record::kSize; ++i) {
    if (a.Data()[i] != b.Data()[i]) out.insert(i);
  }
  return out;
}

template <class Record>
struct SetterCase {
  const char* field;
  std::function<void(Record&)> set;
};

// Each setter, run on a fresh record, changes bytes inside its own field
// and nowhere else.
template <class Record>
void ExpectSettersWriteOnlyTheirField(FieldTable table, std::span<const SetterCase<Record>> cases) {
  for (const auto& c : cases) {
    const FieldSpec* f = FindField(table, c.field);
    ASSERT_NE(f, nullptr) << c.field;
    Record rec;
    c.set(rec);
    auto changed = ChangedBytes(rec, Record());
    ASSERT_FALSE(changed.empty()) << c.field;
    EXPECT_GE(*changed.begin(), f->offset) << c.field;
    EXPECT_LT(*changed.rbegin(), f->offset + f->width) << c.field;
  }
}

// While it lives, no file can grow beyond the given size: every write that
// would make it larger fails (EFBIG), which stands in for a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit tight = old_;
    tight.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &tight) == 0;
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
};

}  // namespace kv::testutil
