#pragma once
// Key-script pieces for the forms, and a record's expected bytes built
// field by field.

#include <cstddef>
#include <string>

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

}  // namespace kv::testutil
