#pragma once
// Checks shared by the record-layout tests: where each field of a table
// sits, and that the table tiles its record.

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>

#include "shared/config/record_layout.h"

namespace kv::testutil {

struct FieldPlace {
  const char* name;
  size_t offset, width;
};

// Each field named is in the table, at its offset and with its width.
inline void ExpectFieldPlaces(FieldTable table, std::span<const FieldPlace> places) {
  for (const FieldPlace& e : places) {
    const FieldSpec* f = FindField(table, e.name);
    ASSERT_NE(f, nullptr) << e.name;
    EXPECT_EQ(f->offset, e.offset) << e.name;
    EXPECT_EQ(f->width, e.width) << e.name;
  }
}

// Checks that a table tiles its record without gaps or overlaps; returns the
// first problem or an empty text.
inline std::string TilingProblem(FieldTable table, size_t recordSize) {
  size_t next = 0;
  for (const FieldSpec& f : table) {
    if (f.offset != next) return std::string(f.name) + " starts at " + std::to_string(f.offset);
    next = f.offset + f.width;
  }
  return next == recordSize ? std::string() : "table ends at " + std::to_string(next);
}

}  // namespace kv::testutil
