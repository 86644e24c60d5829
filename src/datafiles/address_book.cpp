/*
 * Keeps the address book as unparsed text lines in one program-wide state and splits a line into
 * fields only when an entry is needed. A successful load sets a flag that makes later loads return
 * at once, until a clear empties the list and drops the flag. Saving writes whatever lines the
 * list holds at that moment.
 */
#include "datafiles/address_book.h"

#include <new>

#include "datafiles/data_files.h"
#include "datafiles/host_database.h"
#include "platform/dos/files.h"
#include "shared/text.h"

namespace kv {
namespace {

struct BookState {
  std::list<std::string> lines;
  bool loaded = false;
};

BookState& State() {
  static BookState state;
  return state;
}

}  // namespace

std::list<std::string>& AddressBook() { return State().lines; }
bool BookLoaded() { return State().loaded; }
std::string AddressBookPath() { return DataFilePath(kAddressBookFileName); }

void InitAddressBook() { ClearAddressBook(); }

void ClearAddressBook() {
  State().lines.clear();
  State().loaded = false;
}

bool LoadAddressBook() {
  if (State().loaded) return true;
  if (!CurrentHost()) return false;
  TextReader reader;
  if (int err = reader.Open(AddressBookPath())) {
    ReportLoadError("Error " + std::to_string(err) + " opening AddressBook file");
    return false;
  }
  // Clearing waits until the open has succeeded, so a failed open leaves the present lines alone.
  // It also drops the lines of an earlier partial load, which would otherwise appear twice.
  ClearAddressBook();
  bool ok = true;
  std::string line;
  while (reader.ReadLine(line)) {
    if (line.empty()) continue;
    try {
      State().lines.push_back(line);
    } catch (const std::bad_alloc&) {
      ReportLoadError("Not enough memory to load complete book");
      ok = false;
      break;
    }
  }
  reader.Close();
  State().loaded = ok;
  return ok;
}

bool SaveAddressBook() {
  std::string text;
  for (const std::string& line : State().lines) {
    text += line;
    text += "\r\n";
  }
  return ReplaceFile(AddressBookPath(), text) == 0;
}

const std::string* NthAddressNode(int n) {
  if (n < 1) return nullptr;
  int i = 1;
  for (const std::string& line : State().lines) {
    if (i++ == n) return &line;
  }
  return nullptr;
}

void ExpandAddressEntry(AddressEntry& entry, const std::string& line) {
  entry.name = CutTo(NthField(line, 1), 40);
  entry.address = CutTo(NthField(line, 2), 132);
  entry.extra1 = CutTo(NthField(line, 3), 40);
  entry.extra2 = CutTo(NthField(line, 4), 40);
  entry.extra3 = CutTo(NthField(line, 5), 40);
}

std::string AddressPickText(int item) {
  const std::string* node = NthAddressNode(item);
  // The padded text is 40 characters wide, the longest name an entry can have. An item number out
  // of range gets it too, not just an empty book.
  if (!node) return std::string(15, ' ') + "** NONE **" + std::string(15, ' ');
  AddressEntry e;
  ExpandAddressEntry(e, *node);
  const char first = e.address.empty() ? '\0' : e.address[0];
  // The first character of the address picks the form: "Ann;701" shows as "Ann [701]", and
  // "Ann;>NET:bob" as "Ann >NET", cut before the colon. An empty address or one starting with '0'
  // ends up as unknown.
  if (first >= '1' && first <= '9') return e.name + " [" + e.address + "]";
  if (first == '[') return e.name + " " + e.address;
  if (first == '>') {
    size_t colon = e.address.find(':');
    return colon == std::string::npos ? e.name : e.name + " " + e.address.substr(0, colon);
  }
  return e.name + "<unknown>";
}

}  // namespace kv
