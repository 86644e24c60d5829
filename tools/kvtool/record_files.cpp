/*
 * Cuts a file into fixed-size raw records, prints or changes their fields, and writes the records
 * back end to end. A table gives each kind its record size, fields, creation mode and treatment of
 * an empty list; callers find the kind first and use the same one to load and save. Edits stay in
 * memory until SaveRecords runs. The count of trailing bytes travels with the records from load to
 * save, where it blocks the write.
 */
#include "tools/kvtool/record_files.h"

#include <cstdio>

#include "datafiles/data_files.h"
#include "datafiles/externals.h"
#include "datafiles/forum_record.h"
#include "datafiles/host_record.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/files.h"

namespace kv::kvtool {
namespace {

// The online program's host list save deletes HOSTS.DB when no host is left.
const RecordKind kKinds[] = {
    {"hosts", HostRecord::kSize, HostFields(), 0600, true},
    {"forums", ForumRecord::kSize, ForumFields(), 0644, false},
    {"externals", ExternalEntry::kSize, ExternalFields(), 0644, false},
};

}  // namespace

std::string ErrorWords(int err) {
  std::string text = DosErrorText(err);
  return "DOS error " + std::to_string(err) + (text.empty() ? "" : ": " + text);
}

std::string ReadError(const std::string& path, int err) {
  if (std::string why = InputFileProblem(path); !why.empty()) return path + " " + why;
  return path + ": cannot read (" + ErrorWords(err) + ")";
}

// The pointer leads into a static table, so it stays valid and is not to be freed. Names are
// compared exactly, including case, and an unknown one gives nullptr.
const RecordKind* FindKind(std::string_view name) {
  for (const RecordKind& k : kKinds) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

bool LoadRecords(const std::string& path, const RecordKind& kind, RecordSet& set, std::string& error) {
  const int64_t limit = static_cast<int64_t>(kind.recordSize) * kMaxListRecords;
  if (std::string why = InputFileProblem(path, limit); !why.empty()) {
    error = path + " " + why;
    // Depends on the wording of InputFileProblem: a message starting with "holds" gets the limit
    // spelled out in records. Changing that word there would silently drop the addition.
    if (why.rfind("holds", 0) == 0)
      error += " (" + std::to_string(kMaxListRecords) + " records of " + std::to_string(kind.recordSize) + ")";
    return false;
  }
  Bytes data;
  if (int err = ReadWholeFile(path, data, limit)) {
    error = ReadError(path, err);
    return false;
  }
  set.records.clear();
  // Integer division leaves out a partial record at the end: 250 bytes in records of 100 give 2
  // records and 50 trailing bytes.
  size_t whole = data.size() / kind.recordSize;
  for (size_t i = 0; i < whole; ++i) {
    auto from = data.begin() + static_cast<ptrdiff_t>(i * kind.recordSize);
    set.records.emplace_back(from, from + static_cast<ptrdiff_t>(kind.recordSize));
  }
  set.trailingBytes = data.size() - whole * kind.recordSize;
  return true;
}

bool LoadRecordsOrEmpty(const std::string& path, const RecordKind& kind, RecordSet& set, std::string& error) {
  if (!FileExists(path)) {
    set = RecordSet{};
    return true;
  }
  return LoadRecords(path, kind, set, error);
}

bool SaveRecords(const std::string& path, const RecordKind& kind, const RecordSet& set, std::string& error) {
  // Tested before the removal as well as the write, so a file holding only a partial record is not
  // deleted as empty.
  if (set.trailingBytes) {
    error = path + ": " + std::to_string(set.trailingBytes) +
            " bytes after the last whole record would be lost; not written";
    return false;
  }
  if (set.records.empty() && kind.removeWhenEmpty) {
    // A file that is already gone is the wanted result, so that error is ignored.
    if (int err = RemoveFile(path); err && err != kDosFileNotFound) {
      error = path + ": cannot remove (" + ErrorWords(err) + ")";
      return false;
    }
    return true;
  }
  Bytes data;
  for (const Bytes& r : set.records) data.insert(data.end(), r.begin(), r.end());
  if (int err = ReplaceFile(path, data, kind.createMode)) {
    error = path + ": cannot write (" + ErrorWords(err) + ")";
    return false;
  }
  return true;
}

void PrintRecord(ByteView rec, FieldTable fields) {
  for (const FieldSpec& f : fields) {
    std::printf("  %s = %s\n", std::string(f.name).c_str(), FormatField(rec, f).c_str());
  }
}

bool ApplyAssignments(ByteSpan rec, FieldTable fields, const std::vector<std::string>& args, bool pairsAllowed,
                      std::string& error) {
  std::vector<std::pair<std::string, std::string>> todo;
  // The first argument picks the form for all of them. A value in a pair may contain an equals
  // sign, since only args[0] is tested.
  const bool pairs = pairsAllowed && !args.empty() && args[0].find('=') == std::string::npos;
  if (pairs) {
    if (args.size() % 2) {
      error = "expected FIELD VALUE pairs";
      return false;
    }
    for (size_t i = 0; i < args.size(); i += 2) todo.emplace_back(args[i], args[i + 1]);
  } else {
    for (const std::string& a : args) {
      // Split at the first equals sign, so "A=b=c" sets A to "b=c".
      size_t eq = a.find('=');
      if (eq == std::string::npos) {
        error = "expected FIELD=VALUE, got \"" + a + "\"";
        return false;
      }
      todo.emplace_back(a.substr(0, eq), a.substr(eq + 1));
    }
  }
  // Starts only after every argument has been split, so a malformed one leaves the record
  // untouched. A failure inside this loop keeps the earlier assignments in rec, so callers must
  // not save it after false.
  for (const auto& [name, value] : todo) {
    const FieldSpec* f = FindField(fields, name);
    if (!f) {
      error = "no field named \"" + name + "\"";
      return false;
    }
    if (f->kind == FieldKind::Secret) {
      error = std::string(f->name) + " is set with the password command, which reads it from stdin";
      return false;
    }
    std::string why;
    if (!ParseField(rec, *f, value, why)) {
      error = std::string(f->name) + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace kv::kvtool
