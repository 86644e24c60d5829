/*
 * Holds the data directory and the error-report switch that the data files share, and reads files
 * of fixed-size records for them. ReadRecordFile hands each whole record to a callback and only
 * returns how the load ended; ReportRecordLoad turns that result into a message, which the switch
 * can suppress. Paths are built from the directory at each call, so it must be set before the
 * first load.
 */
#include "datafiles/data_files.h"

#include <new>

#include "platform/dos/files.h"
#include "shared/config/report.h"

namespace kv {
namespace {

struct DataFilesState {
  std::string dataDir;
  bool showLoadErrors = false;
};

DataFilesState& State() {
  static DataFilesState state;
  return state;
}

// Fills buf with up to n bytes; got tells how many arrived before the end.
int ReadFully(ByteFile& file, uint8_t* buf, size_t n, size_t& got) {
  got = 0;
  // One read may deliver less than was asked for, so it repeats until the buffer is full. The end
  // of the file is no error here: the caller sees it from got being below n.
  while (got < n) {
    size_t part = 0;
    if (int err = file.Read(buf + got, n - got, part)) return err;
    if (part == 0) break;
    got += part;
  }
  return 0;
}

}  // namespace

const std::string& DataDirectory() { return State().dataDir; }
void SetDataDirectory(std::string dir) { State().dataDir = std::move(dir); }
std::string DataFilePath(std::string_view name) { return AddDirSep(DataDirectory()) + std::string(name); }

bool ShowLoadErrors() { return State().showLoadErrors; }
void SetShowLoadErrors(bool on) { State().showLoadErrors = on; }

void ReportLoadError(const std::string& text) {
  if (ShowLoadErrors()) ReportMessage(text);
}

void ReportRecordLoad(const RecordLoad& load, std::string_view file) {
  const std::string name(file);
  switch (load.stage) {
    case RecordLoad::kOpenFailed:
      ReportLoadError("Error " + std::to_string(load.error) + " opening " + name + " file");
      break;
    case RecordLoad::kReadFailed:
      ReportLoadError("Error " + std::to_string(load.error) + " reading " + name + " file");
      break;
    case RecordLoad::kNoMemory:
      ReportLoadError("Not enough memory to load " + name + " file");
      break;
    case RecordLoad::kComplete:
      break;
  }
}

RecordLoad ReadRecordFile(std::string_view path, size_t recordSize,
                          const std::function<void(ByteView record)>& take) {
  RecordLoad result;
  ByteFile file;
  if (int err = file.Open(path, false)) {
    result.stage = RecordLoad::kOpenFailed;
    result.error = err;
    return result;
  }
  // The product is taken in 64 bits. With 125-byte records the limit is 4,095,875 bytes, and one
  // byte more is refused.
  if (file.Size() > static_cast<int64_t>(recordSize) * kMaxListRecords) {
    result.stage = RecordLoad::kNoMemory;
    return result;
  }
  Bytes record(recordSize);
  for (;;) {
    size_t got = 0;
    int err = ReadFully(file, record.data(), recordSize, got);
    // Only an end exactly between two records is a clean one. A 300-byte file of 125-byte records
    // delivers two, then fails with 50 bytes left over.
    if (err == 0 && got == 0) break;
    if (err != 0 || got != recordSize) {
      result.stage = RecordLoad::kReadFailed;
      result.error = err ? err : kDosShortRead;
      break;
    }
    try {
      // The same buffer is refilled for the next record, so take must copy what it wants to keep.
      take(record);
    } catch (const std::bad_alloc&) {
      result.stage = RecordLoad::kNoMemory;
      break;
    }
  }
  file.Close();
  return result;
}

}  // namespace kv
