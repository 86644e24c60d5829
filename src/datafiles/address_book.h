#pragma once
// ADDRBOOK.DB in the data directory: one address per text line, fields
// separated by ";". The book is read once per run, at its first use.

#include <list>
#include <string>
#include <string_view>

#include "datafiles/data_files.h"

namespace kv {

inline constexpr std::string_view kAddressBookFileName = "ADDRBOOK.DB";

// One line expanded; fields that are absent are empty.
struct AddressEntry {
  std::string name;     // field 1, at most 40
  std::string address;  // field 2, at most 132
  std::string extra1;   // fields 3 to 5, at most 40 each; kvonline does not use them
  std::string extra2;
  std::string extra3;
};

// The lines of the book, unchanged, empty lines left out.
std::list<std::string>& AddressBook();
// The book has been read completely in this run.
bool BookLoaded();
std::string AddressBookPath();

void InitAddressBook();
// Reads ADDRBOOK.DB unless it is already loaded; false without a current
// host (the book is then not read at all) or when the read failed, in which
// case the lines read so far stay and the next call reads the file again.
bool LoadAddressBook();
// Reads ADDRBOOK.DB into the book with or without a current host (the front
// end keeps one book for every host) and reports nothing: complete, the
// open failed (with its DOS error), or memory ran out (the lines read so far
// stay).
RecordLoad ReadAddressBook();
void ClearAddressBook();
// Replaces ADDRBOOK.DB with the lines of the book (CR LF line ends), atomically.
bool SaveAddressBook();

// The n-th line from 1; nullptr for 0 or beyond the end.
const std::string* NthAddressNode(int n);
void ExpandAddressEntry(AddressEntry& entry, const std::string& line);
// The pick-list text of item n (from 1).
std::string AddressPickText(int item);

}  // namespace kv
