#pragma once
// What the online data files share: the data directory, the ShowLoadErrors
// switch and the reading of files of fixed-size records.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/fields.h"

namespace kv {

// The directory of HOSTS.DB, EXTRN.DB and ADDRBOOK.DB, set once at start by
// InitHostDatabase. Empty means the current directory.
const std::string& DataDirectory();
void SetDataDirectory(std::string dir);
// A file of the data directory (the bare name when the directory is empty).
std::string DataFilePath(std::string_view name);

// While on, the loads of the host list, the forum list and the address book
// report their failures (through ReportMessage); kvonline leaves it off and
// acts on the results.
bool ShowLoadErrors();
void SetShowLoadErrors(bool on);
// Reports the text when ShowLoadErrors is on.
void ReportLoadError(const std::string& text);

struct RecordLoad {
  enum Stage { kComplete, kOpenFailed, kReadFailed, kNoMemory };
  Stage stage = kComplete;
  int error = 0;  // the DOS error of an open or read failure
};

// The most records a list of the online data files holds: the lists and
// their pick lists count their items in 16 bits.
inline constexpr int64_t kMaxListRecords = 32767;

// Reads a file of fixed-size records and hands each whole record to take,
// in file order. A trailing partial record is a read error (100); the
// records before it have been taken. An allocation failure inside take ends
// the load with kNoMemory, and so does a file of more than kMaxListRecords
// records, before anything is read. Only a regular file is read (else the
// open fails with 5).
RecordLoad ReadRecordFile(std::string_view path, size_t recordSize,
                          const std::function<void(ByteView record)>& take);
// Reports a load that did not complete through ReportLoadError:
// "Error 2 opening Hosts file" and so on, `file` being "Hosts".
void ReportRecordLoad(const RecordLoad& load, std::string_view file);

// The raw bytes of a list of records, in list order.
template <class List>
Bytes JoinRecords(const List& records) {
  Bytes data;
  for (const auto& rec : records) data.insert(data.end(), rec.Data(), rec.Data() + rec.kSize);
  return data;
}

}  // namespace kv
