#pragma once
// Key-script pieces for the forms, and a record's expected bytes built
// field by field.

#include <cstddef>
#include <string>

#include "shared/scrambler.h"

namespace kv::testutil {

// n Tabs: n fields on.
inline std::string Tabs(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "<Tab>";
  return keys;
}

// A string[n] field of a record: its length byte and its characters.
inline void PutField(std::string& rec, size_t offset, const std::string& text) {
  rec[offset] = static_cast<char>(text.size());
  rec.replace(offset + 1, text.size(), text);
}

// The first page of a new host's form as the tests type it, and the
// 511-byte record it makes (a new host: COM1, 2400 bit/s, tone dialling,
// a 30-second dial wait; the first host is the default one).
inline constexpr const char* kTypedHostKeys =
    "Sim<Tab>555-1234<Tab>DT<Tab>70000,100<Tab>KIVRA-DEMO<Tab>John Smith";
inline std::string TypedHostRecord(const std::string& hostDir) {
  std::string rec(511, '\0');
  rec[0] = 1;
  rec[2] = 1;
  rec[3] = static_cast<char>(2400 & 0xFF);
  rec[4] = static_cast<char>(2400 >> 8);
  PutField(rec, 7, "Sim");
  PutField(rec, 48, "555-1234");
  PutField(rec, 89, "70000,100");
  PutField(rec, 105, TextScrambler("KIVRA-DEMO"));
  PutField(rec, 126, "John Smith");
  rec[159] = 1;
  rec[191] = 30;
  PutField(rec, 194, "DT");
  PutField(rec, 235, hostDir);
  return rec;
}

}  // namespace kv::testutil
