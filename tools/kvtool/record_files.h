#pragma once
// The files kvtool knows, read and written as lists of raw records so that a
// rewrite gives back every byte it read.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/fields.h"
#include "shared/config/record_layout.h"

namespace kv::kvtool {

struct RecordKind {
  std::string_view name;  // "hosts", "forums", "externals"
  size_t recordSize;
  FieldTable fields;
  mode_t createMode;
  bool removeWhenEmpty;  // the programs delete the file rather than leave it empty
};

// "DOS error 2: File not found".
std::string ErrorWords(int err);
// Why a file could not be read: what it is when it is no file (or too
// large), else the DOS error. "PATH is a directory, not a file", "PATH:
// cannot read (DOS error 2: File not found)".
std::string ReadError(const std::string& path, int err);

const RecordKind* FindKind(std::string_view name);

struct RecordSet {
  std::vector<Bytes> records;
  size_t trailingBytes = 0;  // bytes after the last whole record
};

// Reads a record file; false with a message when it cannot be read.
bool LoadRecords(const std::string& path, const RecordKind& kind, RecordSet& set, std::string& error);
// A missing file counts as an empty one (for adding the first record).
bool LoadRecordsOrEmpty(const std::string& path, const RecordKind& kind, RecordSet& set, std::string& error);
// Replaces the file atomically (or removes it when the set is empty and the
// kind says so). Refuses a set with trailing bytes: they would be lost.
bool SaveRecords(const std::string& path, const RecordKind& kind, const RecordSet& set, std::string& error);

// Prints "  Field = value" lines for one record.
void PrintRecord(ByteView rec, FieldTable fields);

// Applies "Field=value" assignments or "Field value" pairs to a record.
bool ApplyAssignments(ByteSpan rec, FieldTable fields, const std::vector<std::string>& args, bool pairsAllowed,
                      std::string& error);

}  // namespace kv::kvtool
